// Builds PCX files for tests: a header with chosen fields and run-length data.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "E500Sizes.h"
#include "image/ImageStore.h"

namespace tamrilo::test {

using Bytes = std::vector<std::uint8_t>;

// A 128-byte header of a 240 x 32 one-bit picture, version and bytes per line as given.
inline Bytes pcxHeader(std::uint8_t version = 5, std::uint16_t bytesPerLine = 30,
                       std::uint8_t bitsPerPixel = 1) {
    Bytes h(128, 0);
    h[0] = 0x0A;
    h[1] = version;
    h[2] = 1;
    h[3] = bitsPerPixel;
    h[8] = 239;  // Xmax
    h[10] = 31;  // Ymax
    h[65] = 1;   // planes
    h[66] = static_cast<std::uint8_t>(bytesPerLine & 0xFF);
    h[67] = static_cast<std::uint8_t>(bytesPerLine >> 8);
    h[68] = 1;
    return h;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// Run-length encodes the 960 picture bytes of a picture given as dark points.
inline Bytes encodePoints(const bool (&dark)[kWidth][kHeight]) {
    Bytes raw;
    for (int y = 0; y < kHeight; ++y) {
        for (int k = 0; k < kBytesPerRow; ++k) {
            std::uint8_t b = 0xFF;
            for (int j = 0; j < 8; ++j) {
                if (dark[8 * k + j][y]) {
                    b = static_cast<std::uint8_t>(b & ~(0x80 >> j));
                }
            }
            raw.push_back(b);
        }
    }
    Bytes out;
    for (std::size_t n = 0; n < raw.size();) {
        std::size_t run = 1;
        while (n + run < raw.size() && run < 63 && raw[n + run] == raw[n]) {
            ++run;
        }
        if (run > 1 || raw[n] > 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 + run));
        }
        out.push_back(raw[n]);
        n += run;
    }
    return out;
}

std::string readText(const std::string& path);
void writeFile(const std::string& path, const Bytes& data);
// A test picture with every kind of run: stripes, blocks, single points and noise
// (tests/import/make-pictures.py draws the same).
inline bool patternDark(int x, int y) {
    if (y < 4) {
        return x % 2 == 0;
    }
    if (y < 12) {
        return x >= 40 && x < 120;
    }
    if (y < 20) {
        const unsigned h = static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u;
        return (h >> 29) & 1;
    }
    return x == y || x == 239 - y || x % 37 == 0;
}

// A fresh directory under the test's temporary folder.
std::string scratchDir(const std::string& name);

}  // namespace tamrilo::test
