#!/usr/bin/python3
"""Makes docs/web.png: the web page in headless Chromium, 1000 pixels wide, after loading the
bundled example with all 240 columns.

Usage: scripts/web-screenshot.py [WEB_DIR]   (default: build/web-build/web/page)
"""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import Browser  # noqa: E402

web = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "web-build", "web", "page")
out = os.path.join(ROOT, "docs", "web.png")
with Browser(width=1000, height=1000) as b:
    b.open(web)
    b.driver.find_element("id", "full").click()
    b.load(os.path.join(ROOT, "examples", "tamrilo.pcx"))
    height = b.js("return document.documentElement.scrollHeight")
    b.driver.set_window_size(1000, height + 140)
    inner = b.js("return [window.innerWidth, window.innerHeight]")
    b.driver.set_window_size(1000 + 1000 - inner[0], height + (height + 140 - inner[1]))
    b.js("window.scrollTo(0, 0)")
    b.driver.save_screenshot(out)
print(os.path.relpath(out, ROOT))
