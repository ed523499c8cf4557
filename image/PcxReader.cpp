#include "image/PcxReader.h"

#include "image/PcxHeader.h"

namespace tamrilo {

namespace {

constexpr int kVersionOffset = pcx::kVersion;
constexpr int kBytesPerLineOffset = pcx::kBytesPerLine;
constexpr int kHeaderSize = pcx::kHeaderSize;
constexpr std::uint8_t kPcxMark = pcx::kMark;
constexpr std::uint8_t kLiteralLimit = 192;  // 0xC0 and below are literal picture bytes
constexpr std::uint8_t kMissingRunValue = 0xFF;

std::uint32_t le16(std::span<const std::uint8_t> data, std::size_t at) {
    return tamrilo::le16(&data[at]);
}

// The warnings about a one-bit, one-plane PCX header that does not describe the screen.
void checkHeader(std::span<const std::uint8_t> data, PcxReport& report) {
    using namespace pcx;
    if (data.size() > kPlanes && data[0] == kMark &&
        (data[kBitsPerPixel] != 1 || data[kPlanes] != 1)) {
        report.otherLayout = {data[kBitsPerPixel], data[kPlanes]};
    }
    if (data.size() < kPaletteInfo || data[0] != kMark || data[kBitsPerPixel] != 1 ||
        data[kPlanes] != 1) {
        return;
    }
    const int width = static_cast<int>(le16(data, kXMax)) - static_cast<int>(le16(data, kXMin)) + 1;
    const int height =
        static_cast<int>(le16(data, kYMax)) - static_cast<int>(le16(data, kYMin)) + 1;
    if (width != kWidth || height != kHeight) {
        report.otherWindow = {width, height};
    }
    const int bytesPerLine = static_cast<int>(le16(data, kBytesPerLine));
    if (bytesPerLine != kBytesPerRow) {
        report.otherBytesPerLine = bytesPerLine;
    }
    auto luma = [&](std::size_t at) {
        return 299 * data[at] + 587 * data[at + 1] + 114 * data[at + 2];
    };
    report.paletteLightDark = luma(kPalette) > luma(kPalette + 3);
}

}  // namespace

std::vector<std::string> PcxReport::warnings() const {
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
                      std::to_string(otherWindow->second) +
                      " Punkte groß, nicht 240 × 32; das Bild erscheint verschoben oder "
                      "verzerrt.");
    }
    if (otherBytesPerLine) {
        out.push_back("Die Datei hat " + std::to_string(*otherBytesPerLine) +
                      " Bytes je Zeile statt 30; die Zeilen erscheinen gegeneinander "
                      "verschoben.");
    }
    if (paletteLightDark) {
        out.push_back(
            "Die Palette der Datei nennt Farbe 0 hell und Farbe 1 dunkel; hier ist ein 0-Bit "
            "immer ein dunkler Punkt, das Bild erscheint daher umgekehrt.");
    }
    if (pictureBytes < kPictureBytes) {
        out.push_back("Die Datei liefert nur " + std::to_string(pictureBytes) + " von " +
                      std::to_string(kPictureBytes) +
                      " Bildbytes; das Bild ist unvollständig, die übrigen Punkte stammen "
                      "nicht aus dieser Datei.");
    }
    return out;
}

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
    report.notPcx = !data.empty() && data[0] != kPcxMark;

    std::size_t pos = 0;
    int z = 0;  // passes made; equals the file offset while in the header
    int i = 0;  // next index of B
    auto& B = store.B;

    // Both conditions are tested before every pass; a run that starts below 960 is completed
    // up to B[960] and the rest of it dropped.
    while (pos < data.size() && i < kPictureBytes) {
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
                const int count = by - kLiteralLimit;
                for (int k = 0; k < count && i < static_cast<int>(B.size()); ++k) {
                    B[i++] = bby;
                }
            } else {
                B[i++] = by;
            }
        }
        ++z;
    }

    report.pictureBytes = i < kPictureBytes ? i : kPictureBytes;
    checkHeader(data, report);
    rebuildPoints(store);
    return report;
}

}  // namespace tamrilo
