// The web page's entry points into the core: plain C functions over byte buffers, so that
// the page's script only moves bytes in and pixels and text out.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Version.h"
#include "codegen/GPrint.h"
#include "image/ImageStore.h"
#include "image/Memo.h"
#include "image/PcxReader.h"
#include "preview/PreviewPainter.h"
#include "preview/RgbaCanvas.h"

namespace {

using namespace tamrilo;

// The page's state, as the window's: one picture, kept from load to load.
struct Page {
    ImageStore store;
    std::vector<std::uint8_t> input;  // the bytes the script put in
    std::string report;               // report line of the last load
    std::string lines;                // its BASIC lines, each ended by a line feed
    std::string message;              // warnings or the reason of a failure, German
    RgbaCanvas preview{kPreviewWidth, kPreviewHeight};
};

Page& page() {
    static Page p;
    return p;
}

void paint(const ImageStore& store, RgbaCanvas& canvas) {
    Rect rc;
    PaintBox1OnPaint(store, canvas, rc);
}

void joinLines(const std::vector<std::string>& lines, std::size_t from, std::string& out) {
    out.clear();
    for (std::size_t n = from; n < lines.size(); ++n) {
        out += lines[n];
        out += '\n';
    }
}

}  // namespace

extern "C" {

// A buffer of `size` bytes for the next call to fill; valid until the next call of this.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tw_input(std::size_t size) {
    page().input.assign(size, 0);
    return page().input.data();
}

// How many bytes of a file the page hands in: all that any decoder can use.
EMSCRIPTEN_KEEPALIVE std::size_t tw_max_bytes() {
    return kMaxPcxBytes;
}

// Loads the bytes of the input buffer into the page's store, as one load of the window does.
// Returns 0: loaded, with report, lines and warnings ready.
EMSCRIPTEN_KEEPALIVE int tw_open(int fullWidth, int fit) {
    (void)fullWidth;
    (void)fit;
    Page& p = page();
    LineMemo memo;
    const PcxReport report = decodePcx(p.input, p.store, memo);
    GPrint(p.store, memo);
    const std::vector<std::string>& lines = memo.lines();
    const std::size_t firstBasic = lines.size() - kGPrintLines;
    p.report.clear();
    for (std::size_t n = 0; n < firstBasic; ++n) {
        p.report += lines[n];
        if (n + 1 < firstBasic) {
            p.report += '\n';
        }
    }
    joinLines(lines, firstBasic, p.lines);
    p.message.clear();
    for (const std::string& w : report.warnings()) {
        p.message += w;
        p.message += '\n';
    }
    paint(p.store, p.preview);
    return 0;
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

EMSCRIPTEN_KEEPALIVE int tw_preview_width() {
    return kPreviewWidth;
}
EMSCRIPTEN_KEEPALIVE int tw_preview_height() {
    return kPreviewHeight;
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

// Paints the empty picture, as before the first load.
EMSCRIPTEN_KEEPALIVE void tw_start() {
    paint(page().store, page().preview);
}

}  // extern "C"
