// The web page's entry points into the core: plain C functions over byte buffers, so that
// the page's script only moves bytes in and pixels and text out.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Version.h"
#include "codegen/GPrint.h"
#include "image/ImageStore.h"
#include "image/Memo.h"
#include "image/PcxReader.h"
#include "import/Decoder.h"
#include "import/Import.h"
#include "preview/PreviewPainter.h"
#include "preview/RgbaCanvas.h"
#include "screen/Screen.h"

namespace {

using namespace tamrilo;

// What tw_open and tw_open_rgba answer.
enum Answer : int {
    kLoaded = 0,   // report, lines and warnings are ready
    kImport = 1,   // scaled: the page asks for the import's choices, then accepts or not
    kBrowser = 2,  // a format the browser decodes: hand its points to tw_open_rgba
    kFailed = 3,   // tw_message says why; nothing changed
};

// A picture being imported: its source, kept so that another fit can be tried.
struct Pending {
    std::vector<std::uint8_t> bytes;  // a file the core decodes, or RGBA points
    bool rgba = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ScaledPicture scaled;
};

// The page's state, as the window's: one picture, kept from load to load.
struct Page {
    ImageStore store;
    std::vector<std::uint8_t> input;  // the bytes the script put in
    std::string format;               // of a picture the browser is to decode
    Pending pending;
    std::string report;   // report line of the last load
    std::string lines;    // its BASIC lines, each ended by a line feed
    std::string message;  // warnings or the reason of a failure, German
    RgbaCanvas preview{kPreviewWidth, kPreviewHeight};
    RgbaCanvas importPreview{kPreviewWidth, kPreviewHeight};
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight * 4);
};

Page& page() {
    static Page p;
    return p;
}

void paint(const ImageStore& store, RgbaCanvas& canvas) {
    Rect rc;
    PaintBox1OnPaint(store, canvas, rc);
}

// The pocket computer's glass: dark dots on a grey-green ground.
constexpr std::uint8_t kGlass[3] = {0xB4, 0xC2, 0xA4};
constexpr std::uint8_t kDot[3] = {0x1C, 0x24, 0x1C};

void showScreen(const Screen& screen, std::vector<std::uint8_t>& rgba) {
    std::size_t n = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x, n += 4) {
            const std::uint8_t* c = screen.dots[y][x] ? kDot : kGlass;
            rgba[n] = c[0];
            rgba[n + 1] = c[1];
            rgba[n + 2] = c[2];
            rgba[n + 3] = 255;
        }
    }
}

void joinMessages(const std::vector<std::string>& texts, std::string& out) {
    out.clear();
    for (const std::string& t : texts) {
        out += t;
        out += '\n';
    }
}

// The end of every load: the lines, the preview, and what the lines draw on the screen model.
// `memo` holds the report line(s) of this load.
void finishLoad(LineMemo& memo, bool fullWidth, const std::vector<std::string>& warnings) {
    Page& p = page();
    if (fullWidth) {
        noteFullWidth(memo, 0);
    }
    p.report.clear();
    for (std::size_t n = 0; n < memo.lineCount(); ++n) {
        p.report += (n > 0 ? "\n" : "") + memo.line(n);
    }
    p.lines.clear();
    for (const std::string& line : gprintLines(p.store, fullWidth)) {
        p.lines += line;
        p.lines += '\n';
    }
    joinMessages(warnings, p.message);
    const ScreenRun run = runLines(p.lines);
    if (!run.ok()) {
        p.message += "Zeile " + std::to_string(run.badLine) + ": " + run.reason + '\n';
    }
    showScreen(run.screen, p.screen);
    paint(p.store, p.preview);
    p.pending = Pending{};
}

ImportOptions choices(int dither, int threshold, int invert) {
    ImportOptions options;
    options.dither = static_cast<Dither>(dither < 0 || dither > 3 ? 0 : dither);
    options.threshold = threshold < 0 ? 0 : (threshold > 255 ? 255 : threshold);
    options.invert = invert != 0;
    return options;
}

Fit fitOf(int fit) {
    return static_cast<Fit>(fit < 0 || fit > 3 ? 0 : fit);
}

// Scales the pending picture anew when the fit changed; false with the message set on failure.
bool scaleFor(Fit fit) {
    Page& p = page();
    Pending& pending = p.pending;
    if (pending.scaled.ok() && pending.scaled.fit == fit && !pending.scaled.format.empty()) {
        return true;
    }
    const std::string format = pending.scaled.format.empty() ? p.format : pending.scaled.format;
    pending.scaled = pending.rgba
                         ? scaleRgba(pending.bytes, pending.width, pending.height, format, fit)
                         : scalePictureBytes(pending.bytes, fit);
    if (!pending.scaled.ok()) {
        p.message = pending.scaled.error;
        return false;
    }
    return true;
}

bool isWebP(std::span<const std::uint8_t> head) {
    const std::string_view riff = "RIFF";
    const std::string_view webp = "WEBP";
    return head.size() >= 12 && std::equal(riff.begin(), riff.end(), head.begin()) &&
           std::equal(webp.begin(), webp.end(), head.begin() + 8);
}

}  // namespace

extern "C" {

// A buffer of `size` bytes for the next call to fill; valid until the next call of this.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tw_input(std::size_t size) {
    page().input.assign(size, 0);
    return page().input.data();
}

// How many bytes of a file the page hands in: one more than the import reads, so that a
// larger file is told apart.
EMSCRIPTEN_KEEPALIVE std::size_t tw_max_bytes() {
    return kMaxImportBytes + 1;
}

// Takes the file in the input buffer: a one-bit PCX (or a file of no known kind, which the
// PCX decoder reads with its warning) is loaded at once, as one load of the window does; a
// picture to import is scaled, or left to the browser to decode.
EMSCRIPTEN_KEEPALIVE int tw_open(int fullWidth, int fit) {
    Page& p = page();
    p.message.clear();
    const PictureKind kind = classifyPicture(p.input);
    if (kind == PictureKind::Import || isWebP(p.input)) {
        if (p.input.size() > kMaxImportBytes) {
            p.message = "die Datei ist größer als " + std::to_string(kMaxImportBytes >> 20) +
                        " MiB; so große Bilder werden nicht eingelesen";
            return kFailed;
        }
        const std::optional<Format> format = detectFormat(p.input);
        if (!format || *format == Format::Png || *format == Format::Jpeg ||
            *format == Format::Gif) {
            p.format = format ? formatName(*format) : "WebP";
            return kBrowser;
        }
        p.pending = Pending{};
        p.pending.bytes = p.input;
        return scaleFor(fitOf(fit)) ? kImport : kFailed;
    }
    LineMemo memo;
    const PcxReport report = decodePcx(p.input, p.store, memo);
    finishLoad(memo, fullWidth != 0, report.warnings());
    return kLoaded;
}

// The format that tw_open left to the browser ("PNG", "JPEG", "GIF", "WebP").
EMSCRIPTEN_KEEPALIVE const char* tw_format() {
    return page().format.c_str();
}

// The browser's points of that picture, width x height RGBA in the input buffer, not
// premultiplied.
EMSCRIPTEN_KEEPALIVE int tw_open_rgba(std::uint32_t width, std::uint32_t height, int fit) {
    Page& p = page();
    p.message.clear();
    p.pending = Pending{};
    p.pending.bytes.swap(p.input);
    p.pending.rgba = true;
    p.pending.width = width;
    p.pending.height = height;
    return scaleFor(fitOf(fit)) ? kImport : kFailed;
}

// The pending picture with these choices, into the import's own preview. 0, or 3 on failure.
EMSCRIPTEN_KEEPALIVE int tw_import_preview(int fit, int dither, int threshold, int invert) {
    Page& p = page();
    if (!scaleFor(fitOf(fit))) {
        return kFailed;
    }
    ImageStore trial;
    renderOneBit(p.pending.scaled, choices(dither, threshold, invert), trial);
    paint(trial, p.importPreview);
    p.report = importReport(p.pending.scaled, choices(dither, threshold, invert));
    return 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_import_pixels() {
    return page().importPreview.pixels().data();
}

// The report line the pending picture gets with the last choices shown.
EMSCRIPTEN_KEEPALIVE const char* tw_import_report() {
    return page().report.c_str();
}

// Loads the pending picture with these choices into the page's store.
EMSCRIPTEN_KEEPALIVE int tw_import_accept(int fit, int dither, int threshold, int invert,
                                          int fullWidth) {
    Page& p = page();
    if (!scaleFor(fitOf(fit))) {
        return kFailed;
    }
    const ImportOptions options = choices(dither, threshold, invert);
    renderOneBit(p.pending.scaled, options, p.store);
    LineMemo memo;
    memo.appendLine(importReport(p.pending.scaled, options));
    const std::vector<std::string> warnings = p.pending.scaled.warnings;
    finishLoad(memo, fullWidth != 0, warnings);
    return kLoaded;
}

// Drops the pending picture: "Abbrechen" changes nothing.
EMSCRIPTEN_KEEPALIVE void tw_import_cancel() {
    page().pending = Pending{};
}

EMSCRIPTEN_KEEPALIVE const char* tw_report() {
    return page().report.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tw_lines() {
    return page().lines.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tw_message() {
    return page().message.c_str();
}

// The preview of the page's picture, 721 x 97 RGBA, rows from the top.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_preview() {
    return page().preview.pixels().data();
}

// What the last load's lines draw on the pocket computer's screen, 240 x 32 RGBA.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_screen() {
    return page().screen.data();
}

// The info text, as the window's info message gives it.
EMSCRIPTEN_KEEPALIVE const char* tw_info() {
    static const std::string info = std::string("PCX-Grafikkonvertierungsprogramm\n") +
                                    "für Sharp PC-E500S  v" + kVersionText +
                                    "\nLiest einfarbige PCX-Bilder von 240 x 32 Punkten."
                                    "\nUmgewandelt werden die Bildspalten 0 bis 96."
                                    "\nZeilen markieren, dann \"Kopieren\" drücken.";
    return info.c_str();
}

// Paints the empty picture and the empty screen, as before the first load.
EMSCRIPTEN_KEEPALIVE void tw_start() {
    paint(page().store, page().preview);
    showScreen(Screen{}, page().screen);
}

}  // extern "C"
