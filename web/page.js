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
    fit: $("fit"),
    dither: $("dither"),
    threshold: $("threshold"),
    thresholdValue: $("threshold-value"),
    invert: $("invert"),
    infoDialog: $("info-dialog"),
    infoText: $("info-text"),
  };

  // What tw_open and tw_open_rgba answer.
  const LOADED = 0;
  const IMPORT = 1;
  const BROWSER = 2;
  const FAILED = 3;

  // Above this many points the browser decodes a picture at a reduced size: 4096 × 4096 is
  // the largest canvas that every current browser holds (phones' Safari allows no more), and
  // its copy in the module is already 64 MiB.
  const FULL_DECODE_POINTS = 4096 * 4096;
  // The reduced size is no smaller than eight times the screen in each direction, so that the
  // core's scaler still averages many points into each dot.
  const REDUCED_WIDTH = 8 * 240;
  const REDUCED_HEIGHT = 8 * 32;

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
      const option = new Option(text(Module._tw_choice_label(list, n)), String(n), n === 0, n === 0);
      const tip = text(Module._tw_choice_tip(list, n));
      if (tip !== "") {
        option.title = tip;
      }
      select.add(option);
    }
  }

  // --- The import dialog -----------------------------------------------------------------

  function importChoices() {
    return [Number(ui.fit.value), Number(ui.dither.value), Number(ui.threshold.value),
      ui.invert.checked ? 1 : 0];
  }

  function importPreview() {
    ui.thresholdValue.value = ui.threshold.value;
    // As in the window's dialog: with a fit the picture cannot be scaled at (a JPEG is decoded
    // at a size that depends on it) the dialog says why, shows nothing and offers no OK.
    const ok = Module._tw_import_preview(...importChoices()) === 0;
    draw(ui.importPreview, Module._tw_import_pixels());
    ui.importSource.textContent = text(ok ? Module._tw_import_report() : Module._tw_message());
    ui.importOk.disabled = !ok;
  }

  function askImport() {
    importPreview();
    ui.importDialog.returnValue = "";
    ui.importDialog.showModal();
    fitPreview(ui.importPreview);
    ui.importDialog.scrollTop = 0;
    document.body.dataset.importOpen = "1";
  }

  ui.importDialog.addEventListener("close", () => {
    document.body.dataset.importOpen = "0";
    if (ui.importDialog.returnValue === "ok") {
      if (Module._tw_import_accept(...importChoices(), outputForm()) === LOADED) {
        appendLoad();
      } else {
        cannotRead(lastName, text(Module._tw_message()));
      }
    } else {
      Module._tw_import_cancel();
      setStatus(`${lastName}: nicht übernommen`);
    }
    ui.load.focus();
    loadOver();
  });

  for (const control of [ui.fit, ui.dither, ui.threshold, ui.invert]) {
    control.addEventListener("input", importPreview);
  }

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
  // conversion, and the core takes their points from the grey-value step on.
  async function decodeInBrowser(file, name, size) {
    const options = { colorSpaceConversion: "none", premultiplyAlpha: "none" };
    const reduced = size && reducedSize(size);
    if (reduced) {
      // Left premultiplied, as the browser decodes it: taking that back for the whole picture
      // would hold up the page for seconds, and the canvas premultiplies the points anyway.
      delete options.premultiplyAlpha;
      options.resizeWidth = reduced.width;
      options.resizeHeight = reduced.height;
      options.resizeQuality = "high";
      setBusy(`„${name}“ (${size.width} × ${size.height} Punkte) wird verkleinert auf ` +
        `${reduced.width} × ${reduced.height} gelesen …`);
    }
    const bitmap = await createImageBitmap(file, options);
    try {
      // Asked before the points are read: the core refuses a picture beyond its limits, and
      // one the module's memory cannot hold, without copying anything.
      const ptr = Module._tw_rgba_input(bitmap.width, bitmap.height);
      if (ptr === 0) {
        return FAILED;
      }
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d", { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      HEAPU8.set(context.getImageData(0, 0, bitmap.width, bitmap.height).data, ptr);
      return Module._tw_open_rgba(bitmap.width, bitmap.height, Number(ui.fit.value));
    } finally {
      bitmap.close();
    }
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
    let kind = Module._tw_open(outputForm(), Number(ui.fit.value));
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
      endBusy();
      setStatus(`${name}: Bild anpassen …`);
      askImport();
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
    ui.infoDialog.showModal();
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

  function ready() {
    Module._tw_start();
    fillChoices(ui.fit, 0);
    fillChoices(ui.dither, 1);
    drawPreview();
    ui.savePcx.hidden = !(Module._tw_pcx && Module._tw_pcx_size);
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
