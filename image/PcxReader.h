// Decodes the run-length data of a one-bit PCX file into the image store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image/ImageStore.h"

namespace tamrilo {

// The most the decoder ever looks at: 128 header bytes and a run of two bytes for each picture
// byte of the largest screen.
inline constexpr std::size_t kMaxPcxBytes = 128 + 2 * kMaxPictureBytes;

struct PcxReport {
    std::optional<std::uint8_t> version;         // header byte 1, if the file reached it
    std::optional<std::uint8_t> bytesPerLine;    // header byte 66, if the file reached it
    int pictureBytes = 0;                        // picture bytes stored into B
    int expectedBytes = kPcE500.pictureBytes();  // what the file should have supplied
    bool runCutOff = false;                      // a run count was the file's last byte
    bool notPcx = false;                         // the first byte is not the PCX mark 0x0A
    // Header fields of a one-bit, one-plane PCX file that differ from the screen's picture;
    // they change nothing in the result, but the user should know.
    std::optional<std::pair<int, int>> otherWindow;  // width and height from bytes 4 to 11
    std::optional<int> otherBytesPerLine;            // bytes 66 and 67, when not the screen's
    bool paletteLightDark = false;                   // colour 0 is lighter than colour 1
    // Bits per point and planes (bytes 3 and 65) of a PCX file that is neither one-bit with
    // one plane nor of a kind the import reads, such as one with 0 or 255 planes.
    std::optional<std::pair<int, int>> otherLayout;
    MachineId machine = MachineId::PcE500;  // whose screen the picture was read into

    // German texts for everything the user should be told about this load.
    std::vector<std::string> warnings() const;
    // The report line, for example "v5 Byte/Z.30": the version and the bytes per line as far
    // as the file reached them; none for a file too short to carry a version.
    std::optional<std::string> reportLine() const;
};

// Reads a PCX picture from `data` into store.B and store.DPunkt, row by row of the store's
// screen from the top left; what a short file does not supply stays as it was. Bytes beyond
// kMaxPcxBytes are never looked at.
PcxReport decodePcx(std::span<const std::uint8_t> data, ImageStore& store);

}  // namespace tamrilo
