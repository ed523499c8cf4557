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
#include <vector>

#include "Version.h"
#include "codegen/OutputForm.h"
#include "image/ImageStore.h"
#include "image/PcxFile.h"
#include "import/Decoder.h"
#include "import/Import.h"
#include "import/Orientation.h"
#include "import/RgbaStrips.h"
#include "load/Load.h"
#include "preview/PreviewPainter.h"
#include "preview/RgbaCanvas.h"
#include "screen/Screen.h"
#include "serial/LineSender.h"
#include "serial/SendSettings.h"

namespace {

using namespace tamrilo;

// What tw_open and tw_open_rgba answer.
enum Answer : int {
    kLoaded = 0,   // report, lines and warnings are ready
    kImport = 1,   // scaled: the page asks for the import's choices, then accepts or not
    kBrowser = 2,  // a format the browser decodes: hand its points to tw_open_rgba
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
    std::vector<std::uint8_t> input;       // the bytes the script put in
    std::string format;                    // of a picture the browser is to decode
    bool browserTurns = false;             // its EXIF orientation swaps width and height
    std::optional<PictureImport> pending;  // a picture being imported, while the user chooses
    std::optional<BrowserPicture> fed;     // the pending picture's points come from the page
    RgbaStrips strips;                     // the scaling the page is feeding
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

// The choices as the page's controls give them: each list's position in the core's table, the
// flips as a set of positions (bit n for kFlips[n]). Numbers are left as they come: the
// rendering and the report clamp them themselves.
ImportOptions choices(int fit, int dither, int threshold, int invert, int tone, int brightness,
                      int contrast, int autoLevels, int rotation, int flips) {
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
    return fittedToForm(options, page().form);
}

// Only what the scaling depends on.
ImportOptions turnChoices(int fit, int rotation, int flips) {
    ImportOptions initial;
    return choices(fit, 0, initial.threshold, 0, 0, 0, 0, 0, rotation, flips);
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

// The numbers and switches: 0 the threshold, 1 brightness, 2 contrast, 3 auto levels, 4 invert.
const Setting& settingAt(int n) {
    static const Setting* const settings[] = {&kThreshold, &kBrightness, &kContrast, &kAutoLevels,
                                              &kInvert};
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
EMSCRIPTEN_KEEPALIVE int tw_open(int form, int fit, int rotation, int flips) {
    Page& p = page();
    p.message.clear();
    p.pending.reset();
    p.fed.reset();
    p.browserTurns = false;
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
        p.browserTurns = storedTurned(file.bytes);
        return kBrowser;
    }
    // Up to 32 MiB: handed over, not copied.
    p.pending.emplace(std::string(), std::move(file.bytes));
    return startImport(turnChoices(fit, rotation, flips));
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

// 1 when the browser shows that picture with width and height swapped (its EXIF orientation
// turns it by a quarter), so that its header's size is the other way round.
EMSCRIPTEN_KEEPALIVE int tw_browser_turns() {
    return page().browserTurns ? 1 : 0;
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
EMSCRIPTEN_KEEPALIVE void tw_strip_begin(int fit, int rotation, int flips) {
    Page& p = page();
    if (p.fed) {
        p.strips.begin(p.format, p.fed->width, p.fed->height, p.fed->decodedWidth,
                       p.fed->decodedHeight, turnChoices(fit, rotation, flips));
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
                                           int rotation, int flips) {
    Page& p = page();
    const ImportOptions options = choices(fit, dither, threshold, invert, tone, brightness,
                                          contrast, autoLevels, rotation, flips);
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
                                          int rotation, int flips, int form) {
    Page& p = page();
    // Fitted into the form's columns; a picture the core decodes is fitted anew when the form
    // changes, one the browser decoded is not (its points are gone).
    p.form = formOf(form);
    const ImportOptions options = choices(fit, dither, threshold, invert, tone, brightness,
                                          contrast, autoLevels, rotation, flips);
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
// how long an XOFF may hold, "byteMs" how long a byte takes on the line. The pacing is the
// core's sender's.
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
    const int bits = 1 + s.dataBits + (s.parity != Parity::None ? 1 : 0) + s.stopBits;
    const char* parityName = s.parity == Parity::Even  ? "even"
                             : s.parity == Parity::Odd ? "odd"
                                                       : "none";
    // With XON/XOFF two bytes at a time, so that the machine gets at most four more after it
    // says XOFF; without, small pieces, so that a cancel is seen soon even at 300 baud.
    const int piece = xon ? 2 : 16;
    return held("{\"open\":{\"baudRate\":" + std::to_string(s.baud) +
                ",\"dataBits\":" + std::to_string(s.dataBits) +
                ",\"stopBits\":" + std::to_string(s.stopBits) + ",\"parity\":\"" + parityName +
                "\",\"flowControl\":\"none\"},\"xon\":" + (xon ? "true" : "false") +
                ",\"piece\":" + std::to_string(piece) +
                ",\"pauseMs\":" + std::to_string(xon ? 0 : control.lineEndPause.count()) +
                ",\"xoffLimitMs\":" + std::to_string(control.xoffLimit.count()) +
                ",\"byteMs\":" + std::to_string(1000.0 * bits / s.baud) + "}");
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
