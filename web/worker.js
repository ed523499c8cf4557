// The page's core in a worker, so that a decode never holds up the page: each message names
// an operation of the binding, and the answer carries what the page shows. The file's bytes
// arrive transferred, once; pixels go back transferred too.
"use strict";

(function () {
  // What tw_open and the import's calls answer (the binding's Answer).
  const LOADED = 0;
  const IMPORT = 1;
  const BROWSER = 2;
  const FAILED = 3;
  const POINTS = 4;

  // Above this many points the browser decodes a picture at a reduced size: 4096 × 4096 is
  // the largest canvas that every current browser holds, and its points are already 64 MiB.
  const FULL_DECODE_POINTS = 4096 * 4096;
  // The reduced size is no smaller than eight times the screen in each direction, so that the
  // core's scaler still averages many points into each dot.
  const REDUCED_WIDTH = 8 * 240;
  const REDUCED_HEIGHT = 8 * 32;
  // The browser's points reach the module in strips of rows of at most this many bytes.
  const STRIP_BYTES = 4 << 20;

  const text = (ptr) => UTF8ToString(ptr);
  // A copy of the module's pixels, for the page to take over.
  const pixels = (ptr, length) => HEAPU8.slice(ptr, ptr + length).buffer;
  const PREVIEW_BYTES = 721 * 97 * 4;
  const SCREEN_BYTES = 240 * 32 * 4;

  // Bytes into the module: the buffer is taken first, and the view read after it, since
  // taking it may grow the memory and so replace the view.
  function input(bytes) {
    const ptr = Module._tw_input(bytes.length);
    HEAPU8.set(bytes, ptr);
  }

  function state() {
    const ptr = Module._tw_state();
    return HEAPU8.slice(ptr, ptr + Module._tw_state_size()).buffer;
  }

  // Everything a finished load shows: its text, its preview, the screen and the state that
  // undo brings back.
  function loaded(answer) {
    if (answer !== LOADED) {
      return { answer, message: text(Module._tw_message()) };
    }
    return {
      answer,
      lines: text(Module._tw_lines()),
      loadText: text(Module._tw_load_text()),
      report: text(Module._tw_report()),
      lineCount: Module._tw_line_count(),
      message: text(Module._tw_message()),
      preview: pixels(Module._tw_preview(), PREVIEW_BYTES),
      screen: pixels(Module._tw_screen(), SCREEN_BYTES),
      state: state(),
    };
  }

  // --- Pictures the core does not read here: the browser decodes them ---------------------

  let decoded = null; // the browser's picture while its dialog asks

  function reducedSize(width, height) {
    const scale = Math.max(REDUCED_WIDTH / width, REDUCED_HEIGHT / height);
    if (width * height <= FULL_DECODE_POINTS || scale >= 1) {
      return null;
    }
    return { width: Math.ceil(width * scale), height: Math.ceil(height * scale) };
  }

  async function decodeInBrowser(bytes) {
    const width = Module._tw_browser_width();
    const height = Module._tw_browser_height();
    const reduced = width && reducedSize(width, height);
    const options = { colorSpaceConversion: "none", premultiplyAlpha: "none" };
    if (reduced) {
      options.resizeWidth = reduced.width;
      options.resizeQuality = "high";
    }
    const bitmap = await createImageBitmap(new Blob([bytes]), options);
    const own = reduced ? { width, height } : bitmap;
    const answer = Module._tw_open_rgba(own.width, own.height, bitmap.width, bitmap.height);
    if (answer === IMPORT) {
      decoded = bitmap;
    } else {
      bitmap.close();
    }
    return answer;
  }

  // The browser's points for the fit and turn asked, strip by strip.
  function feedStrips(turn) {
    const width = decoded.width;
    const height = decoded.height;
    const rows = Math.max(1, Math.min(height, Math.floor(STRIP_BYTES / (4 * width))));
    const strip = new OffscreenCanvas(width, rows);
    const context = strip.getContext("2d", { willReadFrequently: true });
    Module._tw_strip_begin(...turn);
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

  // A call that needs the picture scaled with the dialog's fit and turn: a browser's picture
  // is fed for them first, when it has not been yet.
  function scaledCall(turn, call) {
    let answer = call();
    if (answer === POINTS && decoded) {
      feedStrips(turn);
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

  function lists(count, label, extra) {
    const out = [];
    for (let list = 0; list < count; ++list) {
      const entries = [];
      for (let n = 0; n < extra.count(list); ++n) {
        entries.push(label(list, n));
      }
      out.push({ entries, initial: extra.initial(list) });
    }
    return out;
  }

  const operations = {
    // The core's tables, texts and first pictures, once when the page starts.
    start() {
      Module._tw_start();
      return {
        choices: lists(5, (list, n) => ({
          label: text(Module._tw_choice_label(list, n)),
          tip: text(Module._tw_choice_tip(list, n)),
        }), { count: Module._tw_choice_count, initial: Module._tw_choice_initial }),
        settings: [0, 1, 2, 3, 4, 5].map((n) => ({
          label: text(Module._tw_setting_label(n)),
          tip: text(Module._tw_setting_tip(n)),
          min: Module._tw_setting_min(n),
          max: Module._tw_setting_max(n),
          initial: Module._tw_setting_initial(n),
        })),
        send: lists(5, (list, n) => text(Module._tw_send_choice_label(list, n)),
          { count: Module._tw_send_choice_count, initial: Module._tw_send_choice_initial }),
        layout: JSON.parse(text(Module._tw_layout())),
        zoomStep: Module._tw_zoom_step(),
        info: text(Module._tw_info()),
        maxBytes: Module._tw_max_bytes(),
        preview: pixels(Module._tw_preview(), PREVIEW_BYTES),
        screen: pixels(Module._tw_screen(), SCREEN_BYTES),
        state: state(),
      };
    },

    async open({ form, turn }, bytes) {
      dropDecoded();
      input(new Uint8Array(bytes));
      let answer = Module._tw_open(form, ...turn);
      if (answer === BROWSER) {
        const format = text(Module._tw_format());
        try {
          answer = await decodeInBrowser(bytes);
        } catch (e) {
          return { answer: FAILED, message: `${format}-Bild lässt sich nicht entschlüsseln (${e.message || e})` };
        }
      }
      return answer === IMPORT ? { answer } : loaded(answer);
    },

    // A file of BASIC lines: its lines as they are, and what they draw.
    openLines({ form }, bytes) {
      dropDecoded();
      input(new Uint8Array(bytes));
      return loaded(Module._tw_open_lines(form));
    },

    // What lines of the text area draw: the marked text starting in line `first`, or with
    // nothing marked the whole text, of which the core takes the lines after the last report.
    showLines({ text: lines, marked, first, form }) {
      input(new TextEncoder().encode(lines));
      return loaded(Module._tw_show_lines(marked ? 1 : 0, first, form));
    },

    // choices: the import's numbers as tw_import_preview takes them; turn: those of them that
    // the scaling depends on (fit, turn, zoom and move), as tw_strip_begin takes them.
    preview({ choices, turn }) {
      const answer = scaledCall(turn, () => Module._tw_import_preview(...choices));
      return {
        answer,
        pixels: pixels(Module._tw_import_pixels(), PREVIEW_BYTES),
        source: text(answer === 0 ? Module._tw_import_report() : Module._tw_message()),
        scale: Module._tw_import_scale(),
      };
    },

    accept({ choices, turn, form }) {
      const answer = scaledCall(turn, () => Module._tw_import_accept(...choices, form));
      dropDecoded();
      return loaded(answer);
    },

    cancel() {
      Module._tw_import_cancel();
      dropDecoded();
      return {};
    },

    reform({ form }) {
      return loaded(Module._tw_reform(form));
    },

    restore(_, bytes) {
      dropDecoded();
      input(new Uint8Array(bytes));
      return loaded(Module._tw_restore());
    },

    pcx() {
      const ptr = Module._tw_pcx();
      return { pcx: HEAPU8.slice(ptr, ptr + Module._tw_pcx_size()).buffer };
    },

    send({ settings }) {
      return {
        plan: JSON.parse(text(Module._tw_send_choose(...settings))),
        openLine: text(Module._tw_send_open_line()),
        loadLine: text(Module._tw_send_load_line()),
        describe: text(Module._tw_send_describe()),
      };
    },

    // For the tests: a picture the browser decoded, of this size, as tw_open_rgba takes it.
    openRgba({ width, height }) {
      const answer = Module._tw_open_rgba(width, height, 0, 0);
      const message = text(Module._tw_message());
      Module._tw_import_cancel();
      return { answer, message };
    },
  };

  const waiting = [];
  let running = false;

  // One operation at a time, in the order asked: an asynchronous one (a browser's decode)
  // holds back those after it.
  async function next() {
    if (running || !runtimeInitialized || waiting.length === 0) {
      return;
    }
    running = true;
    const { id, op, args, bytes } = waiting.shift();
    let answer;
    try {
      answer = await operations[op](args || {}, bytes);
    } catch (e) {
      // The module aborted (it is of no more use) or the page asked for something unknown.
      answer = { answer: FAILED, message: String(e.message || e), broken: ABORT };
    }
    answer.memory = HEAPU8.length;
    const moved = ["preview", "screen", "pixels", "pcx", "state"].map((k) => answer[k]).filter(Boolean);
    postMessage(Object.assign({ id }, answer), moved);
    running = false;
    next();
  }

  self.onmessage = (event) => {
    waiting.push(event.data);
    next();
  };

  if (!runtimeInitialized) {
    Module.onRuntimeInitialized = next;
  }
})();
