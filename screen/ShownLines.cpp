/*
 * Runs text lines on the screen model and gives back either the picture they draw or a German
 * reason for refusing them. `showLines` joins the lines into one text for `runLines` and passes
 * the screen to `storeOf` only when the run succeeded; `afterLastReport` finds the index from
 * which lines may be taken.
 */
#include "screen/ShownLines.h"

namespace tamrilo {

std::size_t afterLastReport(const std::vector<std::string>& lines) {
    // `n` stays one above the index it looks at, so the unsigned count ends at 0 without wrapping.
    for (std::size_t n = lines.size(); n > 0; --n) {
        const std::string& line = lines[n - 1];
        const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
        if (!blank && !isBasicLine(line)) {
            return n;
        }
    }
    return 0;
}

ImageStore storeOf(const Screen& screen, const Machine& machine) {
    ImageStore store;
    store.machine = machine.id;
    const int bytesPerRow = machine.bytesPerRow();
    for (int y = 0; y < machine.height; ++y) {
        for (int k = 0; k < bytesPerRow; ++k) {
            // Starts all light; each dark dot clears its bit, the leftmost being 0x80. With only
            // dots 0 and 7 dark, 255 becomes 0x7F, then 0x7E.
            unsigned byte = 255;
            for (int j = 0; j < 8; ++j) {
                const int x = 8 * k + j;
                store.DPunkt[x][y] = screen.dots[y][x];
                if (screen.dots[y][x]) {
                    byte &= ~(0x80u >> j);
                }
            }
            store.B[bytesPerRow * y + k] = static_cast<std::uint8_t>(byte);
        }
    }
    return store;
}

ShownLines showLines(const std::vector<std::string>& lines, std::size_t firstNumber,
                     const Machine& machine) {
    ShownLines shown;
    shown.lines = lines;
    // Empty lines at the end are no part of what is shown, copied or sent.
    while (!shown.lines.empty() &&
           shown.lines.back().find_first_not_of(" \t\r") == std::string::npos) {
        shown.lines.pop_back();
    }
    std::string text;
    bool any = false;
    // Empty lines go in as well, so that the run's line count keeps step with the index in
    // `lines`.
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
        any = any || line.find_first_not_of(" \t\r") != std::string::npos;
    }
    if (!any) {
        shown.failure = Failure{FailureKind::BadLine,
                                "Es gibt keine Zeilen zu zeigen: erst eine Grafik laden, "
                                "BASIC-Zeilen öffnen oder Zeilen markieren."};
        return shown;
    }
    const ScreenRun run = runLines(text, machine);
    if (!run.ok()) {
        shown.failure = Failure{FailureKind::BadLine,
                                "Zeile " + std::to_string(firstNumber + run.badLine - 1) + " („" +
                                    quotedLine(run.lineText) + "“): " + run.reason()};
        return shown;
    }
    shown.picture = storeOf(run.screen, machine);
    return shown;
}

}  // namespace tamrilo
