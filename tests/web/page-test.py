#!/usr/bin/python3
"""The web page in headless Chromium, opened from file://: its lines equal the converter's
byte for byte, its preview equals the window's pixel for pixel, "Kopieren" and "Speichern"
give the last load's lines, a bad file leaves the text alone, and nothing goes to the network.

Usage: page-test.py WEB_DIR TAMRILO_CONVERT WINDOW_PREVIEW
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WEB, CONVERT, WINDOW_PREVIEW = (os.path.abspath(a) for a in sys.argv[1:4])
USER_TEXT = "Meine Notizen: äöü ß\n10 REM von Hand"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FEHLER:", what, file=sys.stderr)


def converter(path, *options):
    """Report line and lines of the converter, as one load into a fresh window gives them."""
    run = subprocess.run([CONVERT, *options, path], capture_output=True,
                         env=dict(os.environ, LC_ALL="C.UTF-8"))
    report = [line for line in run.stderr.decode().splitlines()
              if not line.startswith("tamrilo-convert:")]
    return run.returncode, "\n".join(report), run.stdout.decode()


def window_previews(paths, work):
    """What the window's preview shows after loading each file into a fresh window."""
    args, outs = [], []
    for n, path in enumerate(paths):
        out = os.path.join(work, f"window-{n}.ppm")
        args += [path, out]
        outs.append(out)
    subprocess.run([WINDOW_PREVIEW, *args], check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8"))
    pictures = []
    for out in outs:
        with open(out, "rb") as f:
            data = f.read()
        # P6 header: magic, width, height, maxval, each followed by one white-space byte.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        pictures.append((int(fields[1]), int(fields[2]), data[pos + 1:]))
    return pictures


def first_difference(a, b, width):
    for n in range(0, min(len(a), len(b)), 3):
        if a[n:n + 3] != b[n:n + 3]:
            return f"erster Unterschied bei x={n // 3 % width}, y={n // 3 // width}: " \
                   f"Seite {a[n:n + 3].hex()}, Fenster {b[n:n + 3].hex()}"
    return f"Größe {len(a)} gegen {len(b)}"


def fixtures():
    """Every picture of the table: the examples and the one-bit PCX bad inputs."""
    table = []
    for name in sorted(os.listdir(os.path.join(ROOT, "examples"))):
        if name.endswith(".pcx"):
            table.append(os.path.join(ROOT, "examples", name))
    corpus = os.path.join(ROOT, "fuzz", "corpus")
    for name in sorted(os.listdir(corpus)):
        if name.endswith(".pcx"):
            table.append(os.path.join(corpus, name))
    return table


def text_area(b):
    return b.js("return document.getElementById('text').value")


def test_table(b, work):
    table = fixtures()
    previews = window_previews(table, work)
    for path, (width, height, window_rgb) in zip(table, previews):
        name = os.path.relpath(path, ROOT)
        b.open(WEB)
        # Text typed before the load stays as it was, and the load goes below it.
        b.js("document.getElementById('text').value = arguments[0]", USER_TEXT)
        status, report, lines = converter(path)
        b.load(path)
        check(status == 0, f"{name}: Konverter-Status {status}")
        expected = USER_TEXT + "\n" + report + "\n" + lines.rstrip("\n")
        got = text_area(b)
        check(got == expected, f"{name}: Textfeld weicht vom Konverter ab:\n{got!r}\n{expected!r}")
        page = b.canvas_rgb("preview")
        check(page[:2] == (width, height), f"{name}: Vorschau {page[:2]} statt {(width, height)}")
        check(page[2] == window_rgb,
              f"{name}: Vorschau ungleich der des Fensters, "
              + first_difference(page[2], window_rgb, width))


def paste(b):
    """What the clipboard holds, pasted into a scratch text area."""
    b.js("""const t = document.createElement('textarea');
            t.id = 'paste'; document.body.appendChild(t); t.focus();""")
    ActionChains(b.driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
    value = b.js("const t = document.getElementById('paste'); const v = t.value; t.remove(); "
                 "return v;")
    return value


def test_copy_and_save(b, downloads):
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    frame = os.path.join(ROOT, "examples", "frame.pcx")
    b.open(WEB)
    b.load(frame)
    b.load(example)
    _, _, lines = converter(example)
    # Nothing marked: the last load's lines, without its report line.
    b.js("const t = document.getElementById('text'); t.setSelectionRange(3, 3);")
    b.driver.find_element("id", "copy").click()
    check(paste(b) == lines, "Kopieren ohne Markierung gibt nicht die Zeilen des letzten Ladens")
    # Something marked: exactly that.
    b.js("document.getElementById('text').setSelectionRange(2, 40);")
    b.driver.find_element("id", "copy").click()
    check(paste(b) == text_area(b)[2:40], "Kopieren gibt nicht den markierten Text")

    # Saving with nothing marked, with CR LF.
    b.js("const t = document.getElementById('text'); t.setSelectionRange(0, 0);"
         "document.getElementById('eol').value = 'crlf';")
    b.driver.find_element("id", "save").click()
    saved = os.path.join(downloads, "tamrilo.bas")
    end = time.monotonic() + 10
    while not os.path.exists(saved) and time.monotonic() < end:
        time.sleep(0.05)
    check(os.path.exists(saved), "Speichern legt keine Datei tamrilo.bas an")
    if os.path.exists(saved):
        with open(saved, "rb") as f:
            check(f.read() == lines.replace("\n", "\r\n").encode(),
                  "die gespeicherte Datei hält nicht die Zeilen mit CR LF")


def test_keyboard_and_layout(b):
    b.open(WEB)
    # Every control can be reached with the tab key and has a name.
    seen = []
    body = b.driver.find_element("tag name", "body")
    body.click()
    for _ in range(12):
        ActionChains(b.driver).send_keys(Keys.TAB).perform()
        seen.append(b.js("return document.activeElement.id"))
    for control in ("load", "full", "info", "text", "copy", "save", "eol"):
        check(control in seen, f"{control} ist mit der Tabulatortaste nicht erreichbar: {seen}")
    unnamed = b.js("""
        return [...document.querySelectorAll('button, select, input, textarea')]
          .filter(e => e.type !== 'file')
          .filter(e => !(e.labels && e.labels.length) && !e.textContent.trim() &&
                       !e.getAttribute('aria-label'))
          .map(e => e.id);""")
    check(not unnamed, f"Bedienelemente ohne Beschriftung: {unnamed}")
    # 800 pixels wide: nothing runs off to the side and the preview is shown whole, unscaled.
    b.driver.set_window_size(800, 900)
    inner = b.js("return window.innerWidth")
    b.driver.set_window_size(800 + (800 - inner), 900)
    width = b.js("return [window.innerWidth, document.documentElement.scrollWidth,"
                 " document.getElementById('preview').getBoundingClientRect().right,"
                 " document.getElementById('preview').getBoundingClientRect().width]")
    check(width[0] == 800, f"Fensterbreite {width[0]} statt 800")
    check(width[1] <= width[0], f"bei 800 Pixeln läuft die Seite seitlich über: {width}")
    check(width[2] <= width[0] and width[3] == 721, f"Vorschau nicht ganz sichtbar: {width}")


def main():
    with tempfile.TemporaryDirectory() as work:
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        with Browser(downloads=downloads) as b:
            test_table(b, work)
            test_copy_and_save(b, downloads)
            test_keyboard_and_layout(b)
            urls = b.network_requests()
            # chrome:// is the browser's own pages (its download list), never the network.
            local = ("file", "data", "blob", "chrome", "about")
            remote = [u for u in urls if u.split(":", 1)[0] not in local]
            check(not remote, f"Anfragen ans Netz: {remote}")
            check(any(u.endswith("/tamrilo.js") for u in urls),
                  "das Leistungsprotokoll zeigt die Anfragen der Seite nicht")
    if failures:
        print(f"{len(failures)} Fehler", file=sys.stderr)
        return 1
    print("ok: Seite gleich Konverter und Fenster")
    return 0


if __name__ == "__main__":
    sys.exit(main())
