"""Starts each program repeatedly and reads the figures it prints; prints medians and ratios."""
import statistics
import subprocess
import sys
import time

bench_dir, picture, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
programs = {
    "tamrilo window": [f"{bench_dir}/window_bench", "startup", picture],
    "minimal Qt window": [f"{bench_dir}/minimal_window"],
    "minimal with a label": [f"{bench_dir}/minimal_window", "--label"],
    "label and info box": [f"{bench_dir}/minimal_window", "--label", "--info"],
}
results = {name: {"ms": [], "rss": []} for name in programs}
for _ in range(runs):
    for name, cmd in programs.items():
        start = time.monotonic_ns()
        out = subprocess.run(cmd, capture_output=True, text=True, check=True, timeout=60).stdout
        values = dict(line.split() for line in out.splitlines() if line.strip())
        results[name]["ms"].append((int(values["first_frame_ns"]) - start) / 1e6)
        results[name]["rss"].append(int(values["rss_kib"]))

ours = results["tamrilo window"]
print(f"{'program':22} {'first frame':>12} {'resident':>10} {'ours / it':>10} {'ours / it':>10}")
for name, r in results.items():
    ms, rss = statistics.median(r["ms"]), statistics.median(r["rss"])
    print(f"{name:22} {ms:9.1f} ms {rss:7.0f} KiB"
          f" {statistics.median(ours['ms']) / ms:10.2f} {statistics.median(ours['rss']) / rss:10.2f}")
