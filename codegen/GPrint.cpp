#include "codegen/GPrint.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace tamrilo {

namespace {

struct Section {
    int firstLine;    // zn at the start
    int firstColumn;  // GCH
    int splitColumn;  // the first line of a band ends here
    int lastColumn;
    const char* cursorTail;  // what follows the cursor row
    bool cursorInBand0;
};

// The sixteen lines of columns 0 to 96, then the sections that complete the width when all
// 240 columns are asked for: 24 values on each band's first line, the rest on its second.
constexpr Section kSections[5] = {
    {10, kSectionColumns[0], 23, 48, "):GPRINT ", false},
    {20, kSectionColumns[1], 71, 96, "): GPRINT ", true},
    {30, kSectionColumns[2], 120, 144, "): GPRINT ", true},
    {40, kSectionColumns[3], 168, 192, "): GPRINT ", true},
    {50, kSectionColumns[4], 216, 239, "): GPRINT ", true},
};
constexpr int kDefaultSections = 2;

// Row 8b + k of the column adds 2 to the power k when dark. The eight entries lie side by
// side; the multiplication gathers the low bit of each byte k into bit k of the top byte.
unsigned patternValue(const ImageStore& store, int x, int band) {
    static_assert(sizeof(bool) == 1);
    std::uint64_t points = 0;
    std::memcpy(&points, &store.DPunkt[x][8 * band], 8);
    return static_cast<unsigned>(((points & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
}

// A line being assembled; the longest possible line has 124 characters (121 in the default
// sixteen lines).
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
    char chars_[128];
    int length_ = 0;
};

// Writes the lines of the given sections to out, one after the other.
template <typename Out>
void writeSections(const ImageStore& store, const Section* first, const Section* last, Out out) {
    LineBuffer line;
    for (const Section* s = first; s != last; ++s) {
        unsigned zn = s->firstLine;
        unsigned gcv = 7;
        for (int band = 0; band < 4; ++band) {
            // The statement part is known before the values, so each line is built in one go.
            line.appendDecimal(zn);
            if (band > 0 || s->cursorInBand0) {
                line.append(" GCURSOR (");
                line.appendDecimal(static_cast<unsigned>(s->firstColumn));
                line.append(',');
                line.appendDecimal(gcv);
                line.append(s->cursorTail);
            } else {
                line.append(" GPRINT ");
            }
            for (int x = s->firstColumn; x <= s->lastColumn; ++x) {
                line.appendDecimal(patternValue(store, x, band));
                line.append(';');
                if (x == s->splitColumn) {
                    out(line.take());
                    ++zn;
                    gcv += 8;
                    line.appendDecimal(zn);
                    line.append(" GPRINT ");
                }
            }
            out(line.take());
            ++zn;
        }
    }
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
    int n = 0;
    writeSections(store, kSections, kSections + kDefaultSections,
                  [&](std::string&& line) { out[n++] = std::move(line); });
    return out;
}

std::vector<std::string> gprintLines(const ImageStore& store, bool fullWidth) {
    std::vector<std::string> out;
    out.reserve(fullWidth ? kGPrintLinesFullWidth : kGPrintLines);
    writeSections(store, kSections, fullWidth ? std::end(kSections) : kSections + kDefaultSections,
                  [&](std::string&& line) { out.push_back(std::move(line)); });
    return out;
}

}  // namespace tamrilo
