// The web page's entry points into the core: plain C functions over byte buffers, so that
// the page's script only moves bytes in and pixels and text out.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Version.h"
#include "codegen/OutputForm.h"
#include "image/ImageStore.h"
#include "image/PcxFile.h"
#include "import/Import.h"
#include "import/decode/Decoder.h"
#include "import/decode/RgbaStrips.h"
#include "import/render/Orientation.h"
#include "load/BasicLines.h"
#include "load/Load.h"
#include "preview/PreviewPainter.h"
#include "preview/RgbaCanvas.h"
#include "screen/Screen.h"
#include "screen/ShownLines.h"
#include "serial/LineSender.h"
#include "serial/SendPacing.h"
#include "serial/SendSettings.h"

namespace {

using namespace tamrilo;

// What tw_open and tw_open_rgba answer.
enum Answer : int {
    kLoaded = 0,   // report, lines and warnings are ready
    kImport = 1,   // scaled: the page asks for the import's choices, then accepts or not
    kBrowser = 2,  // a kind the core does not read here (WebP): the browser decodes it
    kFailed = 3,   // tw_message says why; nothing changed
    kPoints = 4,   // a browser's picture needs its points for these choices: feed the strips
};

// The size of a picture the browser decoded, as it is seen and as its points arrive.
struct BrowserPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t decodedWidth = 0;
    std::uint32_t decodedHeight = 0;
};

// The page's state, as the window's: one picture, kept from load to load.
struct Page {
    ImageStore store;
    std::vector<std::uint8_t> input;  // the bytes the script put in
    std::string format;               // of a picture the browser is to decode
    std::uint32_t browserWidth = 0;   // and its size, as its header gives it
    std::uint32_t browserHeight = 0;
    std::optional<PictureImport> pending;  // a picture being imported, while the user chooses
    std::optional<BrowserPicture> fed;     // the pending picture's points come from the page
    RgbaStrips strips;                     // the scaling the page is feeding
    std::string trialReport;               // its report line with the choices last shown
    std::optional<LoadResult> last;        // the last load, to be shown again in another form
    std::vector<std::uint8_t> pcx;         // the last load's picture as a one-bit PCX file
    std::vector<std::uint8_t> state;       // what tw_state handed out last
    std::string report;                    // report line(s) of the last load
    std::string lines;                     // its BASIC lines, each ended by a line feed
    std::string text;                      // what the load appends: report, then the lines
    std::size_t lineCount = 0;             // how many BASIC lines it appends
    std::string message;                   // warnings or the reason of a failure, German
    RgbaCanvas preview{kPreviewWidth, kPreviewHeight};
    RgbaCanvas importPreview{kPreviewWidth, kPreviewHeight};
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(kMaxPoints * 4);
    SendSettings send;  // the serial port's settings chosen last
    OutputForm form;    // the form chosen last: an import is fitted into its columns
};

Page& page() {
    static Page p;
    return p;
}

void paint(const ImageStore& store, RgbaCanvas& canvas) {
    Rect rc;
    paintPreview(store, canvas, rc);
}

// The pocket computer's glass, the machine's screen row by row: dark dots on a grey-green
// ground.
constexpr std::uint8_t kGlass[3] = {0xB4, 0xC2, 0xA4};
constexpr std::uint8_t kDot[3] = {0x1C, 0x24, 0x1C};

void showScreen(const Screen& screen, std::vector<std::uint8_t>& rgba) {
    std::size_t n = 0;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x, n += 4) {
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

// The page's switches as one number, one bit each; tw_layout tells the page which.
constexpr int kFullWidthBit = 1;
constexpr int kProgramBit = 2;
constexpr int kHexBit = 4;

OutputForm formOf(int form) {
    return OutputForm{(form & kFullWidthBit) != 0, (form & kProgramBit) != 0,
                      (form & kHexBit) != 0};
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
    const ScreenRun run = runLines(p.lines, p.store.screen());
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

// The choices as the page's controls give them: each list's position in the core's table, the
// flips as a set of positions (bit n for kFlips[n]), the zoom in per cent and the move in
// screen points. Numbers are left as they come: the rendering, the placing and the report
// clamp them themselves.
ImportOptions choices(int fit, int dither, int threshold, int invert, int tone, int brightness,
                      int contrast, int autoLevels, int rotation, int flips, int zoom, int shiftX,
                      int shiftY) {
    ImportOptions options;
    options.fit = choiceAt(kFits, fit).value_or(options.fit);
    options.dither = choiceAt(kDithers, dither).value_or(options.dither);
    options.threshold = threshold;
    options.invert = invert != 0;
    options.tone = choiceAt(kTones, tone).value_or(options.tone);
    options.brightness = brightness;
    options.contrast = contrast;
    options.autoLevels = autoLevels != 0;
    options.rotation = choiceAt(kRotations, rotation).value_or(options.rotation);
    for (int n = 0; n < static_cast<int>(std::size(kFlips)); ++n) {
        if ((flips >> n & 1) != 0) {
            const Flip flip = *choiceAt(kFlips, n);
            (flip == Flip::Horizontal ? options.flipHorizontal : options.flipVertical) = true;
        }
    }
    options.zoom = zoom;
    options.shiftX = shiftX;
    options.shiftY = shiftY;
    return fittedToForm(options, page().form);
}

// Only what the scaling depends on: fit, turn and placing.
ImportOptions turnChoices(int fit, int rotation, int flips, int zoom, int shiftX, int shiftY) {
    ImportOptions initial;
    return choices(fit, 0, initial.threshold, 0, 0, 0, 0, 0, rotation, flips, zoom, shiftX, shiftY);
}

// The pending picture scaled with the fit and turn of options (once each), or null with the
// answer: kFailed with the message set, or kPoints when the page has yet to feed a browser's
// points for them.
const ScaledPicture* scaledFor(const ImportOptions& options, int& answer) {
    Page& p = page();
    answer = kFailed;
    if (!p.pending) {
        p.message = "Es wird gerade kein Bild eingelesen.";
        return nullptr;
    }
    if (p.fed && !p.pending->hasScaled(options)) {
        answer = kPoints;
        return nullptr;
    }
    const ScaledPicture& scaled = p.pending->scaled(options);
    if (!scaled.ok()) {
        p.message = scaled.error;
        return nullptr;
    }
    answer = 0;
    return &scaled;
}

// The first scaling of a file just taken in: on failure it is dropped again.
int startImport(const ImportOptions& options) {
    int answer = 0;
    if (scaledFor(options, answer) == nullptr) {
        page().pending.reset();
        return kFailed;
    }
    return kImport;
}

// The words of the choice tables, by the number of the page's list.
struct ChoiceText {
    std::string_view label;
    std::string_view tip;
};

template <typename Value, std::size_t N>
std::vector<ChoiceText> textsOf(const Choice<Value> (&table)[N]) {
    std::vector<ChoiceText> out;
    for (const Choice<Value>& c : table) {
        out.push_back({c.label, c.tip});
    }
    return out;
}

const std::vector<ChoiceText>& choiceList(int list) {
    static const std::vector<ChoiceText> lists[] = {
        textsOf(kFits), textsOf(kDithers), textsOf(kTones), textsOf(kRotations), textsOf(kFlips)};
    return lists[std::clamp(list, 0, static_cast<int>(std::size(lists)) - 1)];
}

const ChoiceText& choiceText(int list, int index) {
    const std::vector<ChoiceText>& texts = choiceList(list);
    return texts[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(texts.size()) - 1))];
}

// Where value stands in the table, as the page's list shows it.
template <typename Value, std::size_t N>
int positionOf(const Choice<Value> (&table)[N], Value value) {
    for (std::size_t n = 0; n < N; ++n) {
        if (table[n].value == value) {
            return static_cast<int>(n);
        }
    }
    return 0;
}

// The numbers and switches: 0 the threshold, 1 brightness, 2 contrast, 3 auto levels, 4 invert,
// 5 the zoom.
const Setting& settingAt(int n) {
    static const Setting* const settings[] = {&kThreshold,  &kBrightness, &kContrast,
                                              &kAutoLevels, &kInvert,     &kZoom};
    return *settings[std::clamp(n, 0, static_cast<int>(std::size(settings)) - 1)];
}

// Text for the page, valid until the next call of this.
const char* held(std::string_view text) {
    static std::string kept;
    kept = std::string(text);
    return kept.c_str();
}

// The serial settings' lists, by the number of the page's list: 0 the speeds, 1 the parities,
// 2 the data bits, 3 the stop bits, 4 the flow controls.
std::vector<std::string> sendLabels(int list) {
    std::vector<std::string> out;
    const auto numbers = [&out](const auto& values) {
        for (int v : values) {
            out.push_back(std::to_string(v));
        }
    };
    const auto words = [&out](const auto& table) {
        for (const auto& w : table) {
            out.emplace_back(w.label);
        }
    };
    switch (list) {
        case 0:
            numbers(kBauds);
            break;
        case 1:
            words(kParities);
            break;
        case 2:
            numbers(kDataBits);
            break;
        case 3:
            numbers(kStopBits);
            break;
        default:
            words(kFlows);
            break;
    }
    return out;
}

template <std::size_t N>
int positionOf(const int (&values)[N], int value) {
    const auto at = std::find(std::begin(values), std::end(values), value);
    return at == std::end(values) ? 0 : static_cast<int>(at - std::begin(values));
}

template <typename Value, std::size_t N>
int positionOf(const SettingWord<Value> (&table)[N], Value value) {
    for (std::size_t n = 0; n < N; ++n) {
        if (table[n].value == value) {
            return static_cast<int>(n);
        }
    }
    return 0;
}

// The entry at a list's position, the first for one out of range.
template <typename Entry, std::size_t N>
const Entry& entryAt(const Entry (&table)[N], int index) {
    return table[std::clamp(index, 0, static_cast<int>(N) - 1)];
}

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view word) {
    return bytes.size() >= at + word.size() &&
           std::equal(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

bool isWebP(std::span<const std::uint8_t> head) {
    return startsWith(head, 0, "RIFF") && startsWith(head, 8, "WEBP");
}

// The page's picture and last load as bytes, so that a fresh module takes them back: after a
// decode was stopped by ending the worker, and for undo and redo of a load.
class StateWriter {
  public:
    void byte(std::uint8_t b) { out.push_back(b); }
    void number(std::uint32_t n) {
        for (int i = 0; i < 4; ++i) {
            byte(static_cast<std::uint8_t>(n >> (8 * i)));
        }
    }
    void text(const std::string& t) {
        number(static_cast<std::uint32_t>(t.size()));
        out.insert(out.end(), t.begin(), t.end());
    }
    void maybe(const std::optional<std::string>& t) {
        byte(t ? 1 : 0);
        if (t) {
            text(*t);
        }
    }
    void texts(const std::vector<std::string>& ts) {
        number(static_cast<std::uint32_t>(ts.size()));
        for (const std::string& t : ts) {
            text(t);
        }
    }
    void store(const ImageStore& s) {
        text(s.FileName);
        out.insert(out.end(), s.B.begin(), s.B.end());
        for (const auto& column : s.DPunkt) {
            for (bool dark : column) {
                byte(dark ? 1 : 0);
            }
        }
    }
    std::vector<std::uint8_t> out;
};

class StateReader {
  public:
    explicit StateReader(std::span<const std::uint8_t> in) : in_(in) {}
    bool ok() const { return ok_; }
    std::uint8_t byte() {
        if (at_ >= in_.size()) {
            ok_ = false;
            return 0;
        }
        return in_[at_++];
    }
    std::uint32_t number() {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) {
            n |= std::uint32_t{byte()} << (8 * i);
        }
        return n;
    }
    std::string text() {
        const std::uint32_t n = number();
        if (!ok_ || n > in_.size() - at_) {
            ok_ = false;
            return {};
        }
        std::string t(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                      in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return t;
    }
    std::optional<std::string> maybe() {
        return byte() != 0 ? std::optional<std::string>(text()) : std::nullopt;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> ts(std::min<std::uint32_t>(number(), in_.size()));
        for (std::string& t : ts) {
            t = text();
        }
        return ts;
    }
    void store(ImageStore& s) {
        s.FileName = text();
        for (std::uint8_t& b : s.B) {
            b = byte();
        }
        for (auto& column : s.DPunkt) {
            for (bool& dark : column) {
                dark = byte() != 0;
            }
        }
    }

  private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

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
EMSCRIPTEN_KEEPALIVE int tw_open(int form, int fit, int rotation, int flips, int zoom, int shiftX,
                                 int shiftY) {
    Page& p = page();
    p.message.clear();
    p.pending.reset();
    p.fed.reset();
    // The last import's decoded copy makes its refits quick, but with the next file's it could
    // take the module past its memory: its refits decode the file again instead.
    if (p.last && p.last->source) {
        p.last->source->releaseCopies();
    }
    if (isWebP(p.input)) {
        if (p.input.size() > kMaxImportBytes) {
            p.message = tooLargeReason(kMaxImportBytes);
            return kFailed;
        }
        p.format = "WebP";
        // Refused before the browser decodes it when its header is beyond the import's limits;
        // 0 x 0 where the header does not say (the browser finds out).
        std::tie(p.browserWidth, p.browserHeight) =
            webpSize(p.input).value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
        p.input = {};
        if (p.browserWidth != 0) {
            p.message = sizeRefusal(p.format, p.browserWidth, p.browserHeight);
            if (!p.message.empty()) {
                return kFailed;
            }
        }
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
    // Handed over, not copied: the core decodes every kind it reads, as the converter does.
    p.pending.emplace(std::string(), std::move(file.bytes));
    return startImport(turnChoices(fit, rotation, flips, zoom, shiftX, shiftY));
}

// Takes a file of BASIC lines (".bas", ".txt") in the input buffer: its lines as they are
// become the last load, what they draw its picture, as the window opens one. kFailed, naming
// the refused line by its number in the file, changes nothing.
EMSCRIPTEN_KEEPALIVE int tw_open_lines(int form) {
    Page& p = page();
    p.message.clear();
    p.pending.reset();
    p.fed.reset();
    const std::vector<std::uint8_t> bytes = std::move(p.input);
    p.input = {};
    if (bytes.size() > kMaxBasicFileBytes) {
        p.message = tooLargeReason(kMaxBasicFileBytes);
        return kFailed;
    }
    const LoadResult result = loadBasicLines(bytes, p.store, formOf(form));
    if (!result.ok()) {
        return failedWith(*result.failure);
    }
    return show(result);
}

// Shows what lines of the text area draw, the text (UTF-8) in the input buffer: with marked
// != 0 it is the marked text and firstNumber the number of the line it starts in; otherwise it
// is the whole text, of which the lines after the last report line are taken. They become the
// last load, so that copying, saving and sending take them. kFailed with the refused line's
// number and reason in tw_message changes nothing.
EMSCRIPTEN_KEEPALIVE int tw_show_lines(int marked, std::uint32_t firstNumber, int form) {
    Page& p = page();
    p.message.clear();
    std::vector<std::string> lines(1);
    for (const std::uint8_t byte : p.input) {
        if (byte == '\n') {
            if (!lines.back().empty() && lines.back().back() == '\r') {
                lines.back().pop_back();
            }
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(byte);
        }
    }
    p.input = {};
    std::size_t first = std::max<std::uint32_t>(firstNumber, 1);
    if (marked == 0) {
        const std::size_t from = afterLastReport(lines);
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(from));
        first = from + 1;
    }
    const ShownLines shown = showLines(lines, first);
    if (!shown.ok()) {
        return failedWith(*shown.failure);
    }
    LoadResult result;
    result.picture = shown.picture;
    result.picture.FileName = p.store.FileName;
    result.lines = shown.lines;
    result.form = formOf(form);
    return show(result);
}

// The format that tw_open left to the browser ("WebP").
EMSCRIPTEN_KEEPALIVE const char* tw_format() {
    return page().format.c_str();
}

// That picture's size as its header gives it (0 where it does not say), within the import's
// limits: the browser decodes it reduced when it is large.
EMSCRIPTEN_KEEPALIVE std::uint32_t tw_browser_width() {
    return page().browserWidth;
}
EMSCRIPTEN_KEEPALIVE std::uint32_t tw_browser_height() {
    return page().browserHeight;
}

// The picture the browser decodes: its size as it is seen (width x height) and the points it
// gives (decodedWidth x decodedHeight, smaller when it decoded the picture reduced; 0: the
// same). kImport, or kFailed with the core's reason for a picture beyond the import's limits,
// which the page asks before the browser decodes a single point. Its points then come in
// strips for each fit and turn the dialog shows.
EMSCRIPTEN_KEEPALIVE int tw_open_rgba(std::uint32_t width, std::uint32_t height,
                                      std::uint32_t decodedWidth, std::uint32_t decodedHeight) {
    Page& p = page();
    p.message.clear();
    p.pending.reset();
    p.fed.reset();
    if (!p.strips.begin(p.format, width, height, decodedWidth, decodedHeight, {})) {
        p.message = p.strips.finish().error;
        return kFailed;
    }
    p.strips.finish();
    p.pending.emplace(std::string(), std::vector<std::uint8_t>(), width, height, p.format);
    p.fed = BrowserPicture{width, height, decodedWidth != 0 ? decodedWidth : width,
                           decodedHeight != 0 ? decodedHeight : height};
    return kImport;
}

// The browser's points for one scaling of the pending picture: begin with its fit and turn,
// then each strip of rows into the buffer tw_strip_input gives and tw_strip_rows, then
// tw_strip_end keeps the scaling.
EMSCRIPTEN_KEEPALIVE void tw_strip_begin(int fit, int rotation, int flips, int zoom, int shiftX,
                                         int shiftY) {
    Page& p = page();
    if (p.fed) {
        p.strips.begin(p.format, p.fed->width, p.fed->height, p.fed->decodedWidth,
                       p.fed->decodedHeight,
                       turnChoices(fit, rotation, flips, zoom, shiftX, shiftY));
    }
}

// A buffer for `rows` rows of the decoded picture, RGBA, not premultiplied; valid until the
// next call of this. Null for more than a strip's worth (16 MiB), or with no picture fed.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tw_strip_input(std::uint32_t rows) {
    Page& p = page();
    const std::uint64_t bytes = p.fed ? std::uint64_t{4} * p.fed->decodedWidth * rows : 0;
    if (bytes == 0 || bytes > (16u << 20)) {
        return nullptr;
    }
    p.input.assign(static_cast<std::size_t>(bytes), 0);
    return p.input.data();
}

EMSCRIPTEN_KEEPALIVE void tw_strip_rows(std::uint32_t firstRow, std::uint32_t count) {
    Page& p = page();
    if (p.fed && std::uint64_t{4} * p.fed->decodedWidth * count <= p.input.size()) {
        p.strips.rows(p.input.data(), firstRow, count);
    }
}

EMSCRIPTEN_KEEPALIVE void tw_strip_end() {
    Page& p = page();
    p.input = {};
    ScaledPicture scaled = p.strips.finish();
    if (p.pending && p.fed) {
        p.pending->keepScaled(std::move(scaled));
    }
}

// The pending picture with these choices, into the import's own preview: 0; kFailed with the
// reason in tw_message and the empty picture in the preview; or kPoints, when the page is to
// feed the browser's points for this fit and turn first.
EMSCRIPTEN_KEEPALIVE int tw_import_preview(int fit, int dither, int threshold, int invert, int tone,
                                           int brightness, int contrast, int autoLevels,
                                           int rotation, int flips, int zoom, int shiftX,
                                           int shiftY) {
    Page& p = page();
    const ImportOptions options =
        choices(fit, dither, threshold, invert, tone, brightness, contrast, autoLevels, rotation,
                flips, zoom, shiftX, shiftY);
    int answer = 0;
    const ScaledPicture* scaled = scaledFor(options, answer);
    if (scaled == nullptr) {
        if (answer == kFailed) {
            paint(ImageStore{}, p.importPreview);
        }
        return answer;
    }
    // What OK would load, into a fresh store: the preview shows it.
    const LoadResult trial = loadScaled(*scaled, options, ImageStore{}, OutputForm{});
    paint(trial.picture, p.importPreview);
    p.trialReport = trial.findings.value_or(std::string());
    return 0;
}

// How many preview pixels a screen point of the pending picture takes, so that a drag over
// the preview moves it by whole points.
EMSCRIPTEN_KEEPALIVE int tw_import_scale() {
    return previewScale(machineOf(fittedToForm(ImportOptions{}, page().form).machine));
}

// How much a notch of the wheel or a step of the zoom's box enlarges, in per cent.
EMSCRIPTEN_KEEPALIVE int tw_zoom_step() {
    return kZoomStep;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_import_pixels() {
    return page().importPreview.pixels().data();
}

// The report line the pending picture gets with the last choices shown.
EMSCRIPTEN_KEEPALIVE const char* tw_import_report() {
    return page().trialReport.c_str();
}

// Loads the pending picture with these choices into the page's store; kFailed on failure, with
// store and text as they were; kPoints as tw_import_preview.
EMSCRIPTEN_KEEPALIVE int tw_import_accept(int fit, int dither, int threshold, int invert, int tone,
                                          int brightness, int contrast, int autoLevels,
                                          int rotation, int flips, int zoom, int shiftX, int shiftY,
                                          int form) {
    Page& p = page();
    // Fitted into the form's columns; a picture the core decodes is fitted anew when the form
    // changes, one the browser decoded is not (its points are gone).
    p.form = formOf(form);
    const ImportOptions options =
        choices(fit, dither, threshold, invert, tone, brightness, contrast, autoLevels, rotation,
                flips, zoom, shiftX, shiftY);
    const bool ours = !p.fed;
    int answer = 0;
    const ScaledPicture* scaled = scaledFor(options, answer);
    if (scaled == nullptr) {
        return answer;
    }
    LoadResult result = loadScaled(*scaled, options, p.store, formOf(form));
    if (!result.ok()) {
        return failedWith(*result.failure);
    }
    if (ours) {
        // The load keeps the picture, for the other form.
        result.source = std::make_shared<PictureImport>(std::move(*p.pending));
        p.pending.reset();
    }
    p.fed.reset();
    return show(result);
}

// The last load again in another form, as the switches ask when one changes after a load; 3
// when nothing has been loaded yet.
EMSCRIPTEN_KEEPALIVE int tw_reform(int form) {
    Page& p = page();
    p.message.clear();
    p.form = formOf(form);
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

// The import's choices as the dialogs name them: list 0 the fits, 1 the renderings, 2 the
// tones, 3 the rotations, 4 the flips; entries in the order of their values' positions, which
// is what the other calls take.
EMSCRIPTEN_KEEPALIVE int tw_choice_count(int list) {
    return static_cast<int>(choiceList(list).size());
}
EMSCRIPTEN_KEEPALIVE const char* tw_choice_label(int list, int index) {
    return held(choiceText(list, index).label);
}
EMSCRIPTEN_KEEPALIVE const char* tw_choice_tip(int list, int index) {
    return held(choiceText(list, index).tip);
}
// The position of the choice a fresh import starts with; -1 for the flips, none of which is on.
EMSCRIPTEN_KEEPALIVE int tw_choice_initial(int list) {
    const ImportOptions initial;
    switch (list) {
        case 0:
            return positionOf(kFits, initial.fit);
        case 1:
            return positionOf(kDithers, initial.dither);
        case 2:
            return positionOf(kTones, initial.tone);
        case 3:
            return positionOf(kRotations, initial.rotation);
        default:
            return -1;
    }
}

EMSCRIPTEN_KEEPALIVE const char* tw_setting_label(int n) {
    return held(settingAt(n).label);
}
EMSCRIPTEN_KEEPALIVE const char* tw_setting_tip(int n) {
    return held(settingAt(n).tip);
}
EMSCRIPTEN_KEEPALIVE int tw_setting_min(int n) {
    return settingAt(n).min;
}
EMSCRIPTEN_KEEPALIVE int tw_setting_max(int n) {
    return settingAt(n).max;
}
EMSCRIPTEN_KEEPALIVE int tw_setting_initial(int n) {
    return settingAt(n).initial;
}

// The serial port's settings as the send dialog lists them: see sendLabels for the lists.
EMSCRIPTEN_KEEPALIVE int tw_send_choice_count(int list) {
    return static_cast<int>(sendLabels(list).size());
}
EMSCRIPTEN_KEEPALIVE const char* tw_send_choice_label(int list, int index) {
    const std::vector<std::string> labels = sendLabels(list);
    return held(labels[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(labels.size()) - 1))]);
}
// The position of the machine's own setting after a reset, which the dialog offers first.
EMSCRIPTEN_KEEPALIVE int tw_send_choice_initial(int list) {
    const SendSettings initial;
    switch (list) {
        case 0:
            return positionOf(kBauds, initial.baud);
        case 1:
            return positionOf(kParities, initial.parity);
        case 2:
            return positionOf(kDataBits, initial.dataBits);
        case 3:
            return positionOf(kStopBits, initial.stopBits);
        default:
            return positionOf(kFlows, initial.flow);
    }
}

// Takes the settings (positions in the lists) for the lines below and for sending, and answers
// how to send, as JSON: "open" the options of the browser's SerialPort.open (the page does
// XON/XOFF itself, so the port's own flow control stays off), "xon" whether to heed XON/XOFF,
// "piece" the bytes written at a time, "pauseMs" the pause after each line end, "xoffLimitMs"
// how long an XOFF may hold, "byteMs" how long a byte takes on the line, "waitMs" how often a
// wait looks at the cancel, and the flow and end bytes. The pacing is the core's sender's.
EMSCRIPTEN_KEEPALIVE const char* tw_send_choose(int baud, int parity, int dataBits, int stopBits,
                                                int flow) {
    SendSettings& s = page().send;
    s.baud = entryAt(kBauds, baud);
    s.parity = entryAt(kParities, parity).value;
    s.dataBits = entryAt(kDataBits, dataBits);
    s.stopBits = entryAt(kStopBits, stopBits);
    s.flow = entryAt(kFlows, flow).value;
    const bool xon = s.flow == FlowControl::XonXoff;
    const SendControl control;
    const Pacing& pacing = control.machine->pacing;
    const char* parityName = s.parity == Parity::Even  ? "even"
                             : s.parity == Parity::Odd ? "odd"
                                                       : "none";
    return held("{\"open\":{\"baudRate\":" + std::to_string(s.baud) +
                ",\"dataBits\":" + std::to_string(s.dataBits) +
                ",\"stopBits\":" + std::to_string(s.stopBits) + ",\"parity\":\"" + parityName +
                "\",\"flowControl\":\"none\"},\"xon\":" + (xon ? "true" : "false") +
                ",\"piece\":" + std::to_string(pieceFor(s, pacing)) +
                ",\"pauseMs\":" + std::to_string(xon ? 0 : pacing.lineEndPause.count()) +
                ",\"xoffLimitMs\":" + std::to_string(control.xoffLimit.count()) +
                ",\"byteMs\":" + std::to_string(1000.0 * bitsPerByte(s) / s.baud) +
                ",\"waitMs\":" + std::to_string(kWaitSlice.count()) +
                ",\"xonByte\":" + std::to_string(kXon) + ",\"xoffByte\":" + std::to_string(kXoff) +
                ",\"endByte\":" + std::to_string(kEndOfFile) + "}");
}

// What the user types on the machine first for the settings taken last: the OPEN line, then
// the LOAD line.
EMSCRIPTEN_KEEPALIVE const char* tw_send_open_line() {
    return held(machineOpenLine(page().send));
}
EMSCRIPTEN_KEEPALIVE const char* tw_send_load_line() {
    return held(kMachineLoadLine);
}
// "9600 Baud, 8N1, XON/XOFF".
EMSCRIPTEN_KEEPALIVE const char* tw_send_describe() {
    return held(describeSettings(page().send));
}

// Drops the pending picture: "Abbrechen" changes nothing.
EMSCRIPTEN_KEEPALIVE void tw_import_cancel() {
    page().pending.reset();
    page().fed.reset();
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

// What the last load's lines draw on the pocket computer's screen, RGBA row by row.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_screen() {
    return page().screen.data();
}

// The page's own info text: what it does and the three ways the lines get into the machine.
EMSCRIPTEN_KEEPALIVE const char* tw_info() {
    static const std::string kE500Size =
        std::to_string(kPcE500.width) + " x " + std::to_string(kPcE500.height);
    static const std::string info =
        std::string("Tamrilo im Browser  v") + kVersionText +
        "\nMacht aus einem Bild GCURSOR/GPRINT-Zeilen in BASIC für den Bildschirm des "
        "Sharp PC-E500 (" +
        kE500Size + " Punkte): einfarbige PCX-Bilder von " + kE500Size +
        " Punkten unmittelbar, PNG, JPEG, GIF, BMP, netpbm und farbige PCX über »Bild anpassen«, "
        "mit denselben Decodern und Farbprofilen wie tamrilo-convert. Die Seite arbeitet "
        "ohne Netz; das Bild verlässt den Rechner nicht."
        "\n\nSo kommen die Zeilen in den PC-E500:"
        "\n1. Eintippen: NEW, dann die Zeilen abtippen und mit RUN starten."
        "\n2. Über das Kabel: auf dem PC-E500 OPEN mit den Einstellungen der Schnittstelle "
        "und LOAD \"COM:\" eingeben, dann die gespeicherten Zeilen mit einem "
        "Terminalprogramm oder tamrilo-convert --send senden."
        "\n3. Mit »An den PC-E500 senden …« von dieser Seite, wo der Browser Web Serial "
        "kennt."
        "\n\nZeilen markieren, dann »Kopieren« oder »Speichern« drücken; ohne Markierung "
        "gelten die Zeilen des letzten Ladens.";
    return info.c_str();
}

// How the page's numbers carry switches, as JSON: "form" the bit of each output switch (by
// the page's element ids), "flips" the bit of each flip in the core's table.
EMSCRIPTEN_KEEPALIVE const char* tw_layout() {
    std::string flips;
    for (int n = 0; n < static_cast<int>(std::size(kFlips)); ++n) {
        flips += (n == 0 ? "" : ",") + std::to_string(1 << n);
    }
    return held("{\"form\":{\"full\":" + std::to_string(kFullWidthBit) +
                ",\"program\":" + std::to_string(kProgramBit) +
                ",\"hex\":" + std::to_string(kHexBit) + "},\"flips\":[" + flips + "]}");
}

// The page's state (its picture and last load) as bytes, in tw_state_size; valid until the
// next call of this.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_state() {
    Page& p = page();
    StateWriter w;
    w.store(p.store);
    w.byte(p.last ? 1 : 0);
    if (p.last) {
        const LoadResult& l = *p.last;
        w.maybe(l.findings);
        w.maybe(l.report);
        w.texts(l.warnings);
        w.texts(l.lines);
        w.store(l.picture);
        w.byte(l.form.fullWidth ? 1 : 0);
        w.byte(l.form.program ? 1 : 0);
        w.byte(l.form.hex ? 1 : 0);
    }
    p.state = std::move(w.out);
    return p.state.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t tw_state_size() {
    return page().state.size();
}

// Takes back a state from tw_state, handed in through tw_input: 0, or kFailed for bytes that
// are not one.
EMSCRIPTEN_KEEPALIVE int tw_restore() {
    Page& p = page();
    StateReader r(p.input);
    ImageStore store;
    r.store(store);
    std::optional<LoadResult> last;
    if (r.byte() != 0) {
        LoadResult l;
        l.findings = r.maybe();
        l.report = r.maybe();
        l.warnings = r.texts();
        l.lines = r.texts();
        r.store(l.picture);
        l.form.fullWidth = r.byte() != 0;
        l.form.program = r.byte() != 0;
        l.form.hex = r.byte() != 0;
        last = std::move(l);
    }
    p.input = {};
    if (!r.ok()) {
        return kFailed;
    }
    p.pending.reset();
    p.fed.reset();
    if (last) {
        show(*last);
    } else {
        p.last.reset();
        p.store = store;
        p.report.clear();
        p.lines.clear();
        p.text.clear();
        p.lineCount = 0;
        paint(p.store, p.preview);
        showScreen(Screen{}, p.screen);
    }
    p.store = store;
    p.message.clear();
    return kLoaded;
}

// Paints the empty picture and the empty screen, as before the first load.
EMSCRIPTEN_KEEPALIVE void tw_start() {
    paint(page().store, page().preview);
    showScreen(Screen{}, page().screen);
}

}  // extern "C"
