// Feeds arbitrary bytes through the whole core path and checks what must hold for any input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "codegen/GPrint.h"
#include "codegen/OutputForm.h"
#include "image/PcxReader.h"
#include "preview/PreviewPainter.h"
#include "screen/Screen.h"
#include "tests/CoreAsText.h"

namespace {

using namespace tamrilo;

// Counts and bounds every drawing call.
class RecordingCanvas : public Canvas {
  public:
    int fills = 0;
    int lines = 0;
    Color brush = 0;
    void setBrushColor(Color c) override { brush = c; }
    void setPenColor(Color) override {}
    NO_COVERAGE void fillRect(const Rect& r) override {
        CHECK(r.Left >= 0 && r.Right <= kPreviewWidth - 1 && r.Left <= r.Right);
        CHECK(r.Top >= 0 && r.Bottom <= kPreviewHeight - 1 && r.Top <= r.Bottom);
        ++fills;
    }
    void polyline(const Point* p, std::size_t n) override {
        CHECK(n == 2 && p[0].X == p[1].X && p[0].Y == 0 && p[1].Y == kPreviewHeight - 1);
        ++lines;
    }
};

// Decimal 0 to 255 without leading zeros, followed by ';'.
NO_COVERAGE bool readValue(const std::string& s, std::size_t& pos) {
    const std::size_t start = pos;
    unsigned v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + static_cast<unsigned>(s[pos] - '0');
        ++pos;
        if (pos - start > 3) {
            return false;
        }
    }
    const bool leadingZero = pos - start > 1 && s[start] == '0';
    if (pos == start || leadingZero || v > 255 || pos >= s.size() || s[pos] != ';') {
        return false;
    }
    ++pos;
    return true;
}

// One line of the generator: its number, statement part and exactly `values` values.
NO_COVERAGE bool matchesGrammar(const std::string& line, const std::string& head, int values) {
    if (line.compare(0, head.size(), head) != 0) {
        return false;
    }
    std::size_t pos = head.size();
    for (int n = 0; n < values; ++n) {
        if (!readValue(line, pos)) {
            return false;
        }
    }
    return pos == line.size();
}

const char* const kHeads[16] = {
    "10 GPRINT ",
    "11 GPRINT ",
    "12 GCURSOR (0,15):GPRINT ",
    "13 GPRINT ",
    "14 GCURSOR (0,23):GPRINT ",
    "15 GPRINT ",
    "16 GCURSOR (0,31):GPRINT ",
    "17 GPRINT ",
    "20 GCURSOR (49,7): GPRINT ",
    "21 GPRINT ",
    "22 GCURSOR (49,15): GPRINT ",
    "23 GPRINT ",
    "24 GCURSOR (49,23): GPRINT ",
    "25 GPRINT ",
    "26 GCURSOR (49,31): GPRINT ",
    "27 GPRINT ",
};
const int kValues[16] = {24, 25, 24, 25, 24, 25, 24, 25, 23, 25, 23, 25, 23, 25, 23, 25};

struct Earlier {
    ImageStore store;
    LineMemo memo;
};

// A store that already holds a picture, and a memo with the user's text and an earlier load.
const Earlier& earlier() {
    static const Earlier e = [] {
        Earlier x;
        x.store.FileName = "/frueher/bild.pcx";
        for (std::size_t k = 0; k < x.store.B.size(); ++k) {
            x.store.B[k] = static_cast<std::uint8_t>(k * 37 + 11);
        }
        rebuildPoints(x.store);
        x.memo.appendLine("Text des Benutzers");
        x.memo.appendLine("v5 Byte/Z.30");
        GPrint(x.store, x.memo);
        return x;
    }();
    return e;
}

NO_COVERAGE int countDark(const ImageStore& store) {
    int dark = 0;
    for (const auto& column : store.DPunkt) {
        for (bool p : column) {
            dark += p;
        }
    }
    return dark;
}

// The lines, run on the model of the pocket computer's screen, draw the picture's columns
// below `columns` and nothing right of them.
template <typename Lines>
NO_COVERAGE void checkScreenShows(const Lines& lines, const ImageStore& store, int columns) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    const Machine& m = store.screen();
    const ScreenRun run = runLines(text, m);
    CHECK(run.ok());
    CHECK(run.waitLine == (lines.back() == kProgramLastLine ? lines.size() : 0));
    for (int x = 0; x < m.width; ++x) {
        for (int y = 0; y < m.height; ++y) {
            CHECK(run.screen.dark(x, y) == (x < columns && store.DPunkt[x][y]));
        }
    }
}

// A line of the hexadecimal form: the decimal line's statements, then its values as two
// upper-case digits each between '"' and '";'.
NO_COVERAGE bool isHexOf(const std::string& hex, const std::string& decimal) {
    const std::size_t head = decimal.rfind("GPRINT ") + 7;
    const auto values = static_cast<std::size_t>(std::count(decimal.begin(), decimal.end(), ';'));
    if (hex.size() != head + 2 * values + 3 || hex.compare(0, head, decimal, 0, head) != 0 ||
        hex[head] != '"' || hex.compare(hex.size() - 2, 2, "\";") != 0) {
        return false;
    }
    return std::all_of(hex.begin() + static_cast<std::ptrdiff_t>(head) + 1, hex.end() - 2,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Earlier& before = earlier();
    auto store = std::make_unique<ImageStore>(before.store);
    LineMemo memo = before.memo;
    const std::size_t earlierLines = memo.lineCount();

    const PcxReport report = decodePcx({data, size}, *store, memo);

    CHECK(report.pictureBytes >= 0 && report.pictureBytes <= kPictureBytes);
    CHECK(store->FileName == before.store.FileName);
    // The tail that this file did not supply keeps the earlier picture.
    if (report.pictureBytes < kPictureBytes) {
        for (int k = report.pictureBytes; k <= kPictureBytes; ++k) {
            CHECK(store->B[k] == before.store.B[k]);
        }
    }
    fuzz::checkPointsAgreeWithB(*store);
    // The version line, with the bytes-per-line text once the file reached byte 66.
    const std::size_t reportLines = size >= 2 ? 1 : 0;
    CHECK(memo.lineCount() == earlierLines + reportLines);
    if (reportLines == 1) {
        std::string expected = "v" + std::to_string(data[1]);
        if (size >= 67) {
            expected += " Byte/Z." + std::to_string(data[66]);
        }
        CHECK(memo.line(earlierLines) == expected);
    }

    GPrint(*store, memo);
    CHECK(memo.lineCount() == earlierLines + reportLines + kGPrintLines);
    for (std::size_t n = 0; n < earlierLines; ++n) {
        CHECK(memo.line(n) == before.memo.line(n));
    }
    for (int n = 0; n < kGPrintLines; ++n) {
        const std::string& line = memo.line(earlierLines + reportLines + n);
        CHECK(matchesGrammar(line, kHeads[n], kValues[n]));
    }

    std::vector<std::string> sixteen;
    for (int n = 0; n < kGPrintLines; ++n) {
        sixteen.push_back(memo.line(earlierLines + reportLines + n));
    }
    checkScreenShows(sixteen, *store, 97);
    const std::vector<std::string> forty = gprintLinesFullWidth(*store);
    CHECK(forty.size() == kGPrintLinesFullWidth);
    CHECK(std::equal(sixteen.begin(), sixteen.end(), forty.begin()));
    for (const std::string& line : forty) {
        CHECK(line.size() <= 124);
    }
    checkScreenShows(forty, *store, kWidth);

    // All forms at once: the forty lines in hexadecimal inside the program.
    const std::vector<std::string> program = basicLines(*store, {true, true, true});
    CHECK(program.size() == forty.size() + 2);
    CHECK(program.front() == kProgramFirstLine && program.back() == kProgramLastLine);
    for (std::size_t n = 0; n < forty.size(); ++n) {
        CHECK(isHexOf(program[n + 1], forty[n]));
    }
    checkScreenShows(program, *store, kWidth);

    RecordingCanvas canvas;
    Rect rc;
    paintPreview(*store, canvas, rc);
    CHECK(canvas.lines == 4);
    CHECK(canvas.fills == 1 + countDark(*store));

    // The second machine reads the same file by its rows into its own screen, whose lines in
    // every form draw it whole and stay within its longest line.
    auto g850 = std::make_unique<ImageStore>();
    g850->machine = MachineId::PcG850V;
    const PcxReport g850Report = decodePcx({data, size}, *g850);
    CHECK(g850Report.pictureBytes >= 0 && g850Report.pictureBytes <= kPcG850V.pictureBytes());
    fuzz::checkPointsAgreeWithB(*g850);
    for (const OutputForm form : {OutputForm{false, false, false, MachineId::PcG850V},
                                  OutputForm{false, true, true, MachineId::PcG850V}}) {
        const std::vector<std::string> lines = basicLines(*g850, form);
        for (const std::string& line : lines) {
            CHECK(line.size() <= kPcG850V.basic.longestLine);
        }
        checkScreenShows(lines, *g850, kPcG850V.width);
    }
    return 0;
}
