"""Times whole processes with hyperfine and measures their peak memory with GNU time."""
import json
import statistics
import subprocess
import sys
import tempfile

convert_bin, runs, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]


def tools(path):
    return {
        "tamrilo-convert": [convert_bin, path],
        "pcxtoppm": ["pcxtoppm", path],
        "ImageMagick convert": ["convert", path, "pbm:-"],
        "Pillow": ["/usr/bin/python3", "-c",
                   "import sys; from PIL import Image; "
                   "sys.stdout.buffer.write(Image.open(sys.argv[1]).tobytes())", path],
    }


def median_seconds(commands, n):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        args = ["hyperfine", "-N", "--warmup", "10", "--runs", str(n),
                "--export-json", out.name, "--output", "null"]
        subprocess.run(args + [" ".join(f"'{a}'" if " " in a else a for a in c) for c in commands],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return [r["median"] for r in json.load(open(out.name))["results"]]


def peak_kib(command, n=21):
    values = []
    for _ in range(n):
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True)
        values.append(int(r.stderr.strip().splitlines()[-1]))
    return statistics.median(values)


for path in files:
    t = tools(path)
    names = list(t)
    # Slow tools get fewer runs; their medians settle quickly.
    fast = median_seconds([t["tamrilo-convert"], t["pcxtoppm"]], runs)
    slow = median_seconds([t["ImageMagick convert"], t["Pillow"]], max(20, runs // 10))
    medians = dict(zip(names, fast + slow))
    memory = {name: peak_kib(cmd) for name, cmd in t.items()}
    ours = medians["tamrilo-convert"]
    print(f"\n{path}")
    print(f"{'tool':22} {'median':>10} {'ours / tool':>12} {'peak RSS':>10} {'ours / tool':>12}")
    for name in names:
        print(f"{name:22} {medians[name] * 1e6:8.0f}µs {ours / medians[name]:12.3f}"
              f" {memory[name]:8.0f}KiB {memory['tamrilo-convert'] / memory[name]:12.2f}")
