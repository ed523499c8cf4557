// The page around the core: it moves the file's bytes (or the points the browser decoded) into
// the WebAssembly module and shows the text and pixels that come back. Every result is
// computed by the core.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const ui = {
    load: $("load"),
    file: $("file"),
    full: $("full"),
    info: $("info"),
    message: $("message"),
    preview: $("preview"),
    screen: $("screen"),
    report: $("report"),
    text: $("text"),
    copy: $("copy"),
    save: $("save"),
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

  let lastLines = ""; // the BASIC lines of the last load, each ended by a line feed
  let lastName = "tamrilo";
  let busy = false;

  const text = (ptr) => UTF8ToString(ptr);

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

  function showMessage(msg, warning) {
    ui.message.textContent = msg;
    ui.message.classList.toggle("warning", !!warning);
    ui.message.hidden = msg === "";
  }

  function cannotRead(name, reason) {
    showMessage(`Die Datei „${name}“ kann nicht gelesen werden:\n${reason}`);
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
    const count = `${Module._tw_line_count()} Zeilen angefügt`;
    ui.report.textContent = `${lastName}: ${report === "" ? count : `${report} – ${count}`}`;
    const warnings = text(Module._tw_message());
    showMessage(warnings === "" ? "" : `Grafik „${lastName}“:\n${warnings.trim()}`, true);
    drawPreview();
  }

  // Counts finished loads (done, failed or cancelled), so that a test knows when to look.
  function settled() {
    document.body.dataset.settled = String(Number(document.body.dataset.settled || 0) + 1);
  }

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
    document.body.dataset.importOpen = "1";
  }

  ui.importDialog.addEventListener("close", () => {
    document.body.dataset.importOpen = "0";
    if (ui.importDialog.returnValue === "ok") {
      if (Module._tw_import_accept(...importChoices(), ui.full.checked ? 1 : 0) === LOADED) {
        appendLoad();
      } else {
        cannotRead(lastName, text(Module._tw_message()));
      }
    } else {
      Module._tw_import_cancel();
      ui.report.textContent = `${lastName}: nicht übernommen`;
    }
    busy = false;
    ui.load.focus();
    settled();
  });

  for (const control of [ui.fit, ui.dither, ui.threshold, ui.invert]) {
    control.addEventListener("input", importPreview);
  }

  // Pictures that the core does not decode itself: the browser decodes them, without colour
  // conversion, and the core takes their points from the grey-value step on.
  async function decodeInBrowser(file) {
    const bitmap = await createImageBitmap(file, {
      colorSpaceConversion: "none",
      premultiplyAlpha: "none",
    });
    try {
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d", { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      // Asked before the points are read: the core refuses a picture beyond its limits, and
      // one the module's memory cannot hold, without copying anything.
      const ptr = Module._tw_rgba_input(bitmap.width, bitmap.height);
      if (ptr === 0) {
        return FAILED;
      }
      HEAPU8.set(context.getImageData(0, 0, bitmap.width, bitmap.height).data, ptr);
      return Module._tw_open_rgba(bitmap.width, bitmap.height, Number(ui.fit.value));
    } finally {
      bitmap.close();
    }
  }

  async function loadFile(file) {
    if (busy || !file) {
      return;
    }
    busy = true;
    let keepBusy = false;
    const name = file.name || "Datei";
    try {
      let bytes;
      try {
        bytes = new Uint8Array(await file.slice(0, Module._tw_max_bytes()).arrayBuffer());
      } catch (e) {
        cannotRead(name, e.message || String(e));
        return;
      }
      HEAPU8.set(bytes, Module._tw_input(bytes.length));
      let kind = Module._tw_open(ui.full.checked ? 1 : 0, Number(ui.fit.value));
      if (kind === BROWSER) {
        const format = text(Module._tw_format());
        try {
          kind = await decodeInBrowser(file);
        } catch (e) {
          cannotRead(name, `${format}-Bild lässt sich nicht entschlüsseln (${e.message || e})`);
          return;
        }
      }
      if (kind === FAILED) {
        cannotRead(name, text(Module._tw_message()));
        return;
      }
      lastName = name;
      if (kind === IMPORT) {
        showMessage("");
        keepBusy = true;
        askImport();
        return;
      }
      appendLoad();
    } finally {
      busy = keepBusy;
      ui.file.value = "";
      if (!keepBusy) {
        settled();
      }
    }
  }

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
      ui.report.textContent = `${content.split("\n").filter((l) => l !== "").length} Zeilen kopiert`;
    } else {
      showMessage("Der Text kann nicht in die Zwischenablage kopiert werden: der Browser erlaubt " +
        "es dieser Seite nicht. Bitte die Zeilen markieren und mit Strg+C kopieren.");
    }
  });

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
    const url = URL.createObjectURL(new Blob([content], { type: "text/plain" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = lastName.replace(/\.[^.]*$/, "") + ".bas";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  });

  ui.load.addEventListener("click", () => ui.file.click());
  ui.file.addEventListener("change", () => loadFile(ui.file.files[0]));

  ui.info.addEventListener("click", () => {
    ui.infoText.textContent = text(Module._tw_info());
    ui.infoDialog.showModal();
  });

  // A file dropped anywhere on the page.
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    const files = event.dataTransfer.files;
    if (files.length > 0) {
      loadFile(files[0]);
    }
  });

  function ready() {
    Module._tw_start();
    drawPreview();
    document.body.dataset.readyAt = String(performance.now());
    document.body.dataset.ready = "1";
  }

  // The module compiles asynchronously; the page may already be waiting for it.
  if (runtimeInitialized) {
    ready();
  } else {
    Module.onRuntimeInitialized = ready;
  }

  // For the tests and the benchmark: a load from bytes, as a dropped file would be.
  window.tamriloLoad = (name, bytes) => loadFile(new File([bytes], name));
})();
