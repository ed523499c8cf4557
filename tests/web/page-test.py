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


def window_previews(rows, work):
    """What the window's preview shows after loading each row's file into a fresh window, and
    for a one-bit PCX the window's text then (None where the window loads nothing)."""
    jobs, outs = [], []
    for n, row in enumerate(rows):
        out = os.path.join(work, f"window-{n}.ppm")
        choice = [str(row.get(k, d)) for k, d in (("fit", 0), ("dither", 0),
                                                   ("threshold", 128), ("invert", 0))]
        jobs.append("\t".join([row["path"], out] + choice))
        outs.append(out)
    subprocess.run([WINDOW_PREVIEW], input="\n".join(jobs) + "\n", text=True, check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8"))
    return [(read_pnm(out), read_text(out + ".txt")) if os.path.exists(out) else None
            for out in outs]


def read_text(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read()


def read_pnm(path):
    """Width, height and pixel bytes of a binary PPM or PBM."""
    with open(path, "rb") as f:
        data = f.read()
    wanted = 3 if data[:2] == b"P4" else 4
    fields, pos = [], 0
    while len(fields) < wanted:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def screen_dots(lines):
    """The screen model's dots after the lines, from tamrilo-convert --check."""
    run = subprocess.run([CONVERT, "--check", "-"], input=lines.encode(), capture_output=True)
    if run.returncode != 0:
        raise AssertionError("--check: " + run.stderr.decode())
    width, height, bits = read_pnm_bytes(run.stdout)
    stride = (width + 7) // 8
    return [[bits[y * stride + x // 8] >> (7 - x % 8) & 1 for x in range(width)]
            for y in range(height)]


def read_pnm_bytes(data):
    with tempfile.NamedTemporaryFile() as f:
        f.write(data)
        f.flush()
        return read_pnm(f.name)


def first_difference(a, b, width):
    for n in range(0, min(len(a), len(b)), 3):
        if a[n:n + 3] != b[n:n + 3]:
            return f"erster Unterschied bei x={n // 3 % width}, y={n // 3 // width}: " \
                   f"Seite {a[n:n + 3].hex()}, Fenster {b[n:n + 3].hex()}"
    return f"Größe {len(a)} gegen {len(b)}"


def make_pictures(work):
    """Pictures of every kind the import takes, made here with Pillow."""
    from PIL import Image, ImageDraw

    def bw():
        image = Image.new("1", (240, 32), 1)
        draw = ImageDraw.Draw(image)
        draw.rectangle((2, 2, 60, 29), outline=0)
        draw.text((8, 8), "Tamrilo E500 im Netz? Nein.", fill=0)
        draw.ellipse((200, 4, 236, 28), fill=0)
        return image

    def photo(width=640, height=480):
        image = Image.new("RGB", (width, height))
        pixels = image.load()
        for y in range(height):
            for x in range(width):
                pixels[x, y] = (x * 255 // width, y * 255 // height, (x + y) * 255 // (width + height))
        draw = ImageDraw.Draw(image)
        draw.ellipse((width // 4, height // 4, width * 3 // 4, height * 3 // 4), fill=(20, 30, 40))
        return image

    out = {}

    def save(name, image, **kw):
        path = os.path.join(work, name)
        image.save(path, **kw)
        out[name] = path

    picture = bw()
    save("bw.png", picture)
    save("bw-x3.png", picture.resize((720, 96), Image.NEAREST))
    rgba = picture.convert("RGBA")
    rgba.paste((0, 0, 0, 0), (100, 0, 140, 32))  # clear: lies on white
    save("bw-alpha.png", rgba)
    save("bw.gif", picture)
    save("bw.bmp", picture)
    save("bw.pbm", picture)
    save("bw.pgm", picture.convert("L"))
    save("photo.ppm", photo(320, 200))
    save("photo.png", photo())
    save("photo.gif", photo().convert("P", palette=Image.ADAPTIVE))
    save("bw.jpg", picture.convert("L"), quality=100, subsampling=0)
    save("photo.jpg", photo(), quality=100, subsampling=0)
    save("colour.pcx", photo(240, 32).convert("P", palette=Image.ADAPTIVE))
    save("colour24.pcx", photo(300, 40))
    # Files that cannot be decoded: a PNG of nothing but its signature and noise, and a BMP
    # that ends right after its header.
    with open(os.path.join(work, "broken.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4)
    out["broken.png"] = os.path.join(work, "broken.png")
    with open(out["bw.bmp"], "rb") as f:
        head = f.read(62)
    with open(os.path.join(work, "cut.bmp"), "wb") as f:
        f.write(head)
    out["cut.bmp"] = os.path.join(work, "cut.bmp")
    return out


DITHERS = ["floyd-steinberg", "atkinson", "ordered", "threshold"]
FITS = ["contain", "cover", "stretch", "none"]


def fixtures(pictures):
    """The table: the examples, the one-bit PCX bad inputs, and pictures to import with
    their choices."""
    table = []
    for name in sorted(os.listdir(os.path.join(ROOT, "examples"))):
        if name.endswith(".pcx"):
            table.append({"path": os.path.join(ROOT, "examples", name)})
    table.append({"path": os.path.join(ROOT, "examples", "tamrilo.pcx"), "full": 1})
    corpus = os.path.join(ROOT, "fuzz", "corpus")
    for name in sorted(os.listdir(corpus)):
        if name.endswith(".pcx") and name not in ("png-renamed.pcx", "eight-bits.pcx"):
            table.append({"path": os.path.join(corpus, name)})
    for name, choice in [
        ("bw.png", {}), ("bw-x3.png", {"dither": 1}), ("bw-alpha.png", {"dither": 2}),
        ("bw.gif", {}), ("bw.bmp", {"dither": 3}), ("bw.pbm", {"fit": 3}), ("bw.pgm", {}),
        ("photo.ppm", {"fit": 1, "dither": 1}), ("photo.png", {}),
        ("photo.png", {"fit": 2, "dither": 3, "threshold": 90, "invert": 1, "full": 1}),
        ("photo.gif", {"dither": 2}), ("colour.pcx", {}), ("colour24.pcx", {"fit": 1}),
        ("bw.jpg", {"full": 1, "jpeg": 1}),
        ("photo.jpg", {"dither": 3, "full": 1, "jpeg": 1}),
    ]:
        table.append({"path": pictures[name], "import": 1, **choice})
    for name in ("png-renamed.pcx", "eight-bits.pcx"):
        table.append({"path": os.path.join(corpus, name), "import": 1})
    return table


def options_of(row):
    options = []
    if row.get("import"):
        options += [f"--fit={FITS[row.get('fit', 0)]}",
                    f"--dither={DITHERS[row.get('dither', 0)]}",
                    f"--threshold={row.get('threshold', 128)}"]
        if row.get("invert"):
            options.append("--invert")
    if row.get("full"):
        options.append("--full-width")
    return options


def text_area(b):
    return b.js("return document.getElementById('text').value")


def choose(b, row):
    """Sets the import's choices as a user would, each change redrawing the live preview."""
    b.js("""const [fit, dither, threshold, invert] = arguments;
            const set = (id, value, prop) => {
              const e = document.getElementById(id);
              e[prop] = value;
              e.dispatchEvent(new Event('input', {bubbles: true}));
            };
            set('fit', String(fit), 'value');
            set('dither', String(dither), 'value');
            set('threshold', String(threshold), 'value');
            set('invert', !!invert, 'checked');""",
         row.get("fit", 0), row.get("dither", 0), row.get("threshold", 128), row.get("invert", 0))


def dots_differ(a, b):
    return sum(x != y for ra, rb in zip(a, b) for x, y in zip(ra, rb))


def test_table(b, work, pictures):
    table = fixtures(pictures)
    previews = window_previews(table, work)
    for row, window in zip(table, previews):
        path = row["path"]
        name = os.path.relpath(path, ROOT) if path.startswith(ROOT) else os.path.basename(path)
        name += " " + " ".join(options_of(row))
        b.open(WEB)
        if row.get("full"):
            b.driver.find_element("id", "full").click()
        # Text typed before the load stays as it was, and the load goes below it.
        b.js("document.getElementById('text').value = arguments[0]", USER_TEXT)
        status, report, lines = converter(path, *options_of(row))
        before = b.settled()
        b.load(path)
        if status != 0:
            # A file that the converter refuses: the page says so and changes nothing.
            check(window is None, f"{name}: das Fenster lädt, was der Konverter ablehnt")
            message = b.js("const m = document.getElementById('message');"
                           "return m.hidden ? '' : m.textContent")
            check("kann nicht gelesen werden" in message, f"{name}: keine Meldung: {message!r}")
            check(text_area(b) == USER_TEXT, f"{name}: das Textfeld hat sich geändert")
            continue
        (width, height, window_rgb), window_text = window
        if row.get("import"):
            check(b.js("return document.body.dataset.importOpen") == "1",
                  f"{name}: der Dialog »Bild anpassen« erscheint nicht")
            choose(b, row)
            if not row.get("jpeg"):
                live = b.canvas_rgb("import-preview")
                check(live[2] == window_rgb, f"{name}: Live-Vorschau ungleich der des Fensters, "
                      + first_difference(live[2], window_rgb, width))
            b.driver.find_element("id", "import-ok").click()
            b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what=name)
        got = text_area(b)
        if row.get("jpeg"):
            # The browser's JPEG decoder is not libjpeg-turbo's scaled one: at most 1 % of
            # the points may differ (with a threshold; dithering spreads any difference).
            page_lines = got.split("\n", 3)[3] + "\n"
            differ = dots_differ(screen_dots(page_lines), screen_dots(lines))
            check(differ <= 76, f"{name}: {differ} Punkte anders als beim Konverter (> 1 %)")
            check(got.startswith(USER_TEXT + "\n" + report.split(",")[0]),
                  f"{name}: Berichtszeile {got!r}")
        else:
            # No empty line for a file too short for a version line: it has no report line.
            expected = "\n".join([USER_TEXT] + ([report] if report else [])
                                 + [lines.rstrip("\n")])
            check(got == expected,
                  f"{name}: Textfeld weicht vom Konverter ab:\n{got!r}\n{expected!r}")
            # The window loads without its full-width switch.
            if window_text is not None and not row.get("full"):
                check(got == USER_TEXT + "\n" + window_text,
                      f"{name}: Textfeld weicht vom Fenster ab:\n{got!r}\n{window_text!r}")
            page = b.canvas_rgb("preview")
            check(page[:2] == (width, height),
                  f"{name}: Vorschau {page[:2]} statt {(width, height)}")
            check(page[2] == window_rgb, f"{name}: Vorschau ungleich der des Fensters, "
                  + first_difference(page[2], window_rgb, width))
            # The pocket computer's screen beside it: the model's dots after these lines.
            dots = screen_dots(lines)
            sw, sh, screen = b.canvas_rgb("screen")
            shown = [[1 if screen[(y * sw + x) * 3] < 128 else 0 for x in range(sw)]
                     for y in range(sh)]
            check(shown == dots, f"{name}: der Bildschirm zeigt nicht, was die Zeilen zeichnen")


def test_bad_files(b, pictures):
    """A file that cannot be decoded: a German message naming it, and the text untouched."""
    b.open(WEB)
    b.load(os.path.join(ROOT, "examples", "tamrilo.pcx"))
    b.js("const t = document.getElementById('text'); t.value += '\\n99 REM eigene Zeile';")
    kept = text_area(b)
    preview = b.canvas_rgb("preview")
    for name in ("broken.png", "cut.bmp"):
        status, _, _ = converter(pictures[name])
        check(status == 1, f"{name}: der Konverter nimmt die Datei an")
        b.load(pictures[name])
        message = b.js("const m = document.getElementById('message');"
                       "return m.hidden ? '' : m.textContent")
        check(f"Die Datei „{name}“ kann nicht gelesen werden" in message,
              f"{name}: keine klare Meldung: {message!r}")
        check(text_area(b) == kept, f"{name}: das Textfeld hat sich geändert")
        check(b.canvas_rgb("preview") == preview, f"{name}: die Vorschau hat sich geändert")
    # "Abbrechen" in the import dialog changes nothing either.
    before = b.settled()
    b.load(pictures["photo.png"])
    b.driver.find_element("id", "import-cancel").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="Abbrechen")
    check(text_area(b) == kept, "Abbrechen ändert das Textfeld")
    check(b.canvas_rgb("preview") == preview, "Abbrechen ändert die Vorschau")
    # A picture the browser decoded is refused by its size alone, before its points are copied
    # into the module: beyond the import's limits with the core's reason, without aborting
    # the module (the limit's 512 MB of points fit in the module's memory of 3.6 GB).
    for width, height, reason in ((1_000_001, 1, "erlaubt sind höchstens"),
                                  (40_000, 30_000, "erlaubt sind höchstens"),
                                  (30_000, 30_000, "erlaubt sind höchstens 134.217.728 Punkte"),
                                  (2_000, 1_000, None)):
        ptr, message = b.js("const p = Module._tw_rgba_input(arguments[0], arguments[1]);"
                            "return [p, UTF8ToString(Module._tw_message())];", width, height)
        check((ptr == 0) == (reason is not None) and (reason or "") in message,
              f"{width} × {height} Punkte: Zeiger {ptr}, Meldung {message!r}")
    check(b.js("return Module._tw_start() === undefined"), "das Modul läuft nicht mehr")


def paste(b):
    """What the clipboard holds, pasted into a scratch text area."""
    b.js("""const t = document.createElement('textarea');
            t.id = 'paste'; document.body.appendChild(t); t.focus();""")
    ActionChains(b.driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
    value = b.js("const t = document.getElementById('paste'); const v = t.value; t.remove(); "
                 "return v;")
    return value


def copy(b):
    """Clicks "Kopieren" and waits for its answer in the status line or the message."""
    b.js("document.getElementById('report').textContent = '';"
         "document.getElementById('message').hidden = true;")
    b.driver.find_element("id", "copy").click()
    b.wait("document.getElementById('report').textContent !== '' || "
           "!document.getElementById('message').hidden", what="Kopieren")
    return b.js("return document.getElementById('report').textContent")


def test_copy_and_save(b, downloads):
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    frame = os.path.join(ROOT, "examples", "frame.pcx")
    b.open(WEB)
    b.load(frame)
    b.load(example)
    _, _, lines = converter(example)
    # Nothing marked: the last load's lines, without its report line.
    b.js("const t = document.getElementById('text'); t.setSelectionRange(3, 3);")
    status = copy(b)
    check(status == f"{len(lines.splitlines())} Zeilen kopiert", f"Kopieren meldet {status!r}")
    check(paste(b) == lines, "Kopieren ohne Markierung gibt nicht die Zeilen des letzten Ladens")
    # Something marked: exactly that.
    b.js("document.getElementById('text').setSelectionRange(2, 40);")
    status = copy(b)
    marked = text_area(b)[2:40]
    check(status == f"{len([l for l in marked.split(chr(10)) if l])} Zeilen kopiert",
          f"Kopieren meldet {status!r}")
    check(paste(b) == marked, "Kopieren gibt nicht den markierten Text")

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


def test_drop(b):
    """A file dropped anywhere on the page loads as one chosen with the button."""
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    with open(example, "rb") as f:
        data = list(f.read())
    b.open(WEB)
    before = b.settled()
    b.js("""const dt = new DataTransfer();
            dt.items.add(new File([new Uint8Array(arguments[0])], 'tamrilo.pcx'));
            document.querySelector('.hint').dispatchEvent(
              new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));""",
         data)
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="Ablegen")
    _, report, lines = converter(example)
    check(text_area(b) == report + "\n" + lines.rstrip("\n"),
          "eine abgelegte Datei gibt nicht die Zeilen des Konverters")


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
            pictures = make_pictures(work)
            test_table(b, work, pictures)
            test_bad_files(b, pictures)
            test_copy_and_save(b, downloads)
            test_drop(b)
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
