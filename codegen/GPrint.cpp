#include "codegen/GPrint.h"

#include <cassert>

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

constexpr Section kSections[2] = {
    {10, 0, 23, 48, "):GPRINT ", false},
    {20, 49, 71, 96, "): GPRINT ", true},
};

unsigned patternValue(const ImageStore& store, int x, int band) {
    unsigned gz = 0;
    for (unsigned k = 0; k < 8; ++k) {
        if (store.DPunkt[x][8 * band + static_cast<int>(k)]) {
            gz += pot(k);
        }
    }
    return gz;
}

// Decimal without sign or leading zeros, appended without a temporary string.
void appendDecimal(std::string& out, unsigned value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        out += digits[--n];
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
    for (const Section& s : kSections) {
        int zn = s.firstLine;
        int gcv = 7;
        for (int band = 0; band < 4; ++band) {
            // The statement part is known before the values, so each line is built in one go.
            std::string* line = &out[n++];
            line->reserve(128);
            appendDecimal(*line, static_cast<unsigned>(zn));
            if (band > 0 || s.cursorInBand0) {
                *line += " GCURSOR (";
                appendDecimal(*line, static_cast<unsigned>(s.firstColumn));
                *line += ',';
                appendDecimal(*line, static_cast<unsigned>(gcv));
                *line += s.cursorTail;
            } else {
                *line += " GPRINT ";
            }
            for (int x = s.firstColumn; x <= s.lastColumn; ++x) {
                appendDecimal(*line, patternValue(store, x, band));
                *line += ';';
                if (x == s.splitColumn) {
                    ++zn;
                    gcv += 8;
                    line = &out[n++];
                    line->reserve(128);
                    appendDecimal(*line, static_cast<unsigned>(zn));
                    *line += " GPRINT ";
                }
            }
            ++zn;
        }
    }
    return out;
}

void GPrint(const ImageStore& store, Memo& memo) {
    for (const std::string& line : gprintLines(store)) {
        memo.appendLine(line);
    }
}

}  // namespace tamrilo
