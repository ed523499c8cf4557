// The page around the core: it hands the file's bytes to the core, which runs in a worker
// (tamriloCore, put before this script by the build), and shows the text and pixels that come
// back. Every result is computed by the core; the page is never held up by it.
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
    zoom: $("zoom"),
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
    showLines: $("show-lines"),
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

  // What the core's operations answer.
  const LOADED = 0;
  const IMPORT = 1;
  const FAILED = 3;

  // The core's lists of choices, in the order the worker hands them.
  const FITS = 0;
  const DITHERS = 1;
  const TONES = 2;
  const ROTATIONS = 3;
  const FLIPS = 4;

  let lastLines = ""; // the BASIC lines of the last load, each ended by a line feed
  let lastName = "tamrilo";
  let tables = null; // the core's tables and texts, from its start

  // --- The core in its worker ------------------------------------------------------------

  // The worker's script is the core's own text, so that the page works from the disk, where a
  // browser starts no worker from a file.
  const coreUrl = URL.createObjectURL(
    new Blob([`(${tamriloCore.toString()})();`], { type: "text/javascript" }));
  let worker = null;
  let nextCall = 1;
  const calls = new Map(); // call number -> its promise's resolve
  // The state after the last load, from the core: what a fresh worker takes back.
  let coreState = null;

  function startWorker() {
    worker = new Worker(coreUrl);
    worker.onmessage = (event) => {
      const answer = event.data;
      document.body.dataset.moduleMemory = String(answer.memory);
      const resolve = calls.get(answer.id);
      calls.delete(answer.id);
      if (answer.state) {
        coreState = answer.state;
      }
      if (answer.broken) {
        // An aborted module answers nothing sensible again: a fresh one takes over.
        answer.message = `Der Kern der Seite ist ausgefallen (${answer.message}); er wird neu gestartet.`;
        stopCore();
      }
      resolve(answer);
    };
    worker.onerror = (event) => {
      showMessage(`Der Kern der Seite lässt sich nicht starten: ${event.message || event}`);
    };
  }

  // One operation of the core; bytes (an ArrayBuffer) are transferred, not copied.
  function core(op, args, bytes) {
    return new Promise((resolve) => {
      const id = nextCall++;
      calls.set(id, resolve);
      worker.postMessage({ id, op, args, bytes }, bytes ? [bytes] : []);
    });
  }

  const busyCore = () => calls.size > 0;

  // Ends what the core is doing now (a decode ends with its worker), and starts a fresh one
  // with the state of the last load. The calls that were on their way answer "stopped".
  async function stopCore() {
    worker.terminate();
    document.body.dataset.stopped = String(Number(document.body.dataset.stopped || 0) + 1);
    for (const resolve of calls.values()) {
      resolve({ stopped: true });
    }
    calls.clear();
    const kept = coreState;
    startWorker();
    await core("start");
    if (kept) {
      await core("restore", {}, kept.slice(0));
    }
  }

  // German counts: "1 Zeile", "40 Zeilen".
  const lineCount = (n) => `${n} ${n === 1 ? "Zeile" : "Zeilen"}`;

  // The canvas's own size is the size of the pixels the core hands out for it.
  function draw(canvas, buffer) {
    const image = new ImageData(new Uint8ClampedArray(buffer), canvas.width, canvas.height);
    canvas.getContext("2d").putImageData(image, 0, 0);
  }

  function drawPreview(answer) {
    draw(ui.preview, answer.preview);
    draw(ui.screen, answer.screen);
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

  // A failed load: its message in the status line too, never the report of the load before.
  function cannotRead(name, reason) {
    const msg = `Die Datei „${name}“ kann nicht gelesen werden:\n${reason}`;
    showMessage(msg);
    setStatus(msg.replace(/\n/g, " "), true);
  }

  // --- Undo and redo of a load ----------------------------------------------------------

  // A load goes into the text area's own undo history as one step, so that Ctrl+Z takes back
  // typing and loads in their order, as in the window. Each load's step is noted with the
  // text before and after it and what the page showed then; when an undo or redo brings the
  // text to one of those, the core, the preview and the lines to copy and save follow.
  const loadSteps = [];
  // What the page shows for the core's state: kept with each step.
  let shown = null;

  function noteShown(answer, name) {
    shown = { state: answer.state, preview: answer.preview.slice(0), screen: answer.screen.slice(0),
      lines: answer.lines || "", name, status: ui.report.textContent };
  }

  function showAgain(view) {
    lastLines = view.lines;
    lastName = view.name;
    draw(ui.preview, view.preview.slice(0));
    draw(ui.screen, view.screen.slice(0));
    setStatus(view.status);
    showMessage("");
    coreState = view.state;
    core("restore", {}, view.state.slice(0));
  }

  ui.text.addEventListener("input", (event) => {
    const value = ui.text.value;
    if (event.inputType === "historyUndo") {
      const step = loadSteps.findLast((s) => s.done && s.after !== s.before && value === s.before);
      if (step) {
        step.done = false;
        showAgain(step.from);
      }
    } else if (event.inputType === "historyRedo") {
      const step = loadSteps.find((s) => !s.done && value === s.after);
      if (step) {
        step.done = true;
        showAgain(step.to);
      }
    }
  });

  // Esc while a file is being read, before its dialog asks, ends the reading: the page stays
  // as it was, and the files after it load.
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && loading && busyCore() && !document.querySelector("dialog[open]")) {
      event.preventDefault();
      stopCore();
    }
  });

  // Ctrl+Z and Ctrl+Shift+Z (and Ctrl+Y) anywhere on the page act on the text area's history.
  document.addEventListener("keydown", (event) => {
    if (!event.ctrlKey || event.altKey || document.activeElement === ui.text ||
        document.querySelector("dialog[open]")) {
      return;
    }
    const key = event.key.toLowerCase();
    const command = key === "z" ? (event.shiftKey ? "redo" : "undo") : key === "y" ? "redo" : "";
    if (command === "") {
      return;
    }
    event.preventDefault();
    const active = document.activeElement;
    ui.text.focus({ preventScroll: true });
    document.execCommand(command);
    if (active && active.focus) {
      active.focus();
    }
  });

  // Text into the text area as typing would put it: into its undo history.
  function insertText(content, at) {
    const active = document.activeElement;
    ui.text.focus({ preventScroll: true });
    ui.text.setSelectionRange(at, ui.text.value.length);
    if (!document.execCommand("insertText", false, content)) {
      ui.text.setRangeText(content, at, ui.text.value.length, "end");
    }
    if (active && active !== ui.text && active.focus) {
      active.focus();
    }
  }

  // One load's text below whatever the user has in the text area, starting a line as the
  // window's text does. Like the window's, the text area keeps no line feed after its last
  // line.
  function appendLoad(answer) {
    const from = shown;
    lastLines = answer.lines;
    const added = answer.loadText.replace(/\n$/, "");
    const old = ui.text.value;
    const before = old;
    insertText(old === "" || old.endsWith("\n") ? added : "\n" + added, old.length);
    ui.text.scrollTop = ui.text.scrollHeight;
    const report = answer.report.trim().replace(/\n/g, " ");
    const count = `${lineCount(answer.lineCount)} angefügt`;
    setStatus(`${lastName}: ${report === "" ? count : `${report} – ${count}`}`);
    const warnings = answer.message;
    showMessage(warnings === "" ? "" : `Grafik „${lastName}“:\n${warnings.trim()}`, true);
    drawPreview(answer);
    noteShown(answer, lastName);
    // A new load drops the steps undone before it, as typing would.
    for (let n = loadSteps.length - 1; n >= 0 && !loadSteps[n].done; --n) {
      loadSteps.pop();
    }
    loadSteps.push({ before, after: ui.text.value, from, to: shown, done: true });
  }

  // Counts finished loads (done, failed or cancelled), so that a test knows when to look.
  function settled() {
    document.body.dataset.settled = String(Number(document.body.dataset.settled || 0) + 1);
  }

  // The form the lines are written in, as the core takes it: a bit for each switch, as the
  // core's layout says.
  function outputForm() {
    return [ui.full, ui.program, ui.hex].reduce(
      (form, box) => form | (box.checked ? tables.layout.form[box.id] : 0), 0);
  }

  // A switch changed after a load: the loaded picture again in the new form, as the window
  // does; before any load it only sets what the next load does. It waits for a load on its
  // way, as the window's switches do.
  for (const box of [ui.full, ui.program, ui.hex]) {
    box.addEventListener("change", () => {
      whenIdle(async () => {
        const answer = await core("reform", { form: outputForm() });
        if (answer.answer === LOADED) {
          appendLoad(answer);
          settled();
        }
      });
    });
  }

  // The dialog's lists, from the core's table of choices in its order: the core takes a
  // choice by its place there.
  function fillChoices(select, list) {
    tables.choices[list].entries.forEach(({ label, tip }, n) => {
      const option = new Option(label, String(n));
      if (tip !== "") {
        option.title = tip;
      }
      select.add(option);
    });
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
  const settings = [ui.threshold, ui.brightness, ui.contrast, ui.autoLevels, ui.invert, ui.zoom];
  const lists = [{ select: ui.fit, list: FITS }, { select: ui.dither, list: DITHERS },
    { select: ui.tone, list: TONES }, { select: ui.rotation, list: ROTATIONS }];

  // The dialog's controls from the core's tables: words, tips, ranges and first values.
  function fillImportDialog() {
    for (const choice of lists) {
      fillChoices(choice.select, choice.list);
    }
    for (const control of settings) {
      const setting = tables.settings[Number(control.dataset.setting)];
      const label = control.closest("label").querySelector(".setting-label");
      setLabel(label, setting.label, control.dataset.key);
      control.title = setting.tip;
      if (control.type !== "checkbox") {
        control.min = String(setting.min);
        control.max = String(setting.max);
      }
    }
    ui.zoom.step = String(tables.zoomStep);
    for (const box of ui.flips) {
      const flip = tables.choices[FLIPS].entries[Number(box.dataset.flip)];
      const label = box.closest("label").querySelector(".setting-label");
      setLabel(label, flip.label, box.dataset.key);
      box.title = flip.tip;
    }
    resetChoices();
  }

  // Every choice as a fresh import starts with it.
  function resetChoices() {
    for (const choice of lists) {
      choice.select.value = String(tables.choices[choice.list].initial);
    }
    for (const control of settings) {
      const initial = tables.settings[Number(control.dataset.setting)].initial;
      if (control.type === "checkbox") {
        control.checked = initial !== 0;
      } else {
        control.value = String(initial);
      }
    }
    for (const box of ui.flips) {
      box.checked = false;
    }
    shift = { x: 0, y: 0 };
  }

  // The flips as the core takes them: a bit for each, as its layout says.
  function flips() {
    return ui.flips.reduce(
      (set, box) => set | (box.checked ? tables.layout.flips[Number(box.dataset.flip)] : 0), 0);
  }

  // Where the picture lies: enlarged by the zoom, moved by whole screen points; the core
  // clamps the zoom.
  let shift = { x: 0, y: 0 };
  function placing() {
    return [Number(ui.zoom.value) || tables.settings[Number(ui.zoom.dataset.setting)].initial,
      shift.x, shift.y];
  }

  // What the scaling depends on: fit, rotation, flips and the placing.
  function turnChoices() {
    return [Number(ui.fit.value), Number(ui.rotation.value), flips(), ...placing()];
  }

  function importChoices() {
    return [Number(ui.fit.value), Number(ui.dither.value), Number(ui.threshold.value),
      ui.invert.checked ? 1 : 0, Number(ui.tone.value), Number(ui.brightness.value),
      Number(ui.contrast.value), ui.autoLevels.checked ? 1 : 0, Number(ui.rotation.value),
      flips(), ...placing()];
  }

  // The live preview: one at a time; choices changed meanwhile are shown when it is done.
  let previewing = false;
  let previewAgain = false;
  let importing = false; // from the first preview until the dialog closes

  async function importPreview() {
    for (const control of [ui.threshold, ui.brightness, ui.contrast]) {
      $(`${control.id}-value`).value = control.value;
    }
    // Tests and the benchmark wait for the preview with the last choices.
    document.body.dataset.previewing = "1";
    if (previewing) {
      previewAgain = true;
      return;
    }
    previewing = true;
    // As in the window's dialog: with a fit the picture cannot be scaled at (a JPEG is decoded
    // at a size that depends on it) the dialog says why, shows nothing and offers no OK.
    const answer = await core("preview", { choices: importChoices(), turn: turnChoices() });
    previewing = false;
    if (answer.stopped || !importing) {
      document.body.dataset.previewing = "0";
      return;
    }
    draw(ui.importPreview, answer.pixels);
    importScale = answer.scale;
    ui.importSource.textContent = answer.source;
    ui.importOk.disabled = answer.answer !== 0;
    if (previewAgain) {
      previewAgain = false;
      importPreview();
    } else {
      document.body.dataset.previewing = "0";
    }
  }

  async function askImport() {
    ui.importDialog.returnValue = "";
    importing = true;
    await importPreview();
    showDialog(ui.importDialog);
    fitPreview(ui.importPreview);
    ui.importDialog.scrollTop = 0;
    document.body.dataset.importOpen = "1";
  }

  ui.importDialog.addEventListener("close", async () => {
    document.body.dataset.importOpen = "0";
    importing = false;
    previewAgain = false;
    ui.load.focus();
    if (ui.importDialog.returnValue === "ok") {
      setBusy(`${lastName}: wird umgewandelt …`);
      const answer = await core("accept",
        { choices: importChoices(), turn: turnChoices(), form: outputForm() });
      if (answer.answer === LOADED) {
        appendLoad(answer);
      } else if (!answer.stopped) {
        cannotRead(lastName, answer.message);
      }
    } else {
      // A decode for the last choice may still be on its way: it ends with its worker.
      if (busyCore()) {
        await stopCore();
      } else {
        await core("cancel");
      }
      setStatus(`${lastName}: nicht übernommen`);
    }
    loadOver();
  });

  for (const control of [...lists.map((choice) => choice.select), ...settings, ...ui.flips]) {
    control.addEventListener("input", importPreview);
  }
  ui.importReset.addEventListener("click", () => {
    resetChoices();
    importPreview();
  });

  // Moving and enlarging, as in the window's dialog: the preview takes drags, arrow keys and
  // the wheel.
  let importScale = 0; // preview pixels a screen point takes; each preview says
  function moveBy(dx, dy) {
    shift = { x: shift.x + dx, y: shift.y + dy };
    importPreview();
  }

  function zoomBy(steps) {
    const setting = tables.settings[Number(ui.zoom.dataset.setting)];
    const zoom = Math.min(setting.max, Math.max(setting.min, placing()[0] + steps * tables.zoomStep));
    if (String(zoom) !== ui.zoom.value) {
      ui.zoom.value = String(zoom);
      importPreview();
    }
  }

  // A typed zoom beyond the range shows what the core makes of it.
  ui.zoom.addEventListener("change", () => zoomBy(0));

  let dragFrom = null; // where the pointer was at the last whole point moved
  ui.importPreview.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) {
      return;
    }
    ui.importPreview.setPointerCapture(event.pointerId);
    ui.importPreview.focus();
    dragFrom = { x: event.clientX, y: event.clientY };
    ui.importPreview.classList.add("dragging");
  });
  ui.importPreview.addEventListener("pointermove", (event) => {
    if (!dragFrom || !importScale) {
      return;
    }
    // CSS pixels a screen point takes, as the canvas is shown now.
    const point = (importScale * ui.importPreview.getBoundingClientRect().width) /
      ui.importPreview.width;
    const dx = Math.trunc((event.clientX - dragFrom.x) / point);
    const dy = Math.trunc((event.clientY - dragFrom.y) / point);
    if (dx !== 0 || dy !== 0) {
      dragFrom = { x: dragFrom.x + dx * point, y: dragFrom.y + dy * point };
      moveBy(dx, dy);
    }
  });
  for (const end of ["pointerup", "pointercancel"]) {
    ui.importPreview.addEventListener(end, () => {
      dragFrom = null;
      ui.importPreview.classList.remove("dragging");
    });
  }
  ui.importPreview.addEventListener("keydown", (event) => {
    const step = event.shiftKey ? 8 : 1;
    const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step],
      ArrowDown: [0, step] };
    if (moves[event.key] && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      moveBy(...moves[event.key]);
    }
  });
  ui.importPreview.addEventListener("wheel", (event) => {
    if (event.deltaY !== 0) {
      event.preventDefault();
      zoomBy(event.deltaY < 0 ? 1 : -1);
    }
  }, { passive: false });

  // --- Reading a picture -----------------------------------------------------------------

  // One file, from its choice to its lines or to the import dialog; true while the dialog
  // asks, false when the load is over.
  async function loadOne(file) {
    const name = file.name || "Datei";
    setBusy(`„${name}“ wird gelesen …`);
    let bytes;
    try {
      bytes = await file.slice(0, tables.maxBytes).arrayBuffer();
    } catch (e) {
      cannotRead(name, e.message || String(e));
      return false;
    }
    // A file of BASIC lines is appended as it is, and what it draws shown.
    const lines = /\.(bas|txt)$/i.test(name);
    const answer = lines ? await core("openLines", { form: outputForm() }, bytes) :
      await core("open", { form: outputForm(), turn: turnChoices() }, bytes);
    if (answer.stopped) {
      setStatus(`${name}: abgebrochen`);
      return false;
    }
    if (lines && answer.answer === FAILED) {
      const msg = `Die Datei „${name}“ enthält keine BASIC-Zeilen, die sich zeigen lassen:\n${answer.message}`;
      showMessage(msg);
      setStatus(msg.replace(/\n/g, " "), true);
      return false;
    }
    if (answer.answer === FAILED) {
      cannotRead(name, answer.message);
      return false;
    }
    lastName = name;
    if (answer.answer === IMPORT) {
      showMessage("");
      setStatus(`${name}: Bild anpassen …`);
      await askImport();
      endBusy();
      return true;
    }
    appendLoad(answer);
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
    if (!loading) {
      for (const task of idleTasks.splice(0)) {
        task();
      }
    }
  }

  // Something that waits until no load is on its way.
  const idleTasks = [];
  function whenIdle(task) {
    if (loading) {
      idleTasks.push(task);
    } else {
      task();
    }
  }

  // --- The lines as a picture --------------------------------------------------------------

  // What the marked lines draw, or with nothing marked those after the last report line, as
  // the picture: the core runs them on its screen model. A refused line is named, and nothing
  // else changes. Copying, saving and sending then take those lines.
  function showTextLines() {
    whenIdle(async () => {
      const { selectionStart: from, selectionEnd: to, value } = ui.text;
      const marked = from !== to;
      const first = value.slice(0, from).split("\n").length;
      const answer = await core("showLines",
        { text: marked ? value.slice(from, to) : value, marked, first, form: outputForm() });
      if (answer.stopped) {
        return;
      }
      if (answer.answer === FAILED) {
        showMessage(`Zeilen als Bild zeigen:\n${answer.message}`);
      } else {
        lastLines = answer.lines;
        drawPreview(answer);
        showMessage("");
        setStatus(`${lineCount(answer.lineCount)} des Textes als Bild gezeigt`);
        noteShown(answer, lastName);
      }
      document.body.dataset.shown = String(Number(document.body.dataset.shown || 0) + 1);
    });
  }

  ui.showLines.addEventListener("click", showTextLines);
  // Ctrl+G, in the text area too, where the lines are marked.
  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "g" &&
        !document.querySelector("dialog[open]")) {
      event.preventDefault();
      showTextLines();
    }
  });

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
  ui.savePcx.addEventListener("click", async () => {
    if (lastLines === "") {
      showMessage("Nichts zu speichern: bitte zuerst eine Grafik laden.", true);
      return;
    }
    const name = `${baseName()}.pcx`;
    const answer = await core("pcx");
    download(new Blob([answer.pcx], { type: "image/x-pcx" }), name);
  });

  // --- Sending to the PC-E500 ------------------------------------------------------------

  // Through the browser's Web Serial, paced as the core's sender paces the system's ports: the
  // core gives the port's options, the pacing and the flow bytes for the chosen settings.

  const NO_SERIAL = "Senden ist hier nicht möglich: dieser Browser gibt der Seite keinen Zugang " +
    "zu seriellen Schnittstellen (Web Serial). Ihn haben Chrome, Chromium, Edge, Opera und " +
    "andere Browser auf Chromium-Grundlage, Firefox und Safari nicht; sie geben ihn nur Seiten " +
    "über https:// oder von localhost. Sonst die Zeilen mit »Speichern« sichern und sie auf " +
    "den PC-E500 bringen: unter Linux mit tamrilo-convert --send=GERÄT DATEI, oder abtippen " +
    "(siehe »Info«).";

  let port = null; // the port chosen in the browser's list, for the rest of the visit
  let sendLines = []; // the lines the dialog sends
  let transfer = null; // { cancelled } while the dialog sends

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(ms, 0)));
  const hex4 = (n) => n.toString(16).padStart(4, "0");

  function sendSettings() {
    return ui.sendSettings.map((select) => Number(select.value));
  }

  // The settings taken by the core, and the two lines to type on the machine for them.
  // Tests wait until the lines to type show the settings chosen last.
  let choosing = 0;
  async function chooseSettings() {
    document.body.dataset.choosing = String(++choosing);
    const answer = await core("send", { settings: sendSettings() });
    ui.sendMachine.textContent = `${answer.openLine}\n${answer.loadLine}`;
    document.body.dataset.choosing = String(--choosing);
    return answer;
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
            if (byte === plan.xoffByte && !flow.held) {
              flow.held = true;
              flow.since = performance.now();
            } else if (byte === plan.xonByte) {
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
        await sleep(plan.waitMs);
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
      await write(Uint8Array.of(plan.endByte));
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

  ui.send.addEventListener("click", async () => {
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
    await chooseSettings();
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
    transfer = { cancelled: false };
    const chosen = await chooseSettings();
    setSending(true);
    showProgress(0);
    ui.sendStatus.textContent = `Wird gesendet (${chosen.describe}) …`;
    let result;
    try {
      result = await transmit(chosen.plan, sendLines, transfer);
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
    ui.infoText.textContent = tables.info;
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
    dragDepth = 0;
    dragOver(false);
    const files = [...event.dataTransfer.files];
    if (files.length === 0 && event.target === ui.text) {
      // Text dropped on the text area: the browser inserts it, into the undo history.
      return;
    }
    event.preventDefault();
    files.forEach(enqueue);
  });

  // A picture pasted with Ctrl+V loads like a chosen file; text pastes as text.
  document.addEventListener("paste", (event) => {
    const files = [...(event.clipboardData ? event.clipboardData.files : [])]
      .filter((file) => file.type.startsWith("image/"));
    if (files.length === 0 || document.querySelector("dialog[open]")) {
      return;
    }
    event.preventDefault();
    files.forEach((file, n) => enqueue(file.name && file.name !== "image.png" ? file :
      new File([file], `eingefügt${n === 0 ? "" : `-${n + 1}`}.${file.type.split("/")[1] || "bild"}`,
        { type: file.type })));
  });

  // The dialog's preview gets the page preview's rulers, written once in the page.
  for (const ruler of ui.preview.parentElement.querySelectorAll(".ruler-top, .ruler-left")) {
    ui.importPreview.before(ruler.cloneNode(true));
  }

  function ready(answer) {
    tables = answer;
    for (const element of document.querySelectorAll("[accesskey]")) {
      element.dataset.key = element.accessKey;
    }
    keysIn(ui.main);
    fillImportDialog();
    drawPreview(answer);
    noteShown(answer, lastName);
    shown.status = ui.report.textContent;
    ui.savePcx.hidden = false;
    tables.send.forEach(({ entries, initial }, list) => {
      const select = ui.sendSettings[list];
      entries.forEach((label, n) => select.add(new Option(label, String(n))));
      select.value = String(initial);
    });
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

  startWorker();
  core("start").then(ready);

  // For the tests and the benchmark: a load from bytes, as a dropped file would be; kept when
  // the load is over or its import dialog asks; and one operation of the core.
  window.tamriloLoad = (name, bytes) => enqueue(new File([bytes], name));
  window.tamriloCore = core;
})();
