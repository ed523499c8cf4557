/*
 * Makes text from a file fit for display by copying printable characters and writing other bytes
 * as \xNN. escapeControls walks the text once, and sequenceLength tells it whether a byte from
 * 0x80 up starts a valid UTF-8 character.
 */
#include "image/ShownText.h"

#include <cstdint>

namespace tamrilo {

namespace {

void appendEscaped(std::string& out, std::uint8_t byte) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

// The length of the valid UTF-8 sequence at text[pos], 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t pos) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[pos + k]); };
    const std::uint8_t lead = at(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards only values beyond Unicode,
    // so they are no lead bytes. The mask keeps the lead's payload bits.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u;
    } else {
        return 0;
    }
    // Must come before the loop, as at() does not check bounds. The caller's pos is inside the
    // text, so the subtraction cannot wrap.
    if (text.size() - pos < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(k) & 0xC0) != 0x80) {
            return 0;
        }
        // Each following byte adds six bits: C3 A4 gives 3 << 6 | 0x24 = 0xE4, "ä".
        code = code << 6 | (at(k) & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond Unicode are no valid UTF-8.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least is indexed by length. E0 80 80 gives 0, below 0x800; ED A0 80 gives the surrogate
    // 0xD800; F4 90 80 80 gives 0x110000.
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

}  // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[pos]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[pos++];
            continue;
        }
        const std::size_t length = byte >= 0x80 ? sequenceLength(text, pos) : 0;
        // U+0080 to U+009F are controls too (0x9B starts a command on many terminals).
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[pos + 1]) < 0xA0;
        // Control bytes below 0x20 and 0x7F arrive here with length 0. For an invalid sequence
        // only its first byte is escaped and the scan resumes at the next, so C3 41 becomes \xc3A
        // and the letter survives.
        if (length == 0 || c1) {
            const std::size_t n = c1 ? 2 : 1;
            for (std::size_t k = 0; k < n; ++k) {
                appendEscaped(out, static_cast<std::uint8_t>(text[pos + k]));
            }
            pos += n;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

}  // namespace tamrilo
