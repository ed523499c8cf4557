/*
 * Turns the kInputFormats table into two texts, a list of names to read and a list of patterns for
 * a file dialog, so that a new row reaches both without a change here.
 */
#include "import/decode/Formats.h"

#include <cctype>
#include <iterator>

namespace tamrilo {

std::string readKindsText() {
    std::string text;
    const std::size_t n = std::size(kInputFormats);
    for (std::size_t k = 0; k < n; ++k) {
        text += k == 0 ? "" : k + 1 == n ? " und " : ", ";
        text += kInputFormats[k].name;
    }
    return text;
}

std::string fileFilterPatterns() {
    std::string patterns;
    for (const InputFormat& f : kInputFormats) {
        std::string_view rest = f.extensions;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            const std::string_view ext = rest.substr(0, space);
            patterns += patterns.empty() ? "*." : ";*.";
            for (const char c : ext) {
                patterns += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            // For "bmp dib" space is 3 and rest becomes "dib"; then find gives npos and the loop
            // ends.
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    }
    return patterns;
}

}  // namespace tamrilo
