// The page around the core: it moves the file's bytes (or the points the browser decoded) into
// the WebAssembly module and shows the text and pixels that come back. Every result is
// computed by the core.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const ui = {
    main: document.querySelector("main"),
    load: $("load"),
    file: $("file"),
    full: $("full"),
    program: $("program"),
    hex: $("hex"),
    info: $("info"),
    message: $("message"),
    preview: $("preview"),
    screen: $("screen"),
    report: $("report"),
    text: $("text"),
    copy: $("copy"),
    save: $("save"),
    savePcx: $("save-pcx"),
    eol: $("eol"),
    importDialog: $("import-dialog"),
    importSource: $("import-source"),
    importPreview: $("import-preview"),
    importOk: $("import-ok"),
    importReset: $("import-reset"),
    fit: $("fit"),
    dither: $("dither"),
    tone: $("tone"),
    rotation: $("rotation"),
    threshold: $("threshold"),
    brightness: $("brightness"),
    contrast: $("contrast"),
    autoLevels: $("auto-levels"),
    invert: $("invert"),
    flips: [$("flip-0"), $("flip-1")],
    send: $("send"),
    sendDialog: $("send-dialog"),
    sendPort: $("send-port"),
    sendChoose: $("send-choose"),
    sendSettings: [$("send-baud"), $("send-parity"), $("send-bits"), $("send-stop"), $("send-flow")],
    sendMachine: $("send-machine"),
    sendProgress: $("send-progress"),
    sendCount: $("send-count"),
    sendStatus: $("send-status"),
    sendStart: $("send-start"),
    sendClose: $("send-close"),
    infoDialog: $("info-dialog"),
    infoText: $("info-text"),
  };

  // What tw_open and tw_open_rgba answer.
  const LOADED = 0;
  const IMPORT = 1;
  const BROWSER = 2;
  const FAILED = 3;
  // What the import's calls answer for a picture the browser decoded when the core has not had
  // its points for the chosen fit and turn yet.
  const POINTS = 4;

  // The core's lists of choices, as tw_choice_count and the others number them.
  const FITS = 0;
  const DITHERS = 1;
  const TONES = 2;
  const ROTATIONS = 3;
  const FLIPS = 4;

  // Above this many points the browser decodes a picture at a reduced size: 4096 × 4096 is
  // the largest canvas that every current browser holds (phones' Safari allows no more), and
  // its copy in the module is already 64 MiB.
  const FULL_DECODE_POINTS = 4096 * 4096;
  // The reduced size is no smaller than eight times the screen in each direction, so that the
  // core's scaler still averages many points into each dot.
  const REDUCED_WIDTH = 8 * 240;
  const REDUCED_HEIGHT = 8 * 32;
  // The browser's points reach the module in strips of rows of at most this many bytes, so that
  // it never holds a whole picture.
  const STRIP_BYTES = 4 << 20;

  let lastLines = ""; // the BASIC lines of the last load, each ended by a line feed
  let lastName = "tamrilo";

  const text = (ptr) => UTF8ToString(ptr);

  // German counts: "1 Zeile", "40 Zeilen".
  const lineCount = (n) => `${n} ${n === 1 ? "Zeile" : "Zeilen"}`;

  // The canvas's own size is the size of the pixels the core hands out for it.
  function draw(canvas, ptr) {
    const width = canvas.width;
    const height = canvas.height;
    const image = new ImageData(
      new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4).slice(), width, height);
    canvas.getContext("2d").putImageData(image, 0, 0);
  }

  function drawPreview() {
    draw(ui.preview, Module._tw_preview());
    draw(ui.screen, Module._tw_screen());
  }

  // --- Sizes on the screen ---------------------------------------------------------------

  function contentWidth(element) {
    const style = getComputedStyle(element);
    return element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  }

  // A canvas shown at a whole number of device pixels per canvas pixel, so that the pixelated
  // scaling stays crisp: as large as that allows up to its designed width. Only a room too
  // narrow for one device pixel per canvas pixel makes it fill the room at a fraction.
  function fitCanvas(canvas, designed, room) {
    const ratio = window.devicePixelRatio || 1;
    const perPixel = Math.floor((Math.min(designed, room) * ratio) / canvas.width);
    const width = perPixel >= 1 ? (perPixel * canvas.width) / ratio : Math.max(room, 1);
    const height = (width * canvas.height) / canvas.width;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    return height;
  }

  // A preview with its rulers, in the room its container leaves; a low one keeps only the
  // row labels that stay readable.
  function fitPreview(canvas) {
    const rulers = canvas.parentElement;
    const beside = rulers.querySelector(".ruler-left").offsetWidth +
      parseFloat(getComputedStyle(rulers).paddingRight);
    const frame = canvas.offsetWidth - canvas.clientWidth;
    const room = contentWidth(rulers.closest("main, form")) - beside - frame;
    rulers.classList.toggle("low", fitCanvas(canvas, canvas.width, room) < 50);
  }

  function layout() {
    fitPreview(ui.preview);
    // The screen twice enlarged, in its case.
    const frame = ui.screen.offsetWidth - ui.screen.clientWidth;
    fitCanvas(ui.screen, 2 * ui.screen.width, contentWidth(ui.main) - frame);
    if (ui.importDialog.open) {
      fitPreview(ui.importPreview);
    }
  }

  // --- Status ----------------------------------------------------------------------------

  function showMessage(msg, warning) {
    ui.message.textContent = msg;
    ui.message.classList.toggle("warning", !!warning);
    ui.message.hidden = msg === "";
  }

  function setStatus(line, failed) {
    ui.report.textContent = line;
    ui.report.classList.toggle("failed", !!failed);
  }

  function setBusy(line) {
    document.body.classList.add("busy");
    setStatus(line);
  }

  function endBusy() {
    document.body.classList.remove("busy");
  }

  // Lets the browser show the busy state before the core works without pausing.
  function nextPaint() {
    return new Promise((resolve) => {
      if (document.hidden) {
        setTimeout(resolve, 0);
      } else {
        requestAnimationFrame(() => setTimeout(resolve, 0));
      }
    });
  }

  // A failed load: its message in the status line too, never the report of the load before.
  function cannotRead(name, reason) {
    const msg = `Die Datei „${name}“ kann nicht gelesen werden:\n${reason}`;
    showMessage(msg);
    setStatus(msg.replace(/\n/g, " "), true);
  }

  // One load's text below whatever the user has in the text area, starting a line as the
  // window's text does. Like the window's, the text area keeps no line feed after its last
  // line.
  function appendLoad() {
    lastLines = text(Module._tw_lines());
    const added = text(Module._tw_load_text()).replace(/\n$/, "");
    const old = ui.text.value;
    ui.text.value = old === "" || old.endsWith("\n") ? old + added : old + "\n" + added;
    ui.text.scrollTop = ui.text.scrollHeight;
    const report = text(Module._tw_report()).trim().replace(/\n/g, " ");
    const count = `${lineCount(Module._tw_line_count())} angefügt`;
    setStatus(`${lastName}: ${report === "" ? count : `${report} – ${count}`}`);
    const warnings = text(Module._tw_message());
    showMessage(warnings === "" ? "" : `Grafik „${lastName}“:\n${warnings.trim()}`, true);
    drawPreview();
  }

  // Counts finished loads (done, failed or cancelled), so that a test knows when to look.
  function settled() {
    document.body.dataset.settled = String(Number(document.body.dataset.settled || 0) + 1);
  }

  // The form the lines are written in, as the core's binding takes it: 1 all 240 columns,
  // 2 the program, 4 hexadecimal strings.
  function outputForm() {
    return (ui.full.checked ? 1 : 0) | (ui.program.checked ? 2 : 0) | (ui.hex.checked ? 4 : 0);
  }

  // A switch changed after a load: the loaded picture again in the new form, as the window
  // does; before any load it only sets what the next load does.
  for (const box of [ui.full, ui.program, ui.hex]) {
    box.addEventListener("change", () => {
      if (Module._tw_reform(outputForm()) === LOADED) {
        appendLoad();
      }
    });
  }

  // The dialog's lists, from the core's table of choices in its order: the binding takes a
  // choice by its place there.
  function fillChoices(select, list) {
    for (let n = 0; n < Module._tw_choice_count(list); ++n) {
      const option = new Option(text(Module._tw_choice_label(list, n)), String(n));
      const tip = text(Module._tw_choice_tip(list, n));
      if (tip !== "") {
        option.title = tip;
      }
      select.add(option);
    }
  }

  // A label's words from the core, with its control's access key underlined.
  function setLabel(span, words, key) {
    const at = key ? words.toLowerCase().indexOf(key.toLowerCase()) : -1;
    if (at < 0) {
      span.textContent = words;
      return;
    }
    const letter = document.createElement("u");
    letter.textContent = words[at];
    span.replaceChildren(words.slice(0, at), letter, words.slice(at + 1));
  }

  // Access keys act only in the part of the page in front: the browser would also tick a box
  // behind a modal dialog, and a key of a closed dialog would take the page's own.
  function keysIn(front) {
    for (const element of document.querySelectorAll("[data-key]")) {
      element.accessKey = front.contains(element) ? element.dataset.key : "";
    }
  }

  function showDialog(dialog) {
    keysIn(dialog);
    dialog.showModal();
  }

  for (const dialog of document.querySelectorAll("dialog")) {
    dialog.addEventListener("close", () => keysIn(ui.main));
  }

  // --- The import dialog -----------------------------------------------------------------

  // The numbers and switches, each with the core's setting it shows (data-setting).
  const settings = [ui.threshold, ui.brightness, ui.contrast, ui.autoLevels, ui.invert];
  const lists = [{ select: ui.fit, list: FITS }, { select: ui.dither, list: DITHERS },
    { select: ui.tone, list: TONES }, { select: ui.rotation, list: ROTATIONS }];

  // The dialog's controls from the core's tables: words, tips, ranges and first values.
  function fillImportDialog() {
    for (const choice of lists) {
      fillChoices(choice.select, choice.list);
    }
    for (const control of settings) {
      const n = Number(control.dataset.setting);
      const label = control.closest("label").querySelector(".setting-label");
      setLabel(label, text(Module._tw_setting_label(n)), control.dataset.key);
      control.title = text(Module._tw_setting_tip(n));
      if (control.type === "range") {
        control.min = String(Module._tw_setting_min(n));
        control.max = String(Module._tw_setting_max(n));
      }
    }
    for (const box of ui.flips) {
      const n = Number(box.dataset.flip);
      const label = box.closest("label").querySelector(".setting-label");
      setLabel(label, text(Module._tw_choice_label(FLIPS, n)), box.dataset.key);
      box.title = text(Module._tw_choice_tip(FLIPS, n));
    }
    resetChoices();
  }

  // Every choice as a fresh import starts with it.
  function resetChoices() {
    for (const choice of lists) {
      choice.select.value = String(Module._tw_choice_initial(choice.list));
    }
    for (const control of settings) {
      const initial = Module._tw_setting_initial(Number(control.dataset.setting));
      if (control.type === "checkbox") {
        control.checked = initial !== 0;
      } else {
        control.value = String(initial);
      }
    }
    for (const box of ui.flips) {
      box.checked = false;
    }
  }

  // The flips as the binding takes them: bit n for the core's flip n.
  function flips() {
    return ui.flips.reduce((set, box) => set | (box.checked ? 1 << Number(box.dataset.flip) : 0), 0);
  }

  // What the scaling depends on: fit, rotation and flips.
  function turnChoices() {
    return [Number(ui.fit.value), Number(ui.rotation.value), flips()];
  }

  function importChoices() {
    return [Number(ui.fit.value), Number(ui.dither.value), Number(ui.threshold.value),
      ui.invert.checked ? 1 : 0, Number(ui.tone.value), Number(ui.brightness.value),
      Number(ui.contrast.value), ui.autoLevels.checked ? 1 : 0, Number(ui.rotation.value),
      flips()];
  }

  // The picture the browser decoded, kept while its dialog asks: the core gets its points in
  // strips of rows for each fit and turn the dialog shows, never all at once.
  let decoded = null;

  function feedStrips() {
    const width = decoded.width;
    const height = decoded.height;
    const rows = Math.max(1, Math.min(height, Math.floor(STRIP_BYTES / (4 * width))));
    const strip = new OffscreenCanvas(width, rows);
    const context = strip.getContext("2d", { willReadFrequently: true });
    Module._tw_strip_begin(...turnChoices());
    for (let y = 0; y < height; y += rows) {
      const count = Math.min(rows, height - y);
      context.clearRect(0, 0, width, rows);
      context.drawImage(decoded, 0, y, width, count, 0, 0, width, count);
      const points = context.getImageData(0, 0, width, count).data;
      const ptr = Module._tw_strip_input(count);
      HEAPU8.set(points, ptr);
      Module._tw_strip_rows(y, count);
    }
    Module._tw_strip_end();
  }

  // A call of the import that needs the picture scaled with the dialog's fit and turn: a
  // picture the browser decoded is fed to the core for them first, when it has not been yet.
  function scaledCall(call) {
    let answer = call();
    if (answer === POINTS && decoded) {
      feedStrips();
      answer = call();
    }
    return answer;
  }

  function dropDecoded() {
    if (decoded) {
      decoded.close();
      decoded = null;
    }
  }

  function importPreview() {
    for (const control of [ui.threshold, ui.brightness, ui.contrast]) {
      $(`${control.id}-value`).value = control.value;
    }
    // As in the window's dialog: with a fit the picture cannot be scaled at (a JPEG is decoded
    // at a size that depends on it) the dialog says why, shows nothing and offers no OK.
    const ok = scaledCall(() => Module._tw_import_preview(...importChoices())) === 0;
    draw(ui.importPreview, Module._tw_import_pixels());
    ui.importSource.textContent = text(ok ? Module._tw_import_report() : Module._tw_message());
    ui.importOk.disabled = !ok;
  }

  function askImport() {
    importPreview();
    ui.importDialog.returnValue = "";
    showDialog(ui.importDialog);
    fitPreview(ui.importPreview);
    ui.importDialog.scrollTop = 0;
    document.body.dataset.importOpen = "1";
  }

  ui.importDialog.addEventListener("close", () => {
    document.body.dataset.importOpen = "0";
    if (ui.importDialog.returnValue === "ok") {
      if (scaledCall(() => Module._tw_import_accept(...importChoices(), outputForm())) === LOADED) {
        appendLoad();
      } else {
        cannotRead(lastName, text(Module._tw_message()));
      }
    } else {
      Module._tw_import_cancel();
      setStatus(`${lastName}: nicht übernommen`);
    }
    dropDecoded();
    ui.load.focus();
    loadOver();
  });

  for (const control of [...lists.map((choice) => choice.select), ...settings, ...ui.flips]) {
    control.addEventListener("input", importPreview);
  }
  ui.importReset.addEventListener("click", () => {
    resetChoices();
    importPreview();
  });

  // --- Reading a picture -----------------------------------------------------------------

  // A picture's size from its header, before anything decodes it; null where the header does
  // not say (the browser or the core then finds out itself).
  function headerSize(b) {
    const at = (offset, s) => [...s].every((c, i) => b[offset + i] === c.charCodeAt(0));
    const le16 = (o) => b[o] | (b[o + 1] << 8);
    const be16 = (o) => (b[o] << 8) | b[o + 1];
    const le24 = (o) => le16(o) | (b[o + 2] << 16);
    const le32 = (o) => (le24(o) | (b[o + 3] << 24)) >>> 0;
    const be32 = (o) => ((be16(o) << 16) | be16(o + 2)) >>> 0;
    const size = (width, height) => (width > 0 && height > 0 ? { width, height } : null);
    if (b.length >= 24 && at(0, "\x89PNG\r\n\x1a\n") && at(12, "IHDR")) {
      return size(be32(16), be32(20));
    }
    if (b.length >= 10 && (at(0, "GIF87a") || at(0, "GIF89a"))) {
      // The logical screen, as the core's reader takes it.
      return size(le16(6), le16(8));
    }
    if (b.length >= 4 && b[0] === 0xff && b[1] === 0xd8) {
      // The markers up to the first frame header.
      let o = 2;
      while (o + 9 <= b.length && b[o] === 0xff) {
        const marker = b[o + 1];
        if (marker === 0xff) {
          o += 1; // fill byte
        } else if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
          o += 2; // no length of its own
        } else if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
          return size(be16(o + 7), be16(o + 5));
        } else if (marker === 0xd9 || marker === 0xda) {
          return null;
        } else {
          o += 2 + be16(o + 2);
        }
      }
      return null;
    }
    if (b.length >= 30 && at(0, "RIFF") && at(8, "WEBP")) {
      if (at(12, "VP8X")) {
        return size(le24(24) + 1, le24(27) + 1);
      }
      if (at(12, "VP8L") && b[20] === 0x2f) {
        const bits = le32(21);
        return size((bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1);
      }
      if (at(12, "VP8 ")) {
        return size(le16(26) & 0x3fff, le16(28) & 0x3fff);
      }
      return null;
    }
    if (b.length >= 26 && at(0, "BM")) {
      if (le32(14) === 12) {
        return size(le16(18), le16(20));
      }
      // A negative height stands for rows from the top.
      return size(Math.abs(le32(18) | 0), Math.abs(le32(22) | 0));
    }
    return null;
  }

  // The size the browser is to decode a picture at, keeping its aspect, or null for its own.
  function reducedSize({ width, height }) {
    const scale = Math.max(REDUCED_WIDTH / width, REDUCED_HEIGHT / height);
    if (width * height <= FULL_DECODE_POINTS || scale >= 1) {
      return null;
    }
    return { width: Math.ceil(width * scale), height: Math.ceil(height * scale) };
  }

  // Pictures that the core does not decode itself: the browser decodes them, without colour
  // conversion, and the core takes their points from the grey-value step on, strip by strip.
  async function decodeInBrowser(file, name, size) {
    const options = { colorSpaceConversion: "none", premultiplyAlpha: "none" };
    // The size as the browser shows the picture: upright, as its EXIF orientation says.
    const seen = size && Module._tw_browser_turns() ?
      { width: size.height, height: size.width } : size;
    const reduced = seen && reducedSize(seen);
    if (reduced) {
      // Left premultiplied, as the browser decodes it: taking that back for the whole picture
      // would hold up the page for seconds, and the canvas premultiplies the points anyway.
      delete options.premultiplyAlpha;
      // The width alone: the browser keeps the aspect of the picture as it shows it.
      options.resizeWidth = reduced.width;
      options.resizeQuality = "high";
      setBusy(`„${name}“ (${seen.width} × ${seen.height} Punkte) wird verkleinert auf ` +
        `${reduced.width} × ${reduced.height} gelesen …`);
    }
    const bitmap = await createImageBitmap(file, options);
    // Its own size, which places it on the screen and which the report line names.
    const own = reduced ? seen : bitmap;
    const kind = Module._tw_open_rgba(own.width, own.height, bitmap.width, bitmap.height);
    if (kind === IMPORT) {
      decoded = bitmap;
    } else {
      bitmap.close();
    }
    return kind;
  }

  // One file, from its choice to its lines or to the import dialog; true while the dialog
  // asks, false when the load is over.
  async function loadOne(file) {
    const name = file.name || "Datei";
    setBusy(`„${name}“ wird gelesen …`);
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(0, Module._tw_max_bytes()).arrayBuffer());
    } catch (e) {
      cannotRead(name, e.message || String(e));
      return false;
    }
    const size = headerSize(bytes);
    if (size) {
      setBusy(`„${name}“ (${size.width} × ${size.height} Punkte) wird gelesen …`);
    }
    await nextPaint();
    HEAPU8.set(bytes, Module._tw_input(bytes.length));
    let kind = Module._tw_open(outputForm(), ...turnChoices());
    if (kind === BROWSER && size && Module._tw_size_refused(size.width, size.height)) {
      // Refused by its header alone, before the browser decodes a single point, in the
      // core's words.
      kind = FAILED;
    } else if (kind === BROWSER) {
      const format = text(Module._tw_format());
      try {
        kind = await decodeInBrowser(file, name, size);
      } catch (e) {
        cannotRead(name, `${format}-Bild lässt sich nicht entschlüsseln (${e.message || e})`);
        return false;
      }
    }
    if (kind === FAILED) {
      cannotRead(name, text(Module._tw_message()));
      return false;
    }
    lastName = name;
    if (kind === IMPORT) {
      showMessage("");
      setStatus(`${name}: Bild anpassen …`);
      askImport();
      endBusy();
      return true;
    }
    appendLoad();
    return false;
  }

  // Files wait here in the order they were dropped or chosen; each starts when the load before
  // it is over, its import dialog closed included. Each entry's promise is kept when its load
  // is over or its dialog asks.
  const queue = [];
  let loading = false;

  function enqueue(file) {
    return new Promise((resolve) => {
      queue.push({ file, resolve });
      startNext();
    });
  }

  async function startNext() {
    if (loading || queue.length === 0) {
      return;
    }
    loading = true;
    const { file, resolve } = queue.shift();
    let asking = false;
    try {
      asking = await loadOne(file);
    } catch (e) {
      cannotRead(file.name || "Datei", e.message || String(e));
    } finally {
      resolve();
      if (!asking) {
        loadOver();
      }
    }
  }

  function loadOver() {
    loading = false;
    endBusy();
    settled();
    startNext();
  }

  // --- Copy and save ---------------------------------------------------------------------

  // "Kopieren" and "Speichern" take the marked text, or with nothing marked the last load's
  // lines.
  function chosenText() {
    const { selectionStart: from, selectionEnd: to, value } = ui.text;
    return from !== to ? value.slice(from, to) : lastLines;
  }

  // The older way, for a browser that refuses the clipboard's own call (a page from the disk
  // may not be given it). A short-lived text area keeps the user's own marking where it is.
  function copyByCommand(content) {
    const scratch = document.createElement("textarea");
    scratch.value = content;
    scratch.setAttribute("readonly", "");
    scratch.style.position = "fixed";
    scratch.style.opacity = "0";
    document.body.appendChild(scratch);
    const active = document.activeElement;
    const { selectionStart, selectionEnd } = ui.text;
    scratch.select();
    try {
      return document.execCommand("copy");
    } catch (e) {
      return false;
    } finally {
      scratch.remove();
      ui.text.setSelectionRange(selectionStart, selectionEnd);
      if (active && active.focus) {
        active.focus();
      }
    }
  }

  // Whether the text reached the clipboard, by either way.
  async function copyText(content) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      try {
        await navigator.clipboard.writeText(content);
        return true;
      } catch (e) {
        // refused: the older way may still be allowed
      }
    }
    return copyByCommand(content);
  }

  ui.copy.addEventListener("click", async () => {
    const content = chosenText();
    if (content === "") {
      showMessage("Nichts zu kopieren: bitte Zeilen markieren oder zuerst eine Grafik laden.", true);
      return;
    }
    if (await copyText(content)) {
      setStatus(`${lineCount(content.split("\n").filter((l) => l !== "").length)} kopiert`);
    } else {
      showMessage("Der Text kann nicht in die Zwischenablage kopiert werden: der Browser erlaubt " +
        "es dieser Seite nicht. Bitte die Zeilen markieren und mit Strg+C kopieren.");
    }
  });

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  const baseName = () => lastName.replace(/\.[^.]*$/, "");

  ui.save.addEventListener("click", () => {
    let content = chosenText();
    if (content === "") {
      showMessage("Nichts zu speichern: bitte Zeilen markieren oder zuerst eine Grafik laden.", true);
      return;
    }
    if (!content.endsWith("\n")) {
      content += "\n";
    }
    if (ui.eol.value === "crlf") {
      content = content.replace(/\n/g, "\r\n");
    }
    download(new Blob([content], { type: "text/plain" }), `${baseName()}.bas`);
  });

  // The one-bit picture of the last load as a PCX file, written by the core; the button shows
  // once the module hands it out.
  ui.savePcx.addEventListener("click", () => {
    if (lastLines === "") {
      showMessage("Nichts zu speichern: bitte zuerst eine Grafik laden.", true);
      return;
    }
    const ptr = Module._tw_pcx();
    const bytes = HEAPU8.slice(ptr, ptr + Module._tw_pcx_size());
    download(new Blob([bytes], { type: "image/x-pcx" }), `${baseName()}.pcx`);
  });

  // --- Sending to the PC-E500 ------------------------------------------------------------

  // Through the browser's Web Serial, paced as the core's sender paces the system's ports: the
  // binding gives the port's options and the pacing for the chosen settings.
  const XON = 0x11;
  const XOFF = 0x13;
  const END_OF_FILE = 0x1a;
  // How often a wait looks at "Abbrechen" and at the machine's XON.
  const WAIT_SLICE = 20;

  const NO_SERIAL = "Senden ist hier nicht möglich: dieser Browser gibt der Seite keinen Zugang " +
    "zu seriellen Schnittstellen (Web Serial). Manche Browser kennen ihn nicht, andere geben " +
    "ihn nur Seiten über https:// (oder von localhost), nicht Seiten von der Festplatte. Sonst " +
    "die Zeilen mit »Speichern« sichern und mit tamrilo-convert --send=GERÄT senden.";

  let port = null; // the port chosen in the browser's list, for the rest of the visit
  let sendLines = []; // the lines the dialog sends
  let transfer = null; // { cancelled } while the dialog sends

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(ms, 0)));
  const hex4 = (n) => n.toString(16).padStart(4, "0");

  function sendSettings() {
    return ui.sendSettings.map((select) => Number(select.value));
  }

  // The settings taken by the binding, and the two lines to type on the machine for them.
  function chooseSettings() {
    const plan = JSON.parse(text(Module._tw_send_choose(...sendSettings())));
    ui.sendMachine.textContent =
      `${text(Module._tw_send_open_line())}\n${text(Module._tw_send_load_line())}`;
    return plan;
  }

  function showProgress(sent) {
    ui.sendProgress.max = sendLines.length;
    ui.sendProgress.value = sent;
    ui.sendCount.textContent = `${sent} von ${lineCount(sendLines.length)}`;
  }

  function setSending(on) {
    for (const control of [ui.sendChoose, ui.sendStart, ...ui.sendSettings]) {
      control.disabled = on;
    }
    ui.sendClose.textContent = on ? "Abbrechen" : "Schließen";
  }

  function showPort() {
    const info = port.getInfo ? port.getInfo() : {};
    ui.sendPort.textContent = info.usbVendorId === undefined ? "gewählt" :
      `USB-Gerät ${hex4(info.usbVendorId)}:${hex4(info.usbProductId)}`;
  }

  // The browser's own list of ports; false when the user chose none.
  async function choosePort() {
    try {
      port = await navigator.serial.requestPort();
    } catch (e) {
      ui.sendStatus.textContent = e.name === "NotFoundError" ? "Keine Schnittstelle gewählt." :
        `Die Schnittstelle kann nicht gewählt werden: ${e.message || e}`;
      return false;
    }
    showPort();
    return true;
  }

  // Thrown to end a transfer early: cancelled, or failed with its message.
  class Stop {
    constructor(message) {
      this.message = message;
    }
  }

  // Sends the lines, each with CR LF, then the end byte 0x1A. A line counts as sent once the
  // browser has taken its last piece. With XON/XOFF it writes two bytes at a time and looks at
  // the machine's flow bytes before each piece; without, it pauses after each line end. The
  // answer: { sent, message } with message empty when everything went out, null when cancelled.
  async function transmit(plan, lines, run) {
    const total = lines.length;
    let index = 0; // the line on its way; total for the end byte
    let sent = 0;
    const where = () => (index < total ? `bei Zeile ${index + 1} von ${total}` :
      "beim Endezeichen 0x1A");
    try {
      await port.open(plan.open);
    } catch (e) {
      return {
        sent,
        message: "Die Schnittstelle kann nicht geöffnet werden: sie ist von einem anderen " +
          "Programm belegt, nicht mehr angeschlossen, oder das System erlaubt es nicht " +
          `(unter Linux: Mitglied der Gruppe »dialout« werden). (${e.message || e})`,
      };
    }
    const writer = port.writable.getWriter();
    // The machine's XOFF and XON, read as they come while the lines go out.
    const flow = { held: false, since: 0, failure: null };
    const reader = plan.xon ? port.readable.getReader() : null;
    const reading = reader && (async () => {
      try {
        for (;;) {
          const chunk = await reader.read();
          if (chunk.done) {
            break;
          }
          for (const byte of chunk.value) {
            if (byte === XOFF && !flow.held) {
              flow.held = true;
              flow.since = performance.now();
            } else if (byte === XON) {
              flow.held = false;
            }
          }
        }
      } catch (e) {
        flow.failure = e;
      }
    })();

    async function whileHeld() {
      while (flow.held) {
        if (run.cancelled) {
          throw new Stop(null);
        }
        if (performance.now() - flow.since >= plan.xoffLimitMs) {
          throw new Stop("Der PC-E500 hat die Übertragung mit XOFF angehalten und seit " +
            `${plan.xoffLimitMs / 1000} s nicht fortgesetzt (${where()})`);
        }
        await sleep(WAIT_SLICE);
      }
    }

    async function write(bytes) {
      for (let at = 0; at < bytes.length; at += plan.piece) {
        if (run.cancelled) {
          throw new Stop(null);
        }
        if (flow.failure) {
          throw new Stop(`Lesen von der Schnittstelle fehlgeschlagen (${where()}): ` +
            `${flow.failure.message || flow.failure}`);
        }
        await whileHeld();
        const piece = bytes.subarray(at, at + plan.piece);
        const start = performance.now();
        try {
          await writer.write(piece);
        } catch (e) {
          throw new Stop(`Schreiben auf die Schnittstelle fehlgeschlagen (${where()}): ` +
            `${e.message || e}`);
        }
        // At least as long as its bits take on the line: the browser may report a piece
        // written when the system has taken it, long before it has left the port.
        await sleep(start + piece.length * plan.byteMs - performance.now());
      }
    }

    let message = "";
    try {
      const encoder = new TextEncoder();
      for (index = 0; index < total; ++index) {
        await write(encoder.encode(`${lines[index]}\r\n`));
        sent = index + 1;
        showProgress(sent);
        if (plan.pauseMs > 0) {
          // Time for the machine to store the line.
          await sleep(plan.pauseMs);
        }
      }
      await write(Uint8Array.of(END_OF_FILE));
    } catch (e) {
      if (!(e instanceof Stop)) {
        throw e;
      }
      message = e.message;
    } finally {
      if (message === "") {
        await writer.close().catch(() => {});
      } else {
        // What the browser still holds never leaves.
        await writer.abort().catch(() => {});
      }
      writer.releaseLock();
      if (reader) {
        await reader.cancel().catch(() => {});
        await reading;
        reader.releaseLock();
      }
      await port.close().catch(() => {});
    }
    return { sent, message };
  }

  ui.send.addEventListener("click", () => {
    if (!navigator.serial) {
      showMessage(NO_SERIAL, true);
      return;
    }
    // As the window takes them: the marked lines or the last load's, without empty ones.
    sendLines = chosenText().split("\n").map((line) => line.replace(/\r/g, ""))
      .filter((line) => line.trim() !== "");
    if (sendLines.length === 0) {
      showMessage("Es gibt noch nichts zu senden: erst eine Grafik laden oder Zeilen markieren.",
        true);
      return;
    }
    chooseSettings();
    showProgress(0);
    ui.sendStatus.textContent = "";
    showDialog(ui.sendDialog);
  });

  for (const select of ui.sendSettings) {
    select.addEventListener("input", chooseSettings);
  }

  ui.sendChoose.addEventListener("click", choosePort);

  ui.sendStart.addEventListener("click", async () => {
    if (transfer || (!port && !(await choosePort()))) {
      return;
    }
    const plan = chooseSettings();
    transfer = { cancelled: false };
    setSending(true);
    showProgress(0);
    ui.sendStatus.textContent = `Wird gesendet (${text(Module._tw_send_describe())}) …`;
    let result;
    try {
      result = await transmit(plan, sendLines, transfer);
    } catch (e) {
      result = { sent: 0, message: `Senden fehlgeschlagen: ${e.message || e}` };
    } finally {
      setSending(false);
    }
    const total = sendLines.length;
    const said = result.message === "" ? `${lineCount(total)} gesendet.` :
      result.message === null ?
        `Abgebrochen nach ${result.sent} von ${total} Zeilen; auf dem PC-E500 BREAK drücken.` :
        result.message;
    transfer = null;
    showProgress(result.sent);
    ui.sendStatus.textContent = said;
    setStatus(said, result.message !== "" && result.message !== null);
  });

  // While sending, "Abbrechen" and Esc stop the transfer; the dialog stays to say so.
  ui.sendClose.addEventListener("click", () => {
    if (transfer) {
      transfer.cancelled = true;
    } else {
      ui.sendDialog.close();
    }
  });
  ui.sendDialog.addEventListener("cancel", (event) => {
    if (transfer) {
      event.preventDefault();
      transfer.cancelled = true;
    }
  });

  // --- Choosing and dropping files -------------------------------------------------------

  ui.load.addEventListener("click", () => ui.file.click());
  ui.file.addEventListener("change", () => {
    const files = [...ui.file.files];
    // Emptied at once, so that choosing the same file again loads it again.
    ui.file.value = "";
    files.forEach(enqueue);
  });

  ui.info.addEventListener("click", () => {
    ui.infoText.textContent = text(Module._tw_info());
    showDialog(ui.infoDialog);
  });

  // Files dropped anywhere on the page, highlighted while they are dragged over it. Every
  // element entered and left sends its own pair of events; the count tells when the drag has
  // left the page.
  let dragDepth = 0;
  const carriesFiles = (event) =>
    !!event.dataTransfer && [...event.dataTransfer.types].includes("Files");
  function dragOver(on) {
    document.body.classList.toggle("dragging", on);
  }
  document.addEventListener("dragenter", (event) => {
    if (carriesFiles(event)) {
      dragDepth += 1;
      dragOver(true);
    }
  });
  document.addEventListener("dragleave", (event) => {
    if (carriesFiles(event)) {
      dragDepth = Math.max(dragDepth - 1, 0);
      dragOver(dragDepth > 0);
    }
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    dragDepth = 0;
    dragOver(false);
    [...event.dataTransfer.files].forEach(enqueue);
  });

  // The dialog's preview gets the page preview's rulers, written once in the page.
  for (const ruler of ui.preview.parentElement.querySelectorAll(".ruler-top, .ruler-left")) {
    ui.importPreview.before(ruler.cloneNode(true));
  }

  function ready() {
    Module._tw_start();
    for (const element of document.querySelectorAll("[accesskey]")) {
      element.dataset.key = element.accessKey;
    }
    keysIn(ui.main);
    fillImportDialog();
    drawPreview();
    ui.savePcx.hidden = !(Module._tw_pcx && Module._tw_pcx_size);
    for (let list = 0; list < ui.sendSettings.length; ++list) {
      const select = ui.sendSettings[list];
      for (let n = 0; n < Module._tw_send_choice_count(list); ++n) {
        select.add(new Option(text(Module._tw_send_choice_label(list, n)), String(n)));
      }
      select.value = String(Module._tw_send_choice_initial(list));
    }
    if (!navigator.serial) {
      ui.send.title = NO_SERIAL;
    }
    layout();
    // Only a change of width moves anything: the canvases set the height themselves.
    let width = 0;
    new ResizeObserver(() => {
      if (ui.main.clientWidth !== width) {
        width = ui.main.clientWidth;
        layout();
      }
    }).observe(ui.main);
    // A zoom or another screen changes the device pixels per CSS pixel.
    window.addEventListener("resize", layout);
    document.body.dataset.readyAt = String(performance.now());
    document.body.dataset.ready = "1";
  }

  // The module compiles asynchronously; the page may already be waiting for it.
  if (runtimeInitialized) {
    ready();
  } else {
    Module.onRuntimeInitialized = ready;
  }

  // For the tests and the benchmark: a load from bytes, as a dropped file would be; kept when
  // the load is over or its import dialog asks.
  window.tamriloLoad = (name, bytes) => enqueue(new File([bytes], name));
})();
