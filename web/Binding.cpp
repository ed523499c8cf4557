// The web page's entry points into the core: plain C functions over byte buffers, so that
// the page's script only moves bytes in and pixels and text out.
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Version.h"
#include "codegen/OutputForm.h"
#include "image/ImageStore.h"
#include "image/PcxFile.h"
#include "import/Decoder.h"
#include "import/Import.h"
#include "load/Load.h"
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

// The page's state, as the window's: one picture, kept from load to load.
struct Page {
    ImageStore store;
    std::vector<std::uint8_t> input;       // the bytes the script put in
    std::string format;                    // of a picture the browser is to decode
    std::optional<PictureImport> pending;  // a picture being imported, while the user chooses
    std::string trialReport;               // its report line with the choices last shown
    std::optional<LoadResult> last;        // the last load, to be shown again in another form
    std::vector<std::uint8_t> pcx;         // the last load's picture as a one-bit PCX file
    std::string report;                    // report line(s) of the last load
    std::string lines;                     // its BASIC lines, each ended by a line feed
    std::string text;                      // what the load appends: report, then the lines
    std::size_t lineCount = 0;             // how many BASIC lines it appends
    std::string message;                   // warnings or the reason of a failure, German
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
    paintPreview(store, canvas, rc);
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

// Each line ended by a line feed, as the text area holds them.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// The page's switches as one number: 1 all 240 columns, 2 the program, 4 hexadecimal strings.
OutputForm formOf(int form) {
    return OutputForm{(form & 1) != 0, (form & 2) != 0, (form & 4) != 0};
}

// Shows a load that succeeded: the picture, its text, and what its lines draw on the screen
// model.
int show(const LoadResult& result) {
    Page& p = page();
    p.store = result.picture;
    // A file too short for a version line has no report line, and no empty line stands for it.
    p.report = result.report ? *result.report + '\n' : std::string();
    p.lineCount = result.lines.size();
    p.lines = joinLines(result.lines);
    p.text = p.report + p.lines;
    p.message = joinLines(result.warnings);
    const ScreenRun run = runLines(p.lines);
    if (!run.ok()) {
        p.message += "Zeile " + std::to_string(run.badLine) + ": " + run.reason() + '\n';
    }
    showScreen(run.screen, p.screen);
    paint(p.store, p.preview);
    p.pending.reset();
    p.last = result;
    return kLoaded;
}

int failedWith(const Failure& failure) {
    page().message = failure.text;
    return kFailed;
}

// The choices as the page's controls give them: each list's position in the core's table.
// The threshold is left as it comes: the rendering and the report clamp it themselves.
ImportOptions choices(int fit, int dither, int threshold, int invert) {
    ImportOptions options;
    options.fit = choiceAt(kFits, fit).value_or(Fit::Contain);
    options.dither = choiceAt(kDithers, dither).value_or(Dither::FloydSteinberg);
    options.threshold = threshold;
    options.invert = invert != 0;
    return options;
}

// The pending picture scaled with that fit (once per fit), or null with the message set.
const ScaledPicture* scaledFor(Fit fit) {
    Page& p = page();
    if (!p.pending) {
        p.message = "Es wird gerade kein Bild eingelesen.";
        return nullptr;
    }
    const ScaledPicture& scaled = p.pending->scaled(fit);
    if (!scaled.ok()) {
        p.message = scaled.error;
        return nullptr;
    }
    return &scaled;
}

// The first scaling of a picture just taken in: on failure it is dropped again.
int startImport(int fit) {
    if (scaledFor(choiceAt(kFits, fit).value_or(Fit::Contain)) == nullptr) {
        page().pending.reset();
        return kFailed;
    }
    return kImport;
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
EMSCRIPTEN_KEEPALIVE int tw_open(int form, int fit) {
    Page& p = page();
    p.message.clear();
    if (isWebP(p.input)) {
        if (p.input.size() > kMaxImportBytes) {
            p.message = tooLargeReason(kMaxImportBytes);
            return kFailed;
        }
        p.format = "WebP";
        return kBrowser;
    }
    LoadFile file = takeLoadBytes(std::move(p.input));
    p.input = {};
    if (!file.ok()) {
        return failedWith(*file.failure);
    }
    if (!file.needsImport) {
        return show(loadOneBit(file.bytes, p.store, formOf(form)));
    }
    const std::optional<Format> format = detectFormat(file.bytes);
    if (format && (*format == Format::Png || *format == Format::Jpeg || *format == Format::Gif)) {
        p.format = formatName(*format);
        return kBrowser;
    }
    // Up to 32 MiB: handed over, not copied.
    p.pending.emplace(std::string(), std::move(file.bytes));
    return startImport(fit);
}

// The format that tw_open left to the browser ("PNG", "JPEG", "GIF", "WebP").
EMSCRIPTEN_KEEPALIVE const char* tw_format() {
    return page().format.c_str();
}

// Whether a picture of the format tw_open named and this size, as its header gives it, is
// beyond the import's limits: 1 with the core's own words in tw_message, before the browser
// decodes a single point.
EMSCRIPTEN_KEEPALIVE int tw_size_refused(std::uint32_t width, std::uint32_t height) {
    Page& p = page();
    p.message = sizeRefusal(p.format, width, height);
    return p.message.empty() ? 0 : 1;
}

// The input buffer for the browser's points of a width x height picture, or null with the
// message set: a picture beyond the import's limits is refused before its points are copied,
// and so is one the heap cannot hold (the allocation would abort the module).
EMSCRIPTEN_KEEPALIVE std::uint8_t* tw_rgba_input(std::uint32_t width, std::uint32_t height) {
    Page& p = page();
    p.message.clear();
    p.input = {};
    if (tw_size_refused(width, height) != 0) {
        return nullptr;
    }
    // Computed wide: up to 4 GB, more than the module's heap may ever grow to.
    const std::uint64_t bytes = std::uint64_t{4} * width * height;
    const std::size_t size = static_cast<std::size_t>(bytes);
    // malloc answers null when the heap cannot grow; operator new would abort instead. A size
    // beyond the heap's maximum is not even tried: malloc takes it for a negative step.
    void* probe = bytes <= emscripten_get_heap_max() ? std::malloc(size) : nullptr;
    if (probe == nullptr && size > 0) {
        p.message = p.format + "-Bild wird nicht gelesen: für " + std::to_string(width) + " × " +
                    std::to_string(height) + " Punkte reicht der Speicher der Seite nicht.";
        return nullptr;
    }
    std::free(probe);
    p.input.assign(size, 0);
    return p.input.data();
}

// The browser's points of that picture, width x height RGBA in that buffer, not premultiplied.
EMSCRIPTEN_KEEPALIVE int tw_open_rgba(std::uint32_t width, std::uint32_t height, int fit) {
    Page& p = page();
    p.message.clear();
    p.pending.emplace(std::string(), std::move(p.input), width, height, p.format);
    p.input = {};
    return startImport(fit);
}

// The pending picture with these choices, into the import's own preview. 0, or 3 with the
// reason in tw_message and the empty picture in the preview.
EMSCRIPTEN_KEEPALIVE int tw_import_preview(int fit, int dither, int threshold, int invert) {
    Page& p = page();
    const ImportOptions options = choices(fit, dither, threshold, invert);
    const ScaledPicture* scaled = scaledFor(options.fit);
    if (scaled == nullptr) {
        paint(ImageStore{}, p.importPreview);
        return kFailed;
    }
    ImageStore trial;
    renderOneBit(*scaled, options, trial);
    paint(trial, p.importPreview);
    p.trialReport = importReport(*scaled, options);
    return 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_import_pixels() {
    return page().importPreview.pixels().data();
}

// The report line the pending picture gets with the last choices shown.
EMSCRIPTEN_KEEPALIVE const char* tw_import_report() {
    return page().trialReport.c_str();
}

// Loads the pending picture with these choices into the page's store; 3 on failure, with
// store and text as they were.
EMSCRIPTEN_KEEPALIVE int tw_import_accept(int fit, int dither, int threshold, int invert,
                                          int form) {
    Page& p = page();
    if (!p.pending) {
        p.message = "Es wird gerade kein Bild eingelesen.";
        return kFailed;
    }
    const LoadResult result =
        loadImported(*p.pending, choices(fit, dither, threshold, invert), p.store, formOf(form));
    return result.ok() ? show(result) : failedWith(*result.failure);
}

// The last load again in another form, as the switches ask when one changes after a load; 3
// when nothing has been loaded yet.
EMSCRIPTEN_KEEPALIVE int tw_reform(int form) {
    Page& p = page();
    p.message.clear();
    if (!p.last) {
        return kFailed;
    }
    return show(inForm(*p.last, formOf(form)));
}

// The last load's one-bit picture as a PCX file, as the converter's --write-pcx writes it;
// its size in tw_pcx_size.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_pcx() {
    Page& p = page();
    p.pcx = encodeOneBitPcx(p.store);
    return p.pcx.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t tw_pcx_size() {
    return page().pcx.size();
}

// The import's choices as the dialogs name them: list 0 the fits, 1 the renderings; entries in
// the order of their values' positions, which is what the other calls take.
EMSCRIPTEN_KEEPALIVE int tw_choice_count(int list) {
    return list == 0 ? static_cast<int>(std::size(kFits)) : static_cast<int>(std::size(kDithers));
}
EMSCRIPTEN_KEEPALIVE const char* tw_choice_label(int list, int index) {
    static std::string text;
    text = list == 0 ? std::string(kFits[std::clamp(index, 0, tw_choice_count(0) - 1)].label)
                     : std::string(kDithers[std::clamp(index, 0, tw_choice_count(1) - 1)].label);
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tw_choice_tip(int list, int index) {
    static std::string text;
    text = list == 0 ? std::string(kFits[std::clamp(index, 0, tw_choice_count(0) - 1)].tip)
                     : std::string(kDithers[std::clamp(index, 0, tw_choice_count(1) - 1)].tip);
    return text.c_str();
}

// Drops the pending picture: "Abbrechen" changes nothing.
EMSCRIPTEN_KEEPALIVE void tw_import_cancel() {
    page().pending.reset();
}

// The report line(s) of the last load, each ended by a line feed; none for a file too short
// for a version line.
EMSCRIPTEN_KEEPALIVE const char* tw_report() {
    return page().report.c_str();
}
// What the last load appends to the text, as the window appends it: the report line(s), then
// the BASIC lines, each ended by a line feed.
EMSCRIPTEN_KEEPALIVE const char* tw_load_text() {
    return page().text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tw_lines() {
    return page().lines.c_str();
}
// How many BASIC lines that is.
EMSCRIPTEN_KEEPALIVE std::size_t tw_line_count() {
    return page().lineCount;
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
