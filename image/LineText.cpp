/*
 * Recognises BASIC lines by their first non-blank character and shortens long lines for messages.
 */
#include "image/LineText.h"

namespace tamrilo {

bool isBasicLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    // An empty or blank line gives npos, so that is tested before indexing.
    return first != std::string_view::npos && line[first] >= '0' && line[first] <= '9';
}

std::string quotedLine(std::string_view line) {
    constexpr std::size_t kShown = 60;
    // Counted in characters of UTF-8, so that a cut never splits one.
    std::size_t bytes = 0;
    std::size_t chars = 0;
    while (bytes < line.size() && chars < kShown) {
        ++bytes;
        // Continuation bytes are 10xxxxxx, so "ü" (C3 BC) is two bytes but one character.
        while (bytes < line.size() && (static_cast<unsigned char>(line[bytes]) & 0xC0) == 0x80) {
            ++bytes;
        }
        ++chars;
    }
    std::string out(line.substr(0, bytes));
    if (bytes < line.size()) {
        out += "…";
    }
    return out;
}

}  // namespace tamrilo
