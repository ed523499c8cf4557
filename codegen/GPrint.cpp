#include "codegen/GPrint.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

namespace tamrilo {

namespace {

// The longest line the sections can make: number (5), " GCURSOR (" (10), column (3), ","
// (1), row (2) and "): GPRINT " (10), then up to four characters a column.
constexpr std::size_t longestLine(const LineSection& s) {
    std::size_t longest = 0;
    int first = s.firstColumn;
    for (std::size_t n = 0; n <= s.lineEnds.size(); ++n) {
        const int last = n < s.lineEnds.size() ? s.lineEnds[n] : s.lastColumn;
        longest = std::max(longest, std::size_t{5 + 10 + 3 + 1 + 2 + 10} +
                                        4 * static_cast<std::size_t>(last - first + 1));
        first = last + 1;
    }
    return longest;
}

constexpr std::size_t longestLine(const Machine& m) {
    std::size_t longest = 0;
    for (const LineSection& s : m.sections) {
        longest = std::max(longest, longestLine(s));
    }
    return longest;
}

constexpr std::size_t kLineRoom = 256;
static_assert(longestLine(kPcE500) < kLineRoom && longestLine(kPcG850V) < kLineRoom);
static_assert(longestLine(kPcG850V) <= kPcG850V.basic.longestLine);

// Row 8b + k of the column adds 2 to the power k when dark. The eight entries lie side by
// side; the multiplication gathers the low bit of each byte k into bit k of the top byte.
unsigned patternValue(const ImageStore& store, int x, int band) {
    static_assert(sizeof(bool) == 1);
    std::uint64_t points = 0;
    std::memcpy(&points, &store.DPunkt[x][8 * band], 8);
    return static_cast<unsigned>(((points & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
}

// A line being assembled.
class LineBuffer {
  public:
    void append(const char* text) {
        while (*text != 0) {
            chars_[length_++] = *text++;
        }
    }
    void append(char c) { chars_[length_++] = c; }
    // Decimal without sign or leading zeros.
    void appendDecimal(unsigned value) {
        if (value >= 100) {
            append(static_cast<char>('0' + value / 100));
        }
        if (value >= 10) {
            append(static_cast<char>('0' + value / 10 % 10));
        }
        append(static_cast<char>('0' + value % 10));
    }
    std::string take() {
        std::string line(chars_, static_cast<std::size_t>(length_));
        length_ = 0;
        return line;
    }

  private:
    char chars_[kLineRoom];
    int length_ = 0;
};

// Writes the lines of the given sections to out, one after the other.
template <typename Out>
void writeSections(const ImageStore& store, std::span<const LineSection> sections, Out out) {
    LineBuffer line;
    const int bands = store.screen().bands();
    for (const LineSection& s : sections) {
        unsigned zn = static_cast<unsigned>(s.firstLine);
        for (int band = 0; band < bands; ++band) {
            // The statement part is known before the values, so each line is built in one go.
            line.appendDecimal(zn);
            if (band > 0 || s.cursorInBand0) {
                line.append(" GCURSOR (");
                line.appendDecimal(static_cast<unsigned>(s.firstColumn));
                line.append(',');
                line.appendDecimal(static_cast<unsigned>(8 * band + 7));
                line.append(s.cursorTail);
            } else {
                line.append(" GPRINT ");
            }
            std::size_t nextEnd = 0;
            for (int x = s.firstColumn; x <= s.lastColumn; ++x) {
                line.appendDecimal(patternValue(store, x, band));
                line.append(';');
                if (nextEnd < s.lineEnds.size() && x == s.lineEnds[nextEnd]) {
                    ++nextEnd;
                    out(line.take());
                    ++zn;
                    line.appendDecimal(zn);
                    line.append(" GPRINT ");
                }
            }
            out(line.take());
            ++zn;
        }
    }
}

std::span<const LineSection> sectionsOf(const Machine& m, bool fullWidth) {
    return fullWidth ? m.sections : m.sections.first(m.defaultSections);
}

}  // namespace

unsigned pot(unsigned expon) {
    assert(expon <= 15);
    unsigned value = 1;
    for (unsigned n = 1; n <= expon; ++n) {
        value *= 2;
    }
    return value;
}

std::array<std::string, kGPrintLines> gprintLines(const ImageStore& store) {
    std::array<std::string, kGPrintLines> out;
    assert(store.machine == MachineId::PcE500);
    int n = 0;
    writeSections(store, sectionsOf(kPcE500, false),
                  [&](std::string&& line) { out[n++] = std::move(line); });
    return out;
}

std::vector<std::string> gprintLines(const ImageStore& store, bool fullWidth) {
    std::vector<std::string> out;
    out.reserve(fullWidth ? kGPrintLinesFullWidth : kGPrintLines);
    writeSections(store, sectionsOf(store.screen(), fullWidth),
                  [&](std::string&& line) { out.push_back(std::move(line)); });
    return out;
}

}  // namespace tamrilo
