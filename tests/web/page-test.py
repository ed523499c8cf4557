#!/usr/bin/python3
"""The web page in headless Chromium, opened from file:// and from a web server, always under
its own content policy: its lines equal the converter's byte for byte, its preview equals the
window's pixel for pixel, "Kopieren" and "Speichern" give the last load's lines, a bad file
leaves the text alone, files load in turn, a picture beyond the import's limits is refused
before the browser decodes it, the page fits screens from a phone's to a zoomed one, and
nothing goes to the network.

Usage: page-test.py WEB_DIR TAMRILO_CONVERT WINDOW_PREVIEW
"""

import functools
import http.server
import io
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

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
        choice = [str(row.get(k, d)) for k, d in (("fit", 0), ("dither", DEFAULT_DITHER),
                                                   ("threshold", 128), ("invert", 0))]
        choice.append("1" if row.get("full") else "0")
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
    save("bw.webp", picture.convert("RGB"), lossless=True)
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
    for name, data in over_limit_files().items():
        out[name] = os.path.join(work, name)
        with open(out[name], "wb") as f:
            f.write(data)
    return out


def over_limit_files():
    """Small files whose headers name a picture beyond the import's limits: Pillow's 8 × 8
    pictures with the size in the header changed, and a WebP header written here."""
    from PIL import Image

    def small(kind):
        out = io.BytesIO()
        Image.new("L", (8, 8), 128).save(out, kind)
        return bytearray(out.getvalue())

    png = small("PNG")
    png[16:24] = struct.pack(">II", 40000, 30000)
    png[29:33] = struct.pack(">I", zlib.crc32(bytes(png[12:29])))
    gif = small("GIF")
    gif[6:10] = struct.pack("<HH", 65535, 65535)
    jpeg = small("JPEG")
    frame = jpeg.index(b"\xff\xc0")
    jpeg[frame + 5:frame + 9] = struct.pack(">HH", 20000, 65000)
    bmp = small("BMP")
    bmp[18:26] = struct.pack("<ii", 40000, 30000)
    # An extended WebP: its canvas is 2 000 000 × 1 points, one side too long.
    vp8x = b"VP8X" + struct.pack("<I", 10) + bytes(4) + (2000000 - 1).to_bytes(3, "little") \
        + bytes(3)
    webp = b"RIFF" + struct.pack("<I", 4 + len(vp8x)) + b"WEBP" + vp8x
    return {"over.png": png, "over.gif": gif, "over.jpg": jpeg, "over.bmp": bmp,
            "over.webp": webp}


# Nearly the most points a side of a square picture within the import's limit (3 × 2²⁴
# points), and one that the page reduces to exactly 1920 a side.
HUGE_SIDE = 7087


def huge_png(path, side=HUGE_SIDE):
    """A one-bit PNG of side × side points, a few kilobytes: a dark disc and a dark band on
    light, and at the disc's centre a light bar 96 points wide and 200 high, which only the
    point-for-point fit shows; written row by row so that the test never holds the picture."""
    stride = (side + 7) // 8
    light, dark = b"\xff" * stride, b"\x00" * stride
    centre, radius = side // 2, side * 2 // 5
    bar = (centre - 48) // 8, (centre + 48) // 8
    packer = zlib.compressobj(9)
    data = []
    for y in range(side):
        if side // 20 <= y < side * 3 // 20:
            row = dark
        elif abs(y - centre) < radius:
            half = int((radius ** 2 - (y - centre) ** 2) ** 0.5)
            x0, x1 = (centre - half) // 8, (centre + half) // 8
            row = light[:x0] + dark[x0:x1] + light[x1:]
            if abs(y - centre) < 100:
                row = row[:bar[0]] + light[bar[0]:bar[1]] + row[bar[1]:]
        else:
            row = light
        data.append(packer.compress(b"\0" + row))
    data.append(packer.flush())

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0))
                + chunk(b"IDAT", b"".join(data)) + chunk(b"IEND", b""))
    return path


DITHERS = ["floyd-steinberg", "atkinson", "ordered", "threshold", "even", "optimized"]
DEFAULT_DITHER = DITHERS.index("even")  # the list keeps its order; the default is the even one
FITS = ["contain", "cover", "stretch", "none"]
TONES = ["linear", "srgb"]
ROTATIONS = ["0", "90", "180", "270"]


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
        ("photo.png", {"dither": 0}), ("photo.png", {"fit": 1, "dither": 5}),
        ("photo.png", {"fit": 2, "dither": 3, "threshold": 90, "invert": 1, "full": 1}),
        ("photo.gif", {"dither": 2}), ("colour.pcx", {}), ("colour24.pcx", {"fit": 1}),
        ("bw.jpg", {"full": 1}),
        ("photo.jpg", {"dither": 3, "full": 1}),
    ]:
        table.append({"path": pictures[name], "import": 1, **choice})
    for name in ("png-renamed.pcx", "eight-bits.pcx"):
        table.append({"path": os.path.join(corpus, name), "import": 1})
    return table


def options_of(row):
    options = []
    if row.get("import"):
        options += [f"--fit={FITS[row.get('fit', 0)]}",
                    f"--dither={DITHERS[row.get('dither', DEFAULT_DITHER)]}",
                    f"--threshold={row.get('threshold', 128)}"]
        if row.get("invert"):
            options.append("--invert")
        if "tone" in row:
            options.append(f"--tone={TONES[row['tone']]}")
        for key in ("brightness", "contrast"):
            if key in row:
                options.append(f"--{key}={row[key]}")
        if row.get("auto"):
            options.append("--auto-levels")
        if "rotation" in row:
            options.append(f"--rotate={ROTATIONS[row['rotation']]}")
        options += [f"--flip={flip}" for bit, flip in ((1, "h"), (2, "v"))
                    if row.get("flips", 0) & bit]
    if row.get("full"):
        options.append("--full-width")
    return options


def text_area(b):
    return b.js("return document.getElementById('text').value")


# Each control of the import dialog: its element, how it is set, its value when a row does not
# name it.
CONTROLS = {"fit": ("fit", "value", 0), "dither": ("dither", "value", DEFAULT_DITHER),
            "threshold": ("threshold", "value", 128), "invert": ("invert", "checked", 0),
            "tone": ("tone", "value", 0), "brightness": ("brightness", "value", 0),
            "contrast": ("contrast", "value", 0), "auto": ("auto-levels", "checked", 0),
            "rotation": ("rotation", "value", 0)}


def choose(b, row):
    """Sets the import's choices as a user would, each change redrawing the live preview;
    flips is a set of bits, 1 for the horizontal flip and 2 for the vertical one."""
    settings = [[element, prop, row.get(key, initial)]
                for key, (element, prop, initial) in CONTROLS.items()]
    flips = row.get("flips", 0)
    settings += [["flip-0", "checked", flips & 1], ["flip-1", "checked", flips & 2]]
    b.js("""for (const [id, prop, value] of arguments[0]) {
              const e = document.getElementById(id);
              e[prop] = prop === 'checked' ? !!value : String(value);
              e.dispatchEvent(new Event('input', {bubbles: true}));
            }""", settings)
    wait_preview(b)


def wait_preview(b):
    """Until the dialog's live preview shows the last choices: the core works in a worker."""
    b.wait("document.body.dataset.previewing !== '1'", what="Live-Vorschau")


def core(b, op, args=None):
    """One operation of the page's core, in its worker, as the page asks it."""
    return b.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "window.tamriloCore(arguments[0], arguments[1]).then(done);", op, args or {})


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
            live = b.canvas_rgb("import-preview")
            check(live[2] == window_rgb, f"{name}: Live-Vorschau ungleich der des Fensters, "
                  + first_difference(live[2], window_rgb, width))
            b.driver.find_element("id", "import-ok").click()
            b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what=name)
        got = text_area(b)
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


# Tones, tone controls, rotation and flips, alone and together, on pictures the browser decodes
# and ones the core does.
TONE_CASES = [
    ("photo.png", {"tone": 1}),
    ("photo.png", {"brightness": 30, "contrast": -20, "dither": 1}),
    ("photo.png", {"auto": 1, "rotation": 1, "flips": 1}),
    ("photo.ppm", {"fit": 1, "rotation": 3, "flips": 2, "tone": 1, "brightness": -40,
                   "contrast": 50}),
    ("photo.gif", {"fit": 3, "rotation": 2, "flips": 3, "dither": 2, "auto": 1}),
]


def alt(b, key):
    ActionChains(b.driver).key_down(Keys.ALT).send_keys(key).key_up(Keys.ALT).perform()


def dialog_choices(b):
    return b.js("""return [...document.querySelectorAll('#import-dialog select, #import-dialog input')]
                   .map((e) => e.type === 'checkbox' ? e.checked : e.value);""")


def test_tones_and_turns(b, pictures):
    """The dialog's tone, tone controls, rotation and flips give the converter's report line and
    lines with the same options, the live preview showing what OK loads; the choices stay for
    the next picture, and "Alles zurücksetzen" (Alt+Z) brings back every first value. The
    dialog's access keys act in the dialog only."""
    b.open(WEB)
    shown = None
    for name, row in TONE_CASES:
        _, report, lines = converter(pictures[name], *options_of({"import": 1, **row}))
        before = b.settled()
        b.load(pictures[name])
        if shown is not None:
            check(dialog_choices(b) == shown, f"{name}: der Dialog vergisst die Wahl von zuvor")
        choose(b, row)
        shown = dialog_choices(b)
        where = f"{name} {' '.join(options_of(row | {'import': 1}))}"
        source = b.js("return document.getElementById('import-source').textContent")
        check(source == report, f"{where}: Bericht im Dialog {source!r} statt {report!r}")
        live = b.canvas_rgb("import-preview")
        b.driver.find_element("id", "import-ok").click()
        b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what=where)
        expected = report + "\n" + lines.rstrip("\n")
        check(text_area(b).endswith("\n" + expected) or text_area(b) == expected,
              f"{where}: Textfeld endet mit {text_area(b)[-300:]!r}")
        check(b.canvas_rgb("preview") == live, f"{where}: die Live-Vorschau zeigt etwas anderes")

    photo = pictures["photo.png"]
    _, report, lines = converter(photo, *options_of({"import": 1}))
    before = b.settled()
    b.load(photo)
    alt(b, "a")
    check(b.js("return document.activeElement.id") == "fit" and
          not b.js("return document.getElementById('full').checked"),
          "Alt+A im Dialog erreicht nicht die Anpassung, sondern die Seite dahinter")
    alt(b, "z")
    wait_preview(b)
    source = b.js("return document.getElementById('import-source').textContent")
    check(source == report, f"Alt+Z setzt nicht alles zurück: {source!r} statt {report!r}")
    b.driver.find_element("id", "import-ok").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="zurückgesetzt")
    check(text_area(b).endswith("\n" + report + "\n" + lines.rstrip("\n")),
          "nach dem Zurücksetzen weicht das Textfeld vom Konverter ab")
    alt(b, "a")
    check(b.js("return document.getElementById('full').checked"),
          "Alt+A wirkt nach dem Dialog nicht mehr auf der Seite")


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
        # The status line says so too, not the report of the load before.
        status = b.js("return document.getElementById('report').textContent")
        check(status == message.replace("\n", " "), f"{name}: Statuszeile {status!r}")
        check(text_area(b) == kept, f"{name}: das Textfeld hat sich geändert")
        check(b.canvas_rgb("preview") == preview, f"{name}: die Vorschau hat sich geändert")
    # "Abbrechen" in the import dialog changes nothing either.
    before = b.settled()
    b.load(pictures["photo.png"])
    b.driver.find_element("id", "import-cancel").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="Abbrechen")
    check(text_area(b) == kept, "Abbrechen ändert das Textfeld")
    check(b.canvas_rgb("preview") == preview, "Abbrechen ändert die Vorschau")
    # A picture the browser decodes is refused by its size alone, before its points reach the
    # module: beyond the import's limits with the core's reason; within them its points come
    # in strips, so the module never holds them whole.
    for width, height, reason in ((1_000_001, 1, "erlaubt sind höchstens"),
                                  (40_000, 30_000, "erlaubt sind höchstens"),
                                  (30_000, 30_000, "erlaubt sind höchstens 50.331.648 Punkte"),
                                  (7_000, 7_000, None),
                                  (2_000, 1_000, None)):
        got = core(b, "openRgba", {"width": width, "height": height})
        answer, message = got["answer"], got["message"]
        check((answer == 3) == (reason is not None) and (reason or "") in message,
              f"{width} × {height} Punkte: Antwort {answer}, Meldung {message!r}")
    check(core(b, "reform", {"form": 0})["answer"] == 0, "das Modul läuft nicht mehr")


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
    # Something marked: exactly that, counted in German singular and plural.
    for start, end, said in ((2, 40, "2 Zeilen kopiert"), (20, 30, "1 Zeile kopiert")):
        b.js("document.getElementById('text').setSelectionRange(arguments[0], arguments[1]);",
             start, end)
        status = copy(b)
        check(status == said, f"Kopieren von {start} bis {end} meldet {status!r}")
        check(paste(b) == text_area(b)[start:end], "Kopieren gibt nicht den markierten Text")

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


def appended(*loads):
    """The text area after these loads into an empty one: each a report line (or none) and
    its lines."""
    return "\n".join(part for report, lines in loads
                     for part in ([report] if report else []) + [lines.rstrip("\n")])


def drop(b, files):
    """Drops files, (name, bytes) each, on the page's hint text, as a file manager would."""
    b.js("""const dt = new DataTransfer();
            for (const [name, bytes] of arguments[0]) {
              dt.items.add(new File([new Uint8Array(bytes)], name));
            }
            document.querySelector('.hint').dispatchEvent(
              new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));""",
         [[name, list(data)] for name, data in files])


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def test_several_files(b, pictures):
    """Files chosen together or dropped together load in turn, in their order; one that asks
    for the import's choices holds back those after it until its dialog closes. A file
    dragged over the page highlights it."""
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    frame = os.path.join(ROOT, "examples", "frame.pcx")
    photo = pictures["photo.png"]
    b.open(WEB)
    before = b.settled()
    b.driver.find_element("id", "file").send_keys(frame + "\n" + example)
    b.wait(f"Number(document.body.dataset.settled || 0) >= {before + 2}", what="zwei Dateien")
    expected = appended(converter(frame)[1:], converter(example)[1:])
    check(text_area(b) == expected, f"zwei gewählte Dateien: {text_area(b)!r}")
    status = b.js("return document.getElementById('report').textContent")
    check(status.startswith("tamrilo.pcx: "), f"Statuszeile nach zwei Dateien: {status!r}")

    b.open(WEB)
    highlight = b.js("""const dt = new DataTransfer();
        dt.items.add(new File(['x'], 'a.pcx'));
        const on = (type) => {
          document.querySelector('.hint').dispatchEvent(
            new DragEvent(type, {dataTransfer: dt, bubbles: true, cancelable: true}));
          return document.body.classList.contains('dragging');
        };
        return [on('dragenter'), on('dragleave'), on('dragenter')];""")
    check(highlight == [True, False, True], f"Hervorhebung beim Ziehen: {highlight}")
    before = b.settled()
    drop(b, [("photo.png", read_bytes(photo)), ("tamrilo.pcx", read_bytes(example))])
    check(not b.js("return document.body.classList.contains('dragging')"),
          "die Hervorhebung bleibt nach dem Ablegen")
    b.wait("document.body.dataset.importOpen === '1'", what="Dialog der ersten Datei")
    check(text_area(b) == "", "die zweite Datei lädt, während der Dialog der ersten fragt")
    b.driver.find_element("id", "import-ok").click()
    b.wait(f"Number(document.body.dataset.settled || 0) >= {before + 2}", what="zwei Dateien")
    _, report, lines = converter(photo, *options_of({"import": 1}))
    expected = appended((report, lines), converter(example)[1:])
    check(text_area(b) == expected, f"zwei abgelegte Dateien: {text_area(b)!r}")


def test_forms_and_pcx(b, downloads, work):
    """The switches act at once on the picture loaded last, as the window's do, alone and
    together; "Als PCX speichern" gives the converter's --write-pcx bytes."""
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    b.open(WEB)
    for box in ("full", "program", "hex"):
        check(not b.js(f"return document.getElementById('{box}').checked"),
              f"{box} ist beim Öffnen an")
    # Before any load a switch only sets what the next load does.
    b.driver.find_element("id", "program").click()
    check(text_area(b) == "", "ein Schalter vor dem ersten Laden fügt etwas an")
    b.load(example)
    loads = [converter(example, "--program")[1:]]
    check(text_area(b) == appended(*loads), f"Programmform: {text_area(b)!r}")
    steps = (("full", ("--program", "--full-width")),
             ("hex", ("--program", "--full-width", "--hex")),
             ("program", ("--full-width", "--hex")))
    for box, options in steps:
        before = b.settled()
        b.driver.find_element("id", box).click()
        b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what=box)
        loads.append(converter(example, *options)[1:])
        check(text_area(b) == appended(*loads),
              f"nach {box}: {text_area(b)!r} statt {appended(*loads)!r}")
    # With nothing marked copying takes the lines in the form shown last.
    b.js("document.getElementById('text').setSelectionRange(0, 0);")
    copy(b)
    check(paste(b) == loads[-1][1], "Kopieren gibt nicht die Zeilen der letzten Form")

    target = os.path.join(work, "bild.pcx")
    converter(example, f"--write-pcx={target}")
    b.driver.find_element("id", "save-pcx").click()
    saved = os.path.join(downloads, "tamrilo.pcx")
    end = time.monotonic() + 10
    while not os.path.exists(saved) and time.monotonic() < end:
        time.sleep(0.05)
    check(os.path.exists(saved) and read_bytes(saved) == read_bytes(target),
          "»Als PCX speichern« gibt nicht die Bytes von --write-pcx")


def refusal(path):
    """The converter's reason for refusing a file: its message after the file's name."""
    run = subprocess.run([CONVERT, path], capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    prefix = f"tamrilo-convert: {path}: "
    lines = [line[len(prefix):] for line in run.stderr.decode().splitlines()
             if line.startswith(prefix)]
    return lines[0] if run.returncode == 1 and lines else None


def accept_as(b, row, what, before):
    """Waits for the load begun after `before` loads had settled: its import dialog gets the
    row's choices and OK."""
    b.wait("document.body.dataset.importOpen === '1' || "
           f"Number(document.body.dataset.settled || 0) > {before}", timeout=120, what=what)
    if b.js("return document.body.dataset.importOpen") == "1":
        choose(b, row)
        b.driver.find_element("id", "import-ok").click()
        b.wait(f"Number(document.body.dataset.settled || 0) > {before}", timeout=60, what=what)


def message_of(b):
    return b.js("const m = document.getElementById('message'); return m.hidden ? '' : m.textContent")


def same_as_converter(b, path, row, what):
    """Loads path into an empty text area with the row's choices: the page's text equals the
    converter's report line and lines byte for byte, or the page refuses it with the
    converter's reason."""
    b.js("document.getElementById('text').value = ''")
    before = b.settled()
    b.driver.find_element("id", "file").send_keys(path)
    accept_as(b, row, what, before)
    full = {"full": 1} if b.js("return document.getElementById('full').checked") else {}
    status, report, lines = converter(path, *options_of({"import": 1, **row, **full}))
    if status != 0:
        # The converter says that it cannot read the file before its reason; the page says so
        # in its own words first.
        reason = refusal(path).removeprefix("Datei kann nicht gelesen werden: ")
        expected = f"Die Datei „{os.path.basename(path)}“ kann nicht gelesen werden:\n{reason}"
        check(message_of(b) == expected and text_area(b) == "",
              f"{what}: Meldung {message_of(b)!r} statt {expected!r}")
        return
    expected = appended((report, lines))
    check(text_area(b) == expected, f"{what}: Textfeld weicht vom Konverter ab:\n"
          f"{text_area(b)[:300]!r}\n{expected[:300]!r}")


def test_every_kind(b, work):
    """Every picture of the import's tests, each kind and layout the converter reads, with
    profiles, transparency, 16 bits, damaged and truncated files and sizes beyond the limits:
    the page gives the converter's lines or its refusal; every JPEG also at every fit, which
    the core decodes reduced."""
    folder = os.path.join(work, "kinds")
    os.mkdir(folder)
    subprocess.run([sys.executable, os.path.join(ROOT, "tests", "import", "make-pictures.py"),
                    folder], check=True, capture_output=True)
    b.open(WEB)
    for name in sorted(os.listdir(folder)):
        # TIFF, HEIC and AVIF: the page is built without libtiff and libheif.
        if name.endswith((".icc", ".tif", ".tiff", ".heic", ".avif")):
            continue
        # A damaged WebP: the browser decodes WebP for the page and words its refusal itself.
        if name.startswith("bad-") and name.endswith(".webp"):
            continue
        path = os.path.join(folder, name)
        fits = range(len(FITS)) if name.endswith(".jpg") else [0]
        for fit in fits:
            row = {"fit": fit, "dither": 3} if name.endswith(".jpg") else {}
            same_as_converter(b, path, row, f"{name} {' '.join(options_of({'import': 1, **row}))}")


def noise_pgm(path, width, height):
    """A PGM of noise, so that a point out of place shows in the lines."""
    with open(path, "wb") as f:
        f.write(f"P5\n{width} {height}\n255\n".encode())
        f.write(bytes((x * 7919 + y * 104729) * 2654435761 >> 24 & 255
                      for y in range(height) for x in range(width)))
    return path


def test_placing(b, work):
    """The import's preview is dragged, moved with the arrow keys and enlarged with the wheel
    and "Vergrößerung" as in the window's dialog: where what stays in the area is a crop of
    whole points, the dialog's report line and the lines are the converter's for that --crop.
    "Alles zurücksetzen" centres the picture again at its own size. A refit after the next
    file was read (and given up) still gives the converter's lines."""
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from PIL import Image
    wide = noise_pgm(os.path.join(work, "place-wide.pgm"), 388, 128)
    # The browser decodes WebP here: its points are fed anew for each placing.
    long = os.path.join(work, "place-long.webp")
    Image.open(noise_pgm(os.path.join(work, "place-long.pgm"), 300, 100)).save(long, lossless=True)
    b.open(WEB)
    canvas = b.driver.find_element("id", "import-preview")

    def dialog_for(path):
        before = b.settled()
        b.driver.find_element("id", "file").send_keys(path)
        b.wait("document.body.dataset.importOpen === '1'", what=os.path.basename(path))
        wait_preview(b)
        return before

    def accepted_as(path, before, row, crop, what):
        options = options_of({"import": 1, **row}) + ([f"--crop={crop}"] if crop else [])
        _, report, lines = converter(path, *options)
        source = b.js("return document.getElementById('import-source').textContent")
        check(source == report, f"{what}: Meldezeile im Dialog {source!r} statt {report!r}")
        b.js("document.getElementById('text').value = ''")
        b.driver.find_element("id", "import-ok").click()
        b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what=what)
        check(text_area(b) == appended((report, lines)),
              f"{what}: Textfeld weicht von {' '.join(options)} ab: {text_area(b)[:200]!r}")

    # Füllen enlarged to 200 % (190 typed, then a notch of the wheel) and dragged by 8, -3
    # points: at two points a cell the part left is 194 × 64 points.
    before = dialog_for(wide)
    centred = b.canvas_rgb("import-preview")
    row = {"fit": 1, "dither": 3}
    choose(b, row)
    b.js("const z = document.getElementById('zoom'); z.value = '190';"
         "z.dispatchEvent(new Event('input', {bubbles: true}))")
    wait_preview(b)
    ActionChains(b.driver).scroll_from_origin(ScrollOrigin.from_element(canvas), 0, -120).perform()
    wait_preview(b)
    check(b.js("return document.getElementById('zoom').value") == "200",
          "ein Schritt des Mausrads vergrößert nicht um 10 %")
    point = b.js("const c = document.getElementById('import-preview');"
                 "return 3 * c.getBoundingClientRect().width / c.width")
    ActionChains(b.driver).click_and_hold(canvas).move_by_offset(
        int(8.5 * point), -int(3.5 * point)).release().perform()
    wait_preview(b)
    accepted_as(wide, before, row, "80,38,194,64", "gezogen und vergrößert")

    # The next import starts where the last one was left; reset, then "Unverändert" moved by
    # the arrow keys, Shift taking eight points at a time.
    before = dialog_for(long)
    b.driver.find_element("id", "import-reset").click()
    wait_preview(b)
    check(b.js("return document.getElementById('zoom').value") == "100",
          "Zurücksetzen lässt die Vergrößerung")
    row = {"fit": 3, "dither": 3}
    choose(b, row)
    # The preview and the zoom are reached with the tab key, as every control of the dialog.
    seen = []
    while len(seen) < 30 and (not seen or seen[-1] != "import-preview" or "zoom" not in seen):
        ActionChains(b.driver).send_keys(Keys.TAB).perform()
        seen.append(b.js("return document.activeElement.id"))
    check(seen[-1] == "import-preview" and "zoom" in seen,
          f"Vorschau oder Vergrößerung nicht mit der Tabulatortaste erreichbar: {seen}")
    keys = ActionChains(b.driver).key_down(Keys.SHIFT).send_keys(Keys.ARROW_RIGHT).key_up(Keys.SHIFT)
    keys.send_keys(Keys.ARROW_LEFT * 3 + Keys.ARROW_DOWN * 2).perform()
    wait_preview(b)
    accepted_as(long, before, row, "97,32,97,32", "mit Pfeiltasten verschoben")

    # Reset centres the picture again: the first preview, and the converter's own lines.
    before = dialog_for(wide)
    b.driver.find_element("id", "import-reset").click()
    wait_preview(b)
    check(b.canvas_rgb("import-preview") == centred, "Zurücksetzen zeigt das Bild nicht mittig")
    accepted_as(wide, before, {}, None, "zurückgesetzt")

    # Another file read and given up: the last import is fitted anew for a form switch.
    dialog_for(long)
    b.driver.find_element("id", "import-cancel").click()
    b.wait("document.body.dataset.importOpen === '0' && "
           "!document.body.classList.contains('busy')", what="Abbrechen")
    before = b.settled()
    b.driver.find_element("id", "full").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="alle Spalten")
    _, report, lines = converter(wide, *options_of({"import": 1, "full": 1}))
    check(text_area(b).endswith(appended((report, lines))),
          f"nach einer aufgegebenen Datei wird nicht neu eingepasst: {text_area(b)[-200:]!r}")
    b.driver.find_element("id", "full").click()


def test_huge_pictures(b, work, pictures):
    """A picture beyond the import's limits is refused by the core's size check, with the
    converter's words. The largest square PNG the import takes and a large photo stored on its
    side are read by the core in rows as the converter reads them, with its lines; the page
    shows it is busy meanwhile, and the module stays within 64 MiB. A first file of 12 MB on a
    fresh page converts, and a 40 MB one is taken as the converter takes it."""
    b.open(WEB)
    for name in ("over.png", "over.gif", "over.jpg", "over.bmp", "over.webp"):
        reason = refusal(pictures[name])
        check(reason is not None and "erlaubt sind höchstens" in reason,
              f"{name}: der Konverter lehnt nicht wegen der Größe ab: {reason!r}")
        b.load(pictures[name])
        message, status = b.js("return [document.getElementById('message').textContent,"
                               " document.getElementById('report').textContent]")
        expected = f"Die Datei „{name}“ kann nicht gelesen werden:\n{reason}"
        check(message == expected, f"{name}: Meldung {message!r} statt {expected!r}")
        check(status == expected.replace("\n", " "), f"{name}: Statuszeile {status!r}")

    huge = huge_png(os.path.join(work, "huge.png"))
    b.driver.find_element("id", "full").click()
    started = time.monotonic()
    before = b.settled()
    b.driver.find_element("id", "file").send_keys(huge)
    busy = b.wait("document.body.classList.contains('busy') && "
                  "document.getElementById('report').textContent", what="Arbeitsanzeige")
    check(busy == "„huge.png“ wird gelesen …", f"Arbeitsanzeige {busy!r}")
    b.wait("document.body.dataset.importOpen === '1'", timeout=120, what="Dialog für huge.png")
    seconds = time.monotonic() - started
    check(not b.js("return document.body.classList.contains('busy')"),
          "die Arbeitsanzeige bleibt im Dialog")
    for fit in (0, 3):
        if fit:
            before = b.settled()
            b.driver.find_element("id", "file").send_keys(huge)
        accept_as(b, {"dither": 3, "fit": fit}, "huge.png", before)
        _, report, lines = converter(huge, "--dither=threshold", f"--fit={FITS[fit]}",
                                     "--full-width")
        check(text_area(b).endswith(appended((report, lines))),
              f"huge.png, {FITS[fit]}: weicht vom Konverter ab: {text_area(b)[-200:]!r}")
    memory = int(b.js("return document.body.dataset.moduleMemory"))
    check(memory <= 64 << 20, f"huge.png: das Modul hält {memory / 2 ** 20:.0f} MiB")

    # A photo stored lying on its side (EXIF orientation 6): the core turns it upright.
    from PIL import Image, ImageDraw
    turned = os.path.join(work, "turned.jpg")
    stored = Image.new("L", (5000, 3500), 255)
    ImageDraw.Draw(stored).rectangle((0, 0, 1600, 3500), fill=0)
    exif = Image.Exif()
    exif[0x0112] = 6
    stored.save(turned, quality=90, exif=exif.tobytes())
    same_as_converter(b, turned, {"dither": 3}, "turned.jpg")

    # Files of 12 MB and 40 MB, each the first on a fresh page.
    for side, what in ((2000, "12 MB"), (3700, "40 MB")):
        big = os.path.join(work, f"big-{side}.bmp")
        Image.new("RGB", (side, side), (90, 160, 220)).save(big)
        b.open(WEB)
        same_as_converter(b, big, {}, f"{what}: {os.path.basename(big)}")
    print(f"huge.png, {HUGE_SIDE} × {HUGE_SIDE} Punkte: {seconds:.1f} s bis zum Dialog, Speicher des "
          f"Moduls danach {memory / 2 ** 20:.0f} MiB")


def test_webp(b, pictures):
    """WebP, which the core does not read in the page, is decoded by the browser in the core's
    worker and handed over in strips: a lossless one gives the lines of the same points as PNG."""
    b.open(WEB)
    before = b.settled()
    b.load(pictures["bw.webp"])
    accept_as(b, {}, "bw.webp", before)
    _, report, lines = converter(pictures["bw.png"], *options_of({"import": 1}))
    got = text_area(b).split("\n", 1)
    check(got[0] == "WebP" + report[len("PNG"):] and got[1] == lines.rstrip("\n"),
          f"bw.webp: {text_area(b)[:200]!r} statt {report!r}")


def shown_dots(b):
    """The dots of the page's pocket computer screen: 1 for a dark one."""
    sw, sh, screen = b.canvas_rgb("screen")
    return [[1 if screen[(y * sw + x) * 3] < 128 else 0 for x in range(sw)] for y in range(sh)]


def show_lines(b, start, end):
    """Marks the text area from start to end (none when equal) and presses Ctrl+G in it."""
    before = int(b.js("return Number(document.body.dataset.shown || 0)"))
    b.js("const t = document.getElementById('text'); t.focus();"
         "t.setSelectionRange(arguments[0], arguments[1]);", start, end)
    ctrl(b, "g")
    b.wait(f"Number(document.body.dataset.shown || 0) > {before}", what="Strg+G")


# Lines the screen model refuses, where they stand, and the number the page is to name.
REFUSED_LINES = [
    ("after the lines", lambda lines: lines + ["900 PRINT 1"], 42),
    ("among the lines", lambda lines: lines[:3] + ["13 GCURSOR (0,0)"] + lines[4:], 5),
]


def test_basic_lines(b):
    """A .bas of forty lines dropped on the page is appended as it is and its screen shows
    what --check prints, one undo step; Ctrl+G shows the marked lines, or those after the last
    report line, and copying then takes them; a refused line is named by its number, in the
    text area or in the file, and nothing else changes."""
    lines = converter(os.path.join(ROOT, "examples", "tamrilo.pcx"), "--full-width")[2]
    check(lines.count("\n") == 40, f"{lines.count(chr(10))} Zeilen statt vierzig")
    b.open(WEB)
    b.driver.find_element("id", "text").send_keys("Meine Notizen")
    before = b.settled()
    drop(b, [("vierzig.bas", lines.replace("\n", "\r\n").encode())])
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="vierzig.bas")
    check(text_area(b) == "Meine Notizen\n" + lines.rstrip("\n"),
          f"vierzig.bas: Textfeld {text_area(b)[:200]!r}")
    check(shown_dots(b) == screen_dots(lines), "vierzig.bas: nicht das Bild, das --check zeigt")
    b.js("document.getElementById('load').focus()")
    ctrl(b, "z")
    b.wait("document.getElementById('text').value === 'Meine Notizen'", what="Strg+Z")
    check(not any(map(any, shown_dots(b))), "Strg+Z: der Bildschirm ist nicht wieder leer")
    ctrl(b, "z", shift=True)
    b.wait(f"document.getElementById('text').value.length > {len('Meine Notizen')}",
           what="Strg+Umschalt+Z")

    # Five marked lines, and what the page copies afterwards with nothing marked.
    first = len("Meine Notizen\n")
    five = "\n".join(lines.split("\n")[:5])
    show_lines(b, first, first + len(five))
    check(shown_dots(b) == screen_dots(five + "\n"), "Strg+G: nicht das Bild der markierten Zeilen")
    b.js("document.getElementById('text').setSelectionRange(0, 0);")
    copy(b)
    check(paste(b) == five + "\n", "nach Strg+G kopiert »Kopieren« nicht die gezeigten Zeilen")
    # Nothing marked: the lines after the report line, through the button too.
    b.js("document.getElementById('text').setSelectionRange(0, 0);")
    before = int(b.js("return Number(document.body.dataset.shown || 0)"))
    b.driver.find_element("id", "show-lines").click()
    b.wait(f"Number(document.body.dataset.shown || 0) > {before}", what="Zeilen als Bild zeigen")
    check(shown_dots(b) == screen_dots(lines), "ohne Markierung: nicht das Bild aller Zeilen")

    shown = shown_dots(b)
    for what, edit, number in REFUSED_LINES:
        bad = "\n".join(edit(lines.rstrip("\n").split("\n")))
        # In the text area, below the report line.
        b.js("document.getElementById('text').value = arguments[0];", "Meine Notizen\n" + bad)
        show_lines(b, 0, 0)
        message = message_of(b)
        check(f"Zeile {number} " in message, f"{what}: Strg+G nennt nicht Zeile {number}: {message!r}")
        check(shown_dots(b) == shown, f"{what}: Strg+G ändert den Bildschirm trotz der Zeile")
        # In a file, counted from its first line.
        text = text_area(b)
        before = b.settled()
        drop(b, [("falsch.bas", bad.encode())])
        b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="falsch.bas")
        message = message_of(b)
        check(f"Zeile {number - 1} " in message and "falsch.bas" in message,
              f"{what}: falsch.bas nennt nicht Zeile {number - 1}: {message!r}")
        check(text_area(b) == text and shown_dots(b) == shown,
              f"{what}: falsch.bas ändert Textfeld oder Bildschirm")


def ctrl(b, key, shift=False):
    chain = ActionChains(b.driver).key_down(Keys.CONTROL)
    if shift:
        chain = chain.key_down(Keys.SHIFT)
    chain = chain.send_keys(key)
    if shift:
        chain = chain.key_up(Keys.SHIFT)
    chain.key_up(Keys.CONTROL).perform()


def test_habits(b, work, pictures):
    """The window's habits on the page: Ctrl+Z and Ctrl+Shift+Z take back and bring again a
    whole load (text, preview, the lines to copy, the picture the switches reform), typing
    undoing in between; "Abbrechen" while the core decodes ends that decode and leaves the
    page as it was; a picture pasted with Ctrl+V loads; text dropped on the text area is left
    to the browser to insert; the Info names the ways into the machine."""
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    frame = os.path.join(ROOT, "examples", "frame.pcx")
    b.open(WEB)
    empty = b.canvas_rgb("preview")
    text = b.driver.find_element("id", "text")
    text.send_keys("10 REM getippt")
    b.load(example)
    after_example = text_area(b)
    shown_example = b.canvas_rgb("preview")
    b.load(frame)
    after_frame = text_area(b)
    b.js("document.getElementById('load').focus()")  # outside the text area
    ctrl(b, "z")
    b.wait(f"document.getElementById('text').value.length < {len(after_frame)}", what="Strg+Z")
    check(text_area(b) == after_example, f"Strg+Z: {text_area(b)[-100:]!r}")
    check(b.canvas_rgb("preview") == shown_example, "Strg+Z bringt die Vorschau nicht zurück")
    # The switch reforms the picture loaded before the undone one.
    before = b.settled()
    b.driver.find_element("id", "full").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="Schalter nach Strg+Z")
    expected = after_example + "\n" + appended(converter(example, "--full-width")[1:])
    check(text_area(b) == expected, "nach Strg+Z formt der Schalter nicht das Bild davor um")
    b.driver.find_element("id", "full").click()  # off again: one more load of the example
    b.wait(f"Number(document.body.dataset.settled || 0) > {before + 1}", what="Schalter")
    for _ in range(3):
        ctrl(b, "z")
    b.wait("document.getElementById('text').value === '10 REM getippt'", what="dreimal Strg+Z")
    check(b.canvas_rgb("preview") == empty, "Strg+Z bis vor das erste Laden: Vorschau nicht leer")
    ctrl(b, "z", shift=True)
    b.wait(f"document.getElementById('text').value.length === {len(after_example)}",
           what="Strg+Umschalt+Z")
    check(text_area(b) == after_example and b.canvas_rgb("preview") == shown_example,
          "Strg+Umschalt+Z bringt das Laden nicht wieder")
    b.js("document.getElementById('text').setSelectionRange(0, 0);")
    copy(b)
    check(paste(b) == converter(example)[2], "nach Strg+Umschalt+Z kopiert »Kopieren« anderes")

    # "Abbrechen" while "Unverändert" decodes a large photo whole, which the other fits read
    # reduced.
    from PIL import Image
    photo = os.path.join(work, "habits-photo.jpg")
    Image.linear_gradient("L").resize((8000, 6000)).save(photo, quality=90)
    kept = text_area(b)
    before = b.settled()
    b.driver.find_element("id", "file").send_keys(photo)
    b.wait("document.body.dataset.importOpen === '1'", timeout=120, what="Dialog")
    b.js("const f = document.getElementById('fit'); f.value = '3';"
         "f.dispatchEvent(new Event('input', {bubbles: true}));"
         "document.getElementById('import-cancel').click();")
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", timeout=10,
           what="Abbrechen während des Dekodierens")
    check(b.js("return document.body.dataset.stopped") == "1",
          "Abbrechen hat das Dekodieren nicht beendet")
    check(text_area(b) == kept and b.canvas_rgb("preview") == shown_example,
          "Abbrechen während des Dekodierens ändert die Seite")
    before = b.settled()
    b.driver.find_element("id", "hex").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="Schalter nach Abbrechen")
    check(text_area(b).endswith(appended(converter(example, "--hex")[1:])),
          "nach dem Abbrechen kennt der Kern das letzte Bild nicht mehr")
    before = b.settled()
    b.driver.find_element("id", "hex").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="Schalter")
    # Esc while the picture is still being read, before its dialog asks.
    huge = huge_png(os.path.join(work, "habits-huge.png"))
    kept = text_area(b)
    before = b.settled()
    b.driver.find_element("id", "file").send_keys(huge)
    b.wait("document.body.classList.contains('busy')", what="Lesen")
    ActionChains(b.driver).send_keys(Keys.ESCAPE).perform()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", timeout=10, what="Esc beim Lesen")
    status = b.js("return document.getElementById('report').textContent")
    check(b.js("return document.body.dataset.stopped") == "2" and text_area(b) == kept
          and status == "habits-huge.png: abgebrochen", f"Esc beim Lesen: {status!r}")

    # Ctrl+V of a picture, as the clipboard hands it over.
    before = b.settled()
    b.js("""const dt = new DataTransfer();
            dt.items.add(new File([new Uint8Array(arguments[0])], 'image.png', {type: 'image/png'}));
            document.getElementById('text').dispatchEvent(
              new ClipboardEvent('paste', {clipboardData: dt, bubbles: true, cancelable: true}));""",
         list(read_bytes(pictures["photo.png"])))
    b.wait("document.body.dataset.importOpen === '1'", what="eingefügtes Bild")
    choose(b, {})  # the dialog keeps the choices of the picture before
    b.driver.find_element("id", "import-ok").click()
    b.wait(f"Number(document.body.dataset.settled || 0) > {before}", what="eingefügtes Bild")
    _, report, lines = converter(pictures["photo.png"], *options_of({"import": 1}))
    check(text_area(b).endswith(appended((report, lines))),
          f"Strg+V eines Bildes lädt es nicht: {text_area(b)[-300:]!r} statt {report!r}")

    # Text dropped on the text area is the browser's to insert; files dropped there load.
    refused = b.js("""const dt = new DataTransfer();
        dt.setData('text/plain', '20 REM abgelegt');
        const e = new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true});
        document.getElementById('text').dispatchEvent(e);
        return e.defaultPrevented;""")
    check(not refused, "auf das Textfeld gezogener Text wird abgewiesen")

    b.driver.find_element("id", "info").click()
    info = b.js("return document.getElementById('info-text').textContent")
    for words in ("NEW", "RUN", 'LOAD "COM:"', "»An den PC-E500 senden …«", "PNG, JPEG"):
        check(words in info, f"die Info nennt {words!r} nicht: {info!r}")
    ActionChains(b.driver).send_keys(Keys.ESCAPE).perform()


def test_keyboard(b):
    b.open(WEB)
    # Every control can be reached with the tab key and has a name.
    seen = []
    body = b.driver.find_element("tag name", "body")
    body.click()
    for _ in range(13):
        ActionChains(b.driver).send_keys(Keys.TAB).perform()
        seen.append(b.js("return document.activeElement.id"))
    for control in ("load", "full", "info", "text", "copy", "save", "show-lines", "eol"):
        check(control in seen, f"{control} ist mit der Tabulatortaste nicht erreichbar: {seen}")
    unnamed = b.js("""
        return [...document.querySelectorAll('button, select, input, textarea')]
          .filter(e => e.type !== 'file')
          .filter(e => !(e.labels && e.labels.length) && !e.textContent.trim() &&
                       !e.getAttribute('aria-label'))
          .map(e => e.id);""")
    check(not unnamed, f"Bedienelemente ohne Beschriftung: {unnamed}")


# A stand-in for the browser's Web Serial, put into the page before its script runs: one port
# that notes what the page opens it with and every piece written (with its time), and plays
# the machine's XOFF right after each byte counted in serialLog.xoffAfter, its XON
# serialLog.xonAfterMs later, noting how many bytes had come by then.
FAKE_SERIAL = r"""
(() => {
  const log = window.serialLog = {opened: [], writes: [], closed: 0, xoffs: [], xons: [],
                                  xoffAfter: [], xonAfterMs: 300};
  const port = {
    readable: null,
    writable: null,
    getInfo: () => ({usbVendorId: 0x0403, usbProductId: 0x6001}),
    async open(options) {
      log.opened.push(options);
      let machine;
      this.readable = new ReadableStream({start(c) { machine = c; }});
      const say = (byte) => { try { machine.enqueue(Uint8Array.of(byte)); } catch (e) {} };
      const pending = [...log.xoffAfter];
      let received = 0;
      this.writable = new WritableStream({
        write(chunk) {
          log.writes.push([performance.now(), Array.from(chunk)]);
          received += chunk.length;
          if (pending.length && received >= pending[0]) {
            // The machine says XOFF right after that byte: the rest of the piece came after it.
            log.xoffs.push(pending.shift());
            say(0x13);
            setTimeout(() => { log.xons.push(received); say(0x11); }, log.xonAfterMs);
          }
        },
      });
    },
    async close() { log.closed += 1; this.readable = this.writable = null; },
  };
  Object.defineProperty(Navigator.prototype, 'serial', {configurable: true,
    get: () => ({requestPort: async () => port, getPorts: async () => [port]})});
})();
"""

NO_SERIAL = "delete Navigator.prototype.serial;"

SEND_ENDED = ("/gesendet\\.|Abgebrochen|fehlgeschlagen|nicht geöffnet|nicht fortgesetzt/"
              ".test(document.getElementById('send-status').textContent)")

# The send dialog's lists by their element, and the positions of the settings in them.
SEND_LISTS = {"baud": "send-baud", "parity": "send-parity", "bits": "send-bits",
              "stop": "send-stop", "flow": "send-flow"}
BAUDS = [300, 600, 1200, 2400, 4800, 9600]


def page_script(b, source):
    """A script that runs in every page opened from now on before the page's own; the handle
    for removing it again."""
    return b.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": source})["identifier"]


def open_send_dialog(b, settings):
    b.driver.find_element("id", "send").click()
    b.wait("document.getElementById('send-dialog').open", what="Dialog »An den PC-E500 senden«")
    b.js("""for (const [id, value] of arguments[0]) {
              const e = document.getElementById(id);
              e.value = String(value);
              e.dispatchEvent(new Event('input', {bubbles: true}));
            }""", [[SEND_LISTS[k], v] for k, v in settings.items()])
    b.wait("document.body.dataset.choosing === '0'", what="Einstellungen zum Senden")


def received(b):
    """What reached the port, and the pieces with their times in milliseconds."""
    writes = b.js("return window.serialLog.writes")
    return bytes(byte for _, piece in writes for byte in piece), writes


# Each case: the settings' positions, the text marked (first line, last line) or None for the
# last load's lines, the XOFFs the machine sends, and the browser's options for the port and
# the OPEN line the dialog shows.
SEND_CASES = [
    ({"baud": 5, "flow": 1}, None, [50, 333],
     {"baudRate": 9600, "dataBits": 8, "stopBits": 1, "parity": "none", "flowControl": "none"},
     'OPEN "9600,N,8,1,A,L,&1A,X,N"'),
    ({"baud": 4, "parity": 1, "bits": 0, "stop": 1}, (1, 2), [],
     {"baudRate": 4800, "dataBits": 7, "stopBits": 2, "parity": "even", "flowControl": "none"},
     'OPEN "4800,E,7,2,A,L,&1A,N,N"'),
]


def test_send(b):
    """"An den PC-E500 senden" against a stand-in for Web Serial: exactly the lines with CR LF and
    0x1A, the port opened with the chosen settings, at most four bytes after each XOFF, a pause
    after each line end without flow control, a cancel that claims no line that has not gone
    out; the dialog fits a phone; without Web Serial the button says why it cannot send."""
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    _, _, lines = converter(example)
    fake = page_script(b, FAKE_SERIAL)
    try:
        for settings, marked, xoffs, options, open_line in SEND_CASES:
            where = f"Senden mit {options}"
            b.open(WEB)
            b.load(example)
            chosen = lines.splitlines()
            if marked:
                # The text area: the report line, then the lines.
                first, last = marked
                text = text_area(b)
                rows = text.split("\n")
                start = sum(len(r) + 1 for r in rows[:first + 1])
                end = sum(len(r) + 1 for r in rows[:last + 2]) - 1
                b.js("document.getElementById('text').setSelectionRange(arguments[0], arguments[1])",
                     start, end)
                chosen = chosen[first:last + 1]
            b.js("window.serialLog.xoffAfter = arguments[0]", xoffs)
            open_send_dialog(b, settings)
            machine = b.js("return document.getElementById('send-machine').textContent")
            check(machine == open_line + '\nLOAD "COM:"', f"{where}: Zeilen für den PC-E500 {machine!r}")
            b.driver.find_element("id", "send-start").click()
            b.wait(SEND_ENDED, timeout=60, what=where)
            status, count = b.js("return [document.getElementById('send-status').textContent,"
                                 " document.getElementById('send-count').textContent]")
            said = f"{len(chosen)} {'Zeile' if len(chosen) == 1 else 'Zeilen'}"
            check(status == f"{said} gesendet.", f"{where}: {status!r}")
            check(count == f"{len(chosen)} von {said}", f"{where}: Fortschritt {count!r}")
            got, writes = received(b)
            expected = "".join(line + "\r\n" for line in chosen).encode() + b"\x1a"
            check(got == expected, f"{where}: gesendet {got[:80]!r} … statt {expected[:80]!r} …")
            log = b.js("return window.serialLog")
            check(log["opened"] == [options], f"{where}: geöffnet mit {log['opened']}")
            check(log["closed"] == 1, f"{where}: die Schnittstelle ist nicht geschlossen")
            check(len(log["xoffs"]) == len(xoffs) == len(log["xons"]),
                  f"{where}: XOFF/XON {log['xoffs']} {log['xons']}")
            for stop, go in zip(log["xoffs"], log["xons"]):
                check(go - stop <= 4, f"{where}: nach XOFF bei Byte {stop} noch {go - stop} Bytes")
            if settings.get("flow", 0) == 0:
                gaps = [later[0] - piece[0] for piece, later in zip(writes, writes[1:])
                        if piece[1][-1] == 10]
                check(len(gaps) == len(chosen) and min(gaps) >= 59,
                      f"{where}: Pausen nach dem Zeilenende {gaps}")
            b.driver.find_element("id", "send-close").click()
            check(not b.js("return document.getElementById('send-dialog').open"),
                  f"{where}: »Schließen« schließt den Dialog nicht")

        # Cancelled at 300 baud during the second line: the lines counted have all gone out,
        # and nothing after the cancel.
        b.open(WEB)
        b.load(example)
        open_send_dialog(b, {"baud": 0})
        b.driver.find_element("id", "send-start").click()
        b.wait("Number(document.getElementById('send-progress').value) >= 1", timeout=30,
               what="erste Zeile bei 300 Baud")
        check(b.js("return document.getElementById('send-close').textContent") == "Abbrechen",
              "beim Senden heißt der Knopf nicht »Abbrechen«")
        b.driver.find_element("id", "send-close").click()
        b.wait(SEND_ENDED, timeout=10, what="Abbrechen")
        status = b.js("return document.getElementById('send-status').textContent")
        sent = int(status.split()[2]) if status.startswith("Abgebrochen nach ") else -1
        check(status == f"Abgebrochen nach {sent} von 16 Zeilen; auf dem PC-E500 BREAK drücken.",
              f"Abbrechen meldet {status!r}")
        time.sleep(1)  # longer than a piece takes at 300 baud
        got, _ = received(b)
        everything = "".join(line + "\r\n" for line in lines.splitlines()).encode()
        check(everything.startswith(got) and got.count(b"\r\n") >= sent >= 1,
              f"abgebrochen nach {sent} Zeilen, angekommen {got!r}")
        check(b.js("return window.serialLog.closed") == 1, "nach dem Abbrechen nicht geschlossen")
        check(b.js("return document.getElementById('send-dialog').open"),
              "der Dialog schließt sich beim Abbrechen")
        b.driver.find_element("id", "send-close").click()

        b.viewport(320, 640)
        b.open(WEB)
        b.load(example)
        open_send_dialog(b, {})
        problems, _ = b.js(LAYOUT_PROBLEMS, "#send-dialog")
        for problem in problems[:10]:
            check(False, f"320 × 640, Sendedialog: {problem}")
        b.viewport(None, None)
    finally:
        b.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": fake})

    absent = page_script(b, NO_SERIAL)
    try:
        b.open(WEB)
        b.load(example)
        b.driver.find_element("id", "send").click()
        message = b.js("const m = document.getElementById('message');"
                       "return m.hidden ? '' : m.textContent")
        title = b.js("return document.getElementById('send').title")
        check("Web Serial" in message and message == title and
              not b.js("return document.getElementById('send-dialog').open"),
              f"ohne Web Serial: Meldung {message!r}, Hinweis {title!r}")
    finally:
        b.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": absent})


# Viewports in CSS pixels with their device pixels per CSS pixel, and how many device pixels
# the preview then gives each of its pixels (None: it has to shrink below one).
VIEWPORTS = [
    (320, 640, 1, None),
    (375, 800, 1, None),
    (800, 600, 1, 1),
    (1280, 800, 2, 2),
    (320, 200, 4, 1),  # 1280 × 800 at 400 % zoom
]

# Everything that is wrong with the layout of one part of the page, as German sentences.
LAYOUT_PROBLEMS = r"""
const part = document.querySelector(arguments[0]);
const problems = [];
const name = (e) => !e ? 'nichts' : e.id ? '#' + e.id :
  e.tagName.toLowerCase() + (e.className ? '.' + [...e.classList].join('.') : '');
const shown = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
const width = innerWidth;
if (document.documentElement.scrollWidth > width) {
  problems.push(`die Seite ist ${document.documentElement.scrollWidth} Pixel breit`);
}
for (const e of part.querySelectorAll('*')) {
  const r = e.getBoundingClientRect();
  if (shown(e) && (r.right > width + 0.5 || r.left < -0.5)) {
    problems.push(`${name(e)} reicht von ${r.left} bis ${r.right}`);
  }
}
// Every control large enough, in view when scrolled to, and the element that takes a click
// at its middle.
for (const c of part.querySelectorAll('button, select, input, textarea')) {
  if (!shown(c)) continue;
  c.scrollIntoView({block: 'center', inline: 'nearest'});
  const r = c.getBoundingClientRect();
  if (r.width < 24 || r.height < 24) problems.push(`${name(c)} ist nur ${r.width} × ${r.height}`);
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  const labels = c.labels ? [...c.labels] : [];
  if (!hit || !(c.contains(hit) || labels.some((l) => l.contains(hit)))) {
    problems.push(`${name(c)} ist nicht anklickbar, dort liegt ${name(hit)}`);
  }
}
// Each canvas at a whole number of device pixels per pixel, or below one; each ruler label
// readable, apart from the others, and at its point of the preview.
const perPixel = {};
for (const c of part.querySelectorAll('canvas')) {
  if (!shown(c)) continue;
  const n = parseFloat(getComputedStyle(c).width) * devicePixelRatio / c.width;
  perPixel[c.id] = n;
  if (n >= 1 && Math.abs(n - Math.round(n)) > 0.01) {
    problems.push(`#${c.id}: ${n} Gerätepixel je Pixel`);
  }
  const rulers = c.closest('.rulers');
  if (!rulers) continue;
  const box = c.getBoundingClientRect();
  const inner = {left: box.left + c.clientLeft, top: box.top + c.clientTop,
                 width: c.clientWidth, height: c.clientHeight};
  for (const [selector, along, size, offset] of [['.ruler-top span', 'left', 'width', 0],
                                                  ['.ruler-left span', 'top', 'height', 0.5]]) {
    const labels = [...rulers.querySelectorAll(selector)].filter(shown);
    let end = -Infinity;
    for (const label of labels) {
      const r = label.getBoundingClientRect();
      const middle = r[along] + r[size] / 2;
      const point = Number(label.textContent);
      const at = inner[along] + inner[size] * (3 * point + 3 * offset) / c[size];
      if (Math.abs(middle - at) > 1) {
        problems.push(`#${c.id}: Lineal ${point} bei ${middle} statt ${at}`);
      }
      if (parseFloat(getComputedStyle(label).fontSize) < 11) {
        problems.push(`#${c.id}: Lineal ${point} kleiner als 11 Pixel`);
      }
      if (r[along] < end) problems.push(`#${c.id}: Lineal ${point} überdeckt das davor`);
      end = r[along] + r[size];
    }
    if (labels.length < 3) problems.push(`#${c.id}: nur ${labels.length} Linealzahlen`);
  }
}
window.scrollTo(0, 0);
return [problems, perPixel];
"""


def test_layout(b, pictures):
    """The page on a phone, on a small screen, at twice the pixel density and at 400 % zoom:
    nothing past the right edge, every control large enough to be clicked, the canvases
    crisp with their rulers at the right points, the import dialog inside the viewport with
    OK and "Abbrechen" in view."""
    example = os.path.join(ROOT, "examples", "tamrilo.pcx")
    for width, height, scale, per_pixel in VIEWPORTS:
        where = f"{width} × {height} bei {scale} Gerätepixeln je Pixel"
        b.viewport(width, height, scale)
        b.open(WEB)
        b.driver.find_element("id", "full").click()
        b.load(example)
        problems, canvases = b.js(LAYOUT_PROBLEMS, "body")
        for problem in problems[:10]:
            check(False, f"{where}: {problem}")
        if per_pixel is not None:
            check(canvases.get("preview") == per_pixel,
                  f"{where}: die Vorschau hat {canvases.get('preview')} Gerätepixel je Pixel")
        b.load(pictures["photo.png"])
        inside = b.js("""return ['import-dialog', 'import-ok', 'import-cancel'].map((id) => {
            const r = document.getElementById(id).getBoundingClientRect();
            return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
          });""")
        check(inside == [True, True, True],
              f"{where}: Dialog, OK und Abbrechen im Bild: {inside}")
        problems, _ = b.js(LAYOUT_PROBLEMS, "#import-dialog")
        for problem in problems[:10]:
            check(False, f"{where}, Dialog: {problem}")
        b.driver.find_element("id", "import-cancel").click()
    b.viewport(None, None)


# The content policy the page carries, each directive as it must read.
POLICY = ["default-src 'none'", "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'",
          "img-src 'self' data: blob:"]


class Server:
    """A static web server for the page's folder, on a free local port, that notes every
    request with its answer."""

    def __init__(self, folder):
        self.requests = []
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_request(self, code="-", size="-"):
                outer.requests.append((self.path, int(code)))

            def log_message(self, *args):
                pass  # the answers are checked, not printed

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def test_policy(b):
    """The page's own content policy, as a meta element (every other part of the test runs
    under it), and the page from a web server: it converts, and the server is asked for
    nothing it does not have, the icon among what it is asked for."""
    b.open(WEB)
    policy = b.js("const m = document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]');"
                  "return m ? m.content : ''")
    directives = [d.strip() for d in policy.split(";")]
    for directive in POLICY:
        check(directive in directives, f"die Seite hat nicht »{directive}«: {policy!r}")
    server = Server(WEB)
    try:
        b.open_url(server.url + "index.html")
        example = os.path.join(ROOT, "examples", "tamrilo.pcx")
        b.load(example)
        check(text_area(b) == appended(converter(example)[1:]),
              "vom Webserver: die Zeilen weichen vom Konverter ab")
        end = time.monotonic() + 10
        while not any(p.startswith("/tamrilo.") and p.endswith(("png", "svg"))
                      for p, _ in server.requests) and time.monotonic() < end:
            time.sleep(0.05)
        requests = list(server.requests)
    finally:
        server.close()
    missing = [(p, code) for p, code in requests if code != 200]
    check(not missing, f"der Webserver hat nicht alles: {missing}")
    check(any(p.endswith((".png", ".svg")) for p, _ in requests),
          f"der Browser fragt nicht nach dem Symbol der Seite: {requests}")


def main():
    with tempfile.TemporaryDirectory() as work:
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        with Browser(downloads=downloads) as b:
            pictures = make_pictures(work)
            test_table(b, work, pictures)
            test_every_kind(b, work)
            test_tones_and_turns(b, pictures)
            test_bad_files(b, pictures)
            test_copy_and_save(b, downloads)
            test_forms_and_pcx(b, downloads, work)
            test_several_files(b, pictures)
            test_placing(b, work)
            test_huge_pictures(b, work, pictures)
            test_habits(b, work, pictures)
            test_basic_lines(b)
            test_webp(b, pictures)
            test_keyboard(b)
            test_send(b)
            test_layout(b, pictures)
            test_policy(b)
            urls = b.network_requests()
            # chrome:// is the browser's own pages (its download list), never the network;
            # the local web server is the test's own.
            local = ("file", "data", "blob", "chrome", "about")
            remote = [u for u in urls if u.split(":", 1)[0] not in local
                      and not u.startswith("http://127.0.0.1:")]
            check(not remote, f"Anfragen ans Netz: {remote}")
            check(any(u.endswith("/tamrilo.js") for u in urls),
                  "das Leistungsprotokoll zeigt die Anfragen der Seite nicht")
            # Not one policy violation in all of it, and the browser's log does show one.
            violations = [m for m in b.console() if "Content Security Policy" in m]
            check(not violations, f"Verstöße gegen die Regeln der Seite: {violations}")
            b.js("document.body.setAttribute('style', 'color: red')")
            time.sleep(0.5)
            check(any("Content Security Policy" in m for m in b.console()),
                  "das Protokoll des Browsers zeigt keine Verstöße")
    if failures:
        print(f"{len(failures)} Fehler", file=sys.stderr)
        return 1
    print("ok: Seite gleich Konverter und Fenster")
    return 0


if __name__ == "__main__":
    sys.exit(main())
