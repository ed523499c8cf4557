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

  function put(bytes) {
    const ptr = Module._tw_input(bytes.length);
    HEAPU8.set(bytes, ptr);
  }

  function draw(canvas, ptr, width, height) {
    const image = new ImageData(
      new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4).slice(), width, height);
    canvas.getContext("2d").putImageData(image, 0, 0);
  }

  function drawPreview() {
    draw(ui.preview, Module._tw_preview(), 721, 97);
    if (Module._tw_screen) {
      draw(ui.screen, Module._tw_screen(), 240, 32);
    }
  }

  function showMessage(msg, warning) {
    ui.message.textContent = msg;
    ui.message.classList.toggle("warning", !!warning);
    ui.message.hidden = msg === "";
  }

  function cannotRead(name, reason) {
    showMessage(`Die Datei „${name}“ kann nicht gelesen werden:\n${reason}`);
  }

  // One load's report line and lines below whatever the user has in the text area.
  function appendLoad() {
    const report = text(Module._tw_report());
    lastLines = text(Module._tw_lines());
    const added = report + "\n" + lastLines.replace(/\n$/, "");
    const old = ui.text.value;
    ui.text.value = old === "" ? added : old.replace(/\n$/, "") + "\n" + added;
    ui.text.scrollTop = ui.text.scrollHeight;
    const count = lastLines.split("\n").length - 1;
    ui.report.textContent = `${lastName}: ${report.replace(/\n/g, " ")} – ${count} Zeilen angefügt`;
    const warnings = text(Module._tw_message());
    showMessage(warnings === "" ? "" : `Grafik „${lastName}“:\n${warnings.trim()}`, true);
    drawPreview();
    document.body.dataset.loads = String(Number(document.body.dataset.loads || 0) + 1);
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
    if (Module._tw_import_preview(...importChoices()) !== 0) {
      return;
    }
    draw(ui.importPreview, Module._tw_import_pixels(), 721, 97);
    ui.importSource.textContent = text(Module._tw_import_report());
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
      Module._tw_import_accept(...importChoices(), ui.full.checked ? 1 : 0);
      appendLoad();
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
  async function decodeInBrowser(file, format) {
    const bitmap = await createImageBitmap(file, {
      colorSpaceConversion: "none",
      premultiplyAlpha: "none",
    });
    try {
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d", { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      put(rgba);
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
        const limit = Module._tw_max_bytes ? Module._tw_max_bytes() : 2048;
        bytes = new Uint8Array(await file.slice(0, limit).arrayBuffer());
      } catch (e) {
        cannotRead(name, e.message || String(e));
        return;
      }
      put(bytes);
      let kind = Module._tw_open(ui.full.checked ? 1 : 0, Number(ui.fit.value));
      if (kind === BROWSER) {
        const format = text(Module._tw_format());
        bytes = null;
        try {
          kind = await decodeInBrowser(file, format);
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

  function copyText(content) {
    // A short-lived text area keeps the user's own marking where it is.
    const scratch = document.createElement("textarea");
    scratch.value = content;
    scratch.setAttribute("readonly", "");
    scratch.style.position = "fixed";
    scratch.style.opacity = "0";
    document.body.appendChild(scratch);
    const active = document.activeElement;
    const { selectionStart, selectionEnd } = ui.text;
    scratch.select();
    let ok = false;
    try {
      ok = document.execCommand("copy");
    } finally {
      scratch.remove();
      ui.text.setSelectionRange(selectionStart, selectionEnd);
      if (active && active.focus) {
        active.focus();
      }
    }
    if (!ok && navigator.clipboard) {
      navigator.clipboard.writeText(content).catch(() =>
        showMessage("Der Text kann nicht in die Zwischenablage kopiert werden."));
    }
  }

  ui.copy.addEventListener("click", () => {
    const content = chosenText();
    if (content === "") {
      showMessage("Nichts zu kopieren: bitte Zeilen markieren oder zuerst eine Grafik laden.", true);
      return;
    }
    copyText(content);
    ui.report.textContent = `${content.split("\n").filter((l) => l !== "").length} Zeilen kopiert`;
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
    content = content.replace(/\r\n/g, "\n");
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
