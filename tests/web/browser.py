"""Headless Chromium from Debian, driven by Selenium, for the web page's test, benchmark and
screenshot. Everything runs offline: the page comes from file://."""

import base64
import os
import shutil
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class Browser:
    def __init__(self, width=1100, height=900, downloads=None):
        self.profile = tempfile.mkdtemp(prefix="tamrilo-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + self.profile,
                     f"--window-size={width},{height}", "--lang=de"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        if downloads:
            options.add_experimental_option("prefs", {
                "download.default_directory": downloads,
                "download.prompt_for_download": False,
            })
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, timeout=20, what="die Seite"):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = self.js("return " + condition)
            if value:
                return value
            time.sleep(0.01)
        raise AssertionError(f"Zeitüberschreitung: {what} ({condition})")

    def open(self, web_dir):
        self.open_url("file://" + os.path.join(os.path.abspath(web_dir), "index.html"))

    def open_url(self, url):
        self.driver.get(url)
        self.wait("document.body.dataset.ready === '1'", what="Seite bereit")

    def viewport(self, width, height, scale=1):
        """The page's viewport in CSS pixels and the device pixels per CSS pixel, as on a
        phone or at a zoom level; None restores the window's own."""
        if width is None:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            return
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})

    def console(self):
        """The messages of the browser's console since the last call, policy violations
        among them."""
        return [entry["message"] for entry in self.driver.get_log("browser")]

    def settled(self):
        return int(self.js("return Number(document.body.dataset.settled || 0)"))

    def load(self, path, count=None):
        """Chooses a file through the page's file input and waits until the load is over."""
        before = self.settled()
        self.driver.find_element("id", "file").send_keys(os.path.abspath(path))
        self.wait(f"Number(document.body.dataset.settled || 0) > {before} || "
                  "document.body.dataset.importOpen === '1'", what="Laden von " + path)

    def canvas_rgb(self, element_id):
        """The canvas's pixels as RGB bytes, rows from the top."""
        data = self.js("""
            const c = document.getElementById(arguments[0]);
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 4) {
              s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
            }
            return [c.width, c.height, btoa(s)];""", element_id)
        return data[0], data[1], base64.b64decode(data[2])

    def network_requests(self):
        """Every URL that the browser asked for since the last call."""
        import json
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls
