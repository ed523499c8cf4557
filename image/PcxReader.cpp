/*
 * Unpacks run-length coded one-bit picture data into store.B and collects on the way what the user
 * should be told. decodePcx makes one pass over the bytes, header first, then literals and runs;
 * checkHeader afterwards compares the header with the screen, and rebuildPoints gets the filled
 * store. The findings travel in PcxReport, which warnings() and reportLine() turn into text. No
 * file is refused here: a wrong mark, layout or window is reported and decoding goes on. Screens
 * with pcxByRows follow the file's own row length; the others take the picture bytes as one
 * unbroken stream.
 */
#include "image/PcxReader.h"

#include <algorithm>

#include "image/PcxHeader.h"

namespace tamrilo {

namespace {

constexpr int kVersionOffset = pcx::kVersion;
constexpr int kBytesPerLineOffset = pcx::kBytesPerLine;
constexpr int kHeaderSize = pcx::kHeaderSize;
constexpr std::uint8_t kPcxMark = pcx::kMark;
constexpr std::uint8_t kLiteralLimit = 192;  // 0xC0 and below are literal picture bytes
constexpr std::uint8_t kMissingRunValue = 0xFF;

// Unchecked: the caller makes sure that at + 1 lies within data. The call below needs its
// namespace, because a plain le16 in here finds only this span version.
std::uint32_t le16(std::span<const std::uint8_t> data, std::size_t at) {
    return tamrilo::le16(&data[at]);
}

// The warnings about a one-bit, one-plane PCX header that does not describe the screen.
void checkHeader(std::span<const std::uint8_t> data, PcxReport& report) {
    using namespace pcx;
    const Machine& screen = machineOf(report.machine);
    // Tested before the length check below, since byte 65 is enough to tell the layout. A file
    // reported here leaves at the next test, so otherLayout never comes together with the window,
    // row or palette findings.
    if (data.size() > kPlanes && data[0] == kMark &&
        (data[kBitsPerPixel] != 1 || data[kPlanes] != 1)) {
        report.otherLayout = {data[kBitsPerPixel], data[kPlanes]};
    }
    // 68 bytes cover every field read from here on, the last being bytes 66 and 67.
    if (data.size() < kPaletteInfo || data[0] != kMark || data[kBitsPerPixel] != 1 ||
        data[kPlanes] != 1) {
        return;
    }
    // Both limits belong to the window, hence + 1: 0 to 239 is 240 points wide. The casts to int
    // come before the subtraction so that a reversed window gives a negative size instead of
    // wrapping round.
    const int width = static_cast<int>(le16(data, kXMax)) - static_cast<int>(le16(data, kXMin)) + 1;
    const int height =
        static_cast<int>(le16(data, kYMax)) - static_cast<int>(le16(data, kYMin)) + 1;
    if (width != screen.width || height != screen.height) {
        report.otherWindow = {width, height};
    }
    const int bytesPerLine = static_cast<int>(le16(data, kBytesPerLine));
    if (bytesPerLine != screen.bytesPerRow()) {
        report.otherBytesPerLine = bytesPerLine;
    }
    auto luma = [&](std::size_t at) {
        return 299 * data[at] + 587 * data[at + 1] + 114 * data[at + 2];
    };
    // Strictly lighter, so a palette whose first two colours are equally bright gives no warning.
    report.paletteLightDark = luma(kPalette) > luma(kPalette + 3);
}

}  // namespace

std::vector<std::string> PcxReport::warnings() const {
    const Machine& screen = machineOf(machine);
    std::vector<std::string> out;
    if (notPcx) {
        out.push_back(
            "Die Datei beginnt nicht mit der PCX-Kennung 0x0A; sie ist wohl keine "
            "PCX-Grafik.");
    }
    if (runCutOff) {
        out.push_back(
            "Die Bilddaten enden mitten in einer Wiederholung; sie wurde mit hellen "
            "Punkten (0xFF) ergänzt.");
    }
    if (otherLayout) {
        out.push_back("Die PCX-Datei hat " + std::to_string(otherLayout->first) +
                      " Bit je Punkt in " + std::to_string(otherLayout->second) +
                      (otherLayout->second == 1 ? " Ebene" : " Ebenen") +
                      ", eine Art, die hier nicht gelesen wird; sie wird wie eine "
                      "einfarbige Grafik mit einer Ebene gelesen und erscheint verfälscht.");
    }
    if (otherWindow) {
        out.push_back("Das Bildfenster im Kopf ist " + std::to_string(otherWindow->first) + " × " +
                      std::to_string(otherWindow->second) + " Punkte groß, nicht " +
                      std::to_string(screen.width) + " × " + std::to_string(screen.height) +
                      (screen.pcxByRows
                           ? "; es wird von links oben gelesen, was darüber hinausgeht, fällt weg."
                           : "; das Bild erscheint verschoben oder verzerrt."));
    }
    // With pcxByRows the decoder steps by the file's own row length, so a different one shifts
    // nothing and needs no warning.
    if (otherBytesPerLine && !screen.pcxByRows) {
        out.push_back("Die Datei hat " + std::to_string(*otherBytesPerLine) +
                      " Bytes je Zeile statt " + std::to_string(screen.bytesPerRow()) +
                      "; die Zeilen erscheinen gegeneinander verschoben.");
    }
    if (paletteLightDark) {
        out.push_back(
            "Die Palette der Datei nennt Farbe 0 hell und Farbe 1 dunkel; hier ist ein 0-Bit "
            "immer ein dunkler Punkt, das Bild erscheint daher umgekehrt.");
    }
    // expectedBytes can be less than a full screen for a small picture on a pcxByRows screen, so a
    // small but complete file is not called incomplete.
    if (pictureBytes < expectedBytes) {
        out.push_back("Die Datei liefert nur " + std::to_string(pictureBytes) + " von " +
                      std::to_string(expectedBytes) +
                      " Bildbytes; das Bild ist unvollständig, die übrigen Punkte stammen "
                      "nicht aus dieser Datei.");
    }
    return out;
}

// The version needs a file of at least 2 bytes, the row length one of 67; a file in between gives
// just "v5".
std::optional<std::string> PcxReport::reportLine() const {
    if (!version) {
        return std::nullopt;
    }
    std::string line = "v" + std::to_string(*version);
    if (bytesPerLine) {
        line += " Byte/Z." + std::to_string(*bytesPerLine);
    }
    return line;
}

PcxReport decodePcx(std::span<const std::uint8_t> data, ImageStore& store) {
    PcxReport report;
    report.machine = store.machine;
    // An empty file has no mark to be wrong; it shows up as one that supplies no picture bytes.
    report.notPcx = !data.empty() && data[0] != kPcxMark;
    const Machine& screen = store.screen();
    const int pictureBytes = screen.pictureBytes();
    const int bytesPerRow = screen.bytesPerRow();

    std::size_t pos = 0;
    int z = 0;  // passes made; equals the file offset while in the header
    int i = 0;  // next picture byte of the file
    auto& B = store.B;
    // By rows: the file's rows as its header gives them, cut to the screen.
    const int fileRow = screen.pcxByRows && data.size() > kBytesPerLineOffset + 1 &&
                                le16(data, kBytesPerLineOffset) > 0
                            ? static_cast<int>(le16(data, kBytesPerLineOffset))
                            : bytesPerRow;
    // Counted in bytes of the file, so by rows it includes those that put() drops at the right
    // edge.
    const int end = screen.pcxByRows ? screen.height * fileRow : pictureBytes;
    // The points a smaller picture leaves are light; the bytes it should supply are counted.
    int expected = pictureBytes;
    if (screen.pcxByRows) {
        std::fill(B.begin(), B.begin() + pictureBytes, std::uint8_t{0xFF});
        int rows = screen.height;
        // The header's height lowers the count only when it is positive and below the screen's.
        // With 30 bytes per screen row, a picture of 20 rows of 20 bytes is expected to supply
        // 400.
        if (data.size() > pcx::kYMax + 1) {
            const int h = static_cast<int>(le16(data, pcx::kYMax)) -
                          static_cast<int>(le16(data, pcx::kYMin)) + 1;
            rows = h > 0 ? std::min(h, screen.height) : rows;
        }
        expected = rows * std::min(fileRow, bytesPerRow);
    }
    int stored = 0;
    // Takes the file's next picture byte; i advances even when the byte is dropped, which keeps
    // the rows aligned. With 32 bytes per file row and 30 per screen row, bytes 30 and 31 are
    // dropped and byte 33 (row 1, column 1) goes to B[31]. fileRow is never 0 here, as a header
    // value of 0 falls back to the screen's row.
    const auto put = [&](std::uint8_t value) {
        if (!screen.pcxByRows) {
            B[i] = value;
            ++stored;
        } else if (i % fileRow < bytesPerRow && i / fileRow < screen.height) {
            B[i / fileRow * bytesPerRow + i % fileRow] = value;
            ++stored;
        }
        ++i;
    };

    // Both conditions are tested before every pass; a run that starts within the picture is
    // completed up to the byte after it and the rest of it dropped.
    while (pos < data.size() && i < end) {
        const std::uint8_t by = data[pos++];
        if (z == kVersionOffset) {
            report.version = by;
        } else if (z == kBytesPerLineOffset) {
            report.bytesPerLine = by;
        } else if (z >= kHeaderSize) {
            if (by > kLiteralLimit) {
                std::uint8_t bby = kMissingRunValue;
                if (pos < data.size()) {
                    bby = data[pos++];
                } else {
                    report.runCutOff = true;
                }
                // 0xC5 repeats the next byte 5 times; the longest run, 0xFF, gives 63.
                const int count = by - kLiteralLimit;
                // With <= a run may also put the byte at index end. By rows put() drops it;
                // otherwise it is stored, so B needs room for one byte after the picture.
                for (int k = 0; k < count && i <= end; ++k) {
                    put(bby);
                }
            } else {
                put(by);
            }
        }
        // Counts passes, not bytes: a run takes two bytes in one pass, so z falls behind pos in
        // the picture data, where it only has to stay at or above kHeaderSize.
        ++z;
    }

    // Capped because a run may have stored that one extra byte.
    report.pictureBytes = stored < pictureBytes ? stored : pictureBytes;
    report.expectedBytes = expected;
    checkHeader(data, report);
    // Has to follow the loop: only B has been written until now, and it must be complete.
    rebuildPoints(store);
    return report;
}

}  // namespace tamrilo
