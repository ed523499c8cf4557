#include "codegen/OutputForm.h"

#include <cstddef>

#include "codegen/GPrint.h"

namespace tamrilo {

namespace {

// The same line with its values, each followed by ';', written as one string of two
// upper-case hexadecimal digits per value, ended by '";'. Number, cursor statement and
// "GPRINT " stay as they are.
std::string hexLine(const std::string& line) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::size_t values = line.rfind("GPRINT ") + 7;
    std::string out = line.substr(0, values);
    out += '"';
    unsigned value = 0;
    for (std::size_t i = values; i < line.size(); ++i) {
        if (line[i] == ';') {
            out += kHex[value >> 4];
            out += kHex[value & 15];
            value = 0;
        } else {
            value = value * 10 + static_cast<unsigned>(line[i] - '0');
        }
    }
    out += "\";";
    return out;
}

}  // namespace

std::vector<std::string> basicLines(const ImageStore& store, const OutputForm& form) {
    std::vector<std::string> lines = gprintLines(store, form.fullWidth);
    if (form.hex) {
        for (std::string& line : lines) {
            line = hexLine(line);
        }
    }
    if (form.program) {
        const Machine& m = store.screen();
        lines.insert(lines.begin(), std::string(m.programFirstLine));
        lines.push_back(std::string(m.programLastLine));
    }
    return lines;
}

}  // namespace tamrilo
