"""Starts each program repeatedly and reads the figures it prints; prints medians and ratios."""
import statistics
import subprocess
import sys
import time

bench_dir, picture, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
programs = {
    "tamrilo window": [f"{bench_dir}/window_bench", "startup", picture],
    "minimal Qt window": [f"{bench_dir}/minimal_window"],
}
results = {name: {"ms": [], "rss": []} for name in programs}
for _ in range(runs):
    for name, cmd in programs.items():
        start = time.monotonic_ns()
        out = subprocess.run(cmd, capture_output=True, text=True, check=True, timeout=60).stdout
        values = dict(line.split() for line in out.splitlines() if line.strip())
        results[name]["ms"].append((int(values["first_frame_ns"]) - start) / 1e6)
        results[name]["rss"].append(int(values["rss_kib"]))

ours, base = results["tamrilo window"], results["minimal Qt window"]
print(f"{'program':20} {'first frame':>12} {'resident':>10}")
for name, r in results.items():
    print(f"{name:20} {statistics.median(r['ms']):9.1f} ms {statistics.median(r['rss']):7.0f} KiB")
print(f"ratio start-up: {statistics.median(ours['ms']) / statistics.median(base['ms']):.2f}"
      f"   ratio memory: {statistics.median(ours['rss']) / statistics.median(base['rss']):.2f}")
