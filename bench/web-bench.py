#!/usr/bin/python3
"""The web page in headless Chromium, from file://: the time from opening the page to ready
(the WebAssembly module compiled and the empty preview drawn), and one PCX conversion inside
the page, through the page's own load (file bytes in, text area and canvases out) and through
the core's call alone. Medians; no part of the tests.

Usage: bench/web-bench.py WEB_DIR [RUNS]
"""

import os
import statistics
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import Browser  # noqa: E402

WEB = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 20
EXAMPLE = os.path.join(ROOT, "examples", "tamrilo.pcx")


def folder_size(path):
    return sum(os.path.getsize(os.path.join(path, f)) for f in os.listdir(path))


def main():
    with open(EXAMPLE, "rb") as f:
        example = list(f.read())
    ready, load, core = [], [], []
    with Browser() as b:
        for _ in range(RUNS):
            b.open(WEB)
            ready.append(float(b.js("return Number(document.body.dataset.readyAt)")))
            load.append(b.driver.execute_async_script("""
                const [bytes, done] = arguments;
                const data = new Uint8Array(bytes);
                const start = performance.now();
                window.tamriloLoad('tamrilo.pcx', data).then(() =>
                  done(performance.now() - start));""", example))
            core.append(b.js("""
                const data = new Uint8Array(arguments[0]);
                const runs = 1000;
                const start = performance.now();
                for (let n = 0; n < runs; n++) {
                  HEAPU8.set(data, Module._tw_input(data.length));
                  Module._tw_open(0, 0, 0, 0);
                }
                return (performance.now() - start) / runs;""", example))
    size = folder_size(WEB)
    print(f"folder {WEB}: {size} bytes ({size / 1024:.0f} KiB): " + ", ".join(
        f"{f} {os.path.getsize(os.path.join(WEB, f))}" for f in sorted(os.listdir(WEB))))
    print(f"open to ready, median of {RUNS}: {statistics.median(ready):.1f} ms "
          f"(min {min(ready):.1f}, max {max(ready):.1f})")
    print(f"one PCX load through the page, median of {RUNS}: {statistics.median(load):.2f} ms")
    print(f"the core's conversion alone (tw_open), mean of 1000, median of {RUNS}: "
          f"{statistics.median(core) * 1000:.1f} µs")


if __name__ == "__main__":
    main()
