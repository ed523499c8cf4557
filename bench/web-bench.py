#!/usr/bin/python3
"""The web page in headless Chromium, from file://: the time from opening the page to ready
(the WebAssembly module compiled in its worker and the empty preview drawn), one PCX
conversion through the page's own load (file bytes in, text area and canvases out) and one
round trip to the core's worker; then, on fresh pages, a 4000 × 3000 JPEG imported with two
refits (the longest task of the main thread, from a longtask observer, and the time to the
dialog), and the page test's largest PNG (the module's memory after it and the tab's peak above its start,
the renderer's resident memory sampled meanwhile). Medians; no part of the tests.

Usage: bench/web-bench.py WEB_DIR [RUNS]
"""

import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import Browser  # noqa: E402

WEB = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 20
EXAMPLE = os.path.join(ROOT, "examples", "tamrilo.pcx")


def folder_size(path):
    return sum(os.path.getsize(os.path.join(path, f)) for f in os.listdir(path))


# Every long task of the main thread from the page's start on, in milliseconds.
LONG_TASKS = """
window.longTasks = [];
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
}).observe({type: 'longtask', buffered: true});
"""


def make_photo(path):
    """A 4000 × 3000 JPEG with a photo's detail: noise over a gradient."""
    from PIL import Image
    noise = Image.effect_noise((4000, 3000), 60)
    gradient = Image.linear_gradient("L").resize((4000, 3000))
    Image.merge("RGB", (noise, gradient, Image.blend(noise, gradient, 0.5))).save(path, quality=90)


def photo_import(b, path):
    """The longest main-thread task and the time to the dialog for the photo, with two refits
    (Füllen, Strecken) and OK."""
    b.open(WEB)
    b.js(LONG_TASKS)
    start = time.monotonic()
    before = b.settled()
    b.driver.find_element("id", "file").send_keys(path)
    b.wait("document.body.dataset.importOpen === '1'", timeout=120, what="Dialog")
    dialog = time.monotonic() - start
    for fit in ("1", "2"):
        b.js("const f = document.getElementById('fit'); f.value = arguments[0];"
             "f.dispatchEvent(new Event('input', {bubbles: true}));", fit)
        b.wait("document.body.dataset.previewing === '0'", timeout=60, what="Anpassung")
    b.driver.find_element("id", "import-ok").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", timeout=60, what="OK")
    return dialog * 1000, max(b.js("return window.longTasks") or [0])


def descendants(pid):
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                              text=True).stdout.split()
    return children + [d for c in children for d in descendants(c)]


def renderer_rss(browser_pid):
    """The resident memory of the browser's renderer processes, in bytes."""
    total = 0
    for pid in descendants(browser_pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            pass
    return total


def huge_import(b, path):
    """The module's memory after the largest PNG and the tab's peak above its start."""
    b.open(WEB)
    browser = b.driver.service.process.pid
    start = renderer_rss(browser)
    peak = [start]
    running = [True]

    def sample():
        while running[0]:
            peak[0] = max(peak[0], renderer_rss(browser))
            time.sleep(0.01)

    sampler = threading.Thread(target=sample)
    sampler.start()
    before = b.settled()
    began = time.monotonic()
    b.driver.find_element("id", "file").send_keys(path)
    b.wait("document.body.dataset.importOpen === '1'", timeout=120, what="Dialog")
    dialog = time.monotonic() - began
    b.driver.find_element("id", "import-ok").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", timeout=60, what="OK")
    running[0] = False
    sampler.join()
    return int(b.js("return document.body.dataset.moduleMemory")), peak[0] - start, dialog * 1000


def main():
    with open(EXAMPLE, "rb") as f:
        example = list(f.read())
    work = tempfile.mkdtemp(prefix="tamrilo-web-bench-")
    photo_file = os.path.join(work, "photo.jpg")
    make_photo(photo_file)
    from importlib.machinery import SourceFileLoader
    page_test = SourceFileLoader("page_test_helpers", os.path.join(ROOT, "tests", "web",
                                                                   "page-test.py"))
    sys.argv[1:4] = [WEB, "", ""]
    helpers = page_test.load_module()
    huge_file = helpers.huge_png(os.path.join(work, "huge.png"))
    global page_side
    page_side = helpers.HUGE_SIDE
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
            core.append(b.driver.execute_async_script("""
                const done = arguments[0];
                const start = performance.now();
                window.tamriloCore('reform', {form: 0}).then(() => done(performance.now() - start));
                """))
        photo_runs = [photo_import(b, photo_file) for _ in range(3)]
        memory, peak, huge_dialog = huge_import(b, huge_file)
    size = folder_size(WEB)
    print(f"folder {WEB}: {size} bytes ({size / 1024:.0f} KiB): " + ", ".join(
        f"{f} {os.path.getsize(os.path.join(WEB, f))}" for f in sorted(os.listdir(WEB))))
    print(f"open to ready, median of {RUNS}: {statistics.median(ready):.1f} ms "
          f"(min {min(ready):.1f}, max {max(ready):.1f})")
    print(f"one PCX load through the page, median of {RUNS}: {statistics.median(load):.2f} ms")
    print(f"a round trip to the core's worker (one reform), median of {RUNS}: "
          f"{statistics.median(core):.2f} ms")
    dialogs = [d for d, _ in photo_runs]
    tasks = [t for _, t in photo_runs]
    print(f"4000 × 3000 JPEG: to the dialog {statistics.median(dialogs):.0f} ms (median of 3), "
          f"longest main-thread task with two refits and OK {max(tasks):.0f} ms "
          f"(0: none over 50 ms)")
    print(f"{page_side}² PNG: to the dialog {huge_dialog:.0f} ms, module memory after it {memory / 2 ** 20:.1f} MiB, "
          f"the tab's peak above its start {peak / 2 ** 20:.0f} MiB")
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)


if __name__ == "__main__":
    main()
