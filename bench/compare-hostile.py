#!/usr/bin/python3
"""Runs the converter on every hostile file that make-hostile.py and make-hostile-extra.py
write, and on two inputs of its own (40 MiB on standard input, --write-pcx naming standard
output), and prints for each its exit status, peak memory (GNU time) and whole-process time
against the goal: at most 64 MiB and 2 s, whether the file converts or is refused.

  bench/compare-hostile.py [BUILD_DIR] [FOLDER] [RUNS] [SET]

FOLDER keeps the files (made there when missing); without it they go to a temporary folder.
Each file runs RUNS times (3 by default): the median time and the highest peak count. SET is
"all" (the default), "first" (make-hostile.py and the two inputs) or "extra"
(make-hostile-extra.py alone)."""
import os
import subprocess
import sys
import tempfile

GOAL_KIB = 64 * 1024
GOAL_SECONDS = 2.0
TIMEOUT = 120

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
convert = os.path.realpath(os.path.join(build, "tamrilo-convert"))
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 3


def measure_once(args, stdin=None, stdout=subprocess.DEVNULL):
    """(exit status or "killed", peak KiB, seconds, last line of standard error)."""
    with tempfile.NamedTemporaryFile() as report:
        cmd = ["/usr/bin/time", "-o", report.name, "-f", "%M %e", "timeout", str(TIMEOUT)] + args
        r = subprocess.run(cmd, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
        kib, seconds = open(report.name).read().split()[-2:]
    said = [line for line in r.stderr.decode("utf-8", "replace").splitlines() if line]
    status = "killed" if r.returncode == 124 else str(r.returncode)
    return status, int(kib), float(seconds), said[-1] if said else ""


def measure(args, stdin=None, stdout=subprocess.DEVNULL):
    results = []
    for _ in range(RUNS):
        if stdin is not None:
            stdin.seek(0)
        results.append(measure_once(args, stdin, stdout))
        if results[-1][0] == "killed":
            break  # once is enough to know
    times = sorted(r[2] for r in results)
    return (results[0][0], max(r[1] for r in results), times[len(times) // 2], results[0][3])


def row(what, size, result):
    status, kib, seconds, said = result
    met = kib <= GOAL_KIB and seconds <= GOAL_SECONDS and status != "killed"
    print("%-62s %9s %7s %9.1f %7.2f  %-3s %s" % (what[:62], size, status, kib / 1024, seconds,
                                                "yes" if met else "NO", said[:110]))


def mib(n):
    if n >= 1e6:
        return "%.1f MB" % (n / 1e6)
    return "%.0f KB" % (n / 1e3) if n >= 1e3 else "%d B" % n


def main():
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="hostile-")
    chosen = sys.argv[4] if len(sys.argv) > 4 else "all"
    generators = {"first": ["make-hostile.py"], "extra": ["make-hostile-extra.py"],
                  "all": ["make-hostile.py", "make-hostile-extra.py"]}[chosen]
    print("%-62s %9s %7s %9s %7s  %-3s %s" % ("file", "size", "status", "peak MiB", "s", "met",
                                              "last line of standard error"))
    for generator in generators:
        listing = os.path.join(folder, "LISTING-" + generator)
        if not os.path.exists(listing):
            made = subprocess.run(["/usr/bin/python3", os.path.join(here, generator), folder],
                                  check=True, stdout=subprocess.PIPE, text=True).stdout
            with open(listing, "w") as f:
                f.write(made)
        for line in open(listing):
            name, what = line.rstrip("\n").split("\t")
            path = os.path.join(folder, name)
            row(what, mib(os.path.getsize(path)), measure([convert, path]))
    if chosen == "extra":
        return

    big = os.path.join(folder, "stdin-40MiB.png")
    with open(big, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + b"\0" * (40 << 20))
    with open(big, "rb") as f:
        row("40 MiB picture on standard input", mib(os.path.getsize(big)),
            measure([convert, "-"], stdin=f))

    picture = os.path.join(folder, "small.png")
    with open(picture, "wb") as f:
        f.write(subprocess.run(["/usr/bin/python3", "-c",
                                "import io,sys; from PIL import Image; b=io.BytesIO(); "
                                "Image.new('L',(240,32),0).save(b,'PNG'); "
                                "sys.stdout.buffer.write(b.getvalue())"],
                               check=True, stdout=subprocess.PIPE).stdout)
    out = os.path.join(folder, "out.txt")
    with open(out, "wb") as f:
        result = measure([convert, "--write-pcx=/dev/stdout", picture], stdout=f)
    with open(out, "rb") as f:
        lines = f.read().count(b"GPRINT")
    row("--write-pcx=/dev/stdout F > out.txt (%d lines kept)" % lines, "", result)


if __name__ == "__main__":
    main()
