/*
 * Goes through the text once and sends each line that isn't blank one of three ways: a notice, the
 * refusal, or the list to send with its bytes counted. The BASIC check runs before the character
 * check, so an umlaut in a note only leaves that note out, while one in a BASIC line stops the
 * whole send.
 */
#include "serial/Outgoing.h"

#include "image/LineText.h"

namespace tamrilo {

namespace {

// The first character the machine cannot take, as a message shows it; empty when there is
// none.
std::string firstForeign(std::string_view line) {
    for (std::size_t n = 0; n < line.size(); ++n) {
        const auto c = static_cast<unsigned char>(line[n]);
        if (c >= 0x20 && c < 0x7F) {
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            return std::string("das Steuerzeichen 0x") + kHex[c >> 4] + kHex[c & 15];
        }
        // Takes in the UTF-8 continuation bytes (10xxxxxx), so the message quotes a whole
        // character: for "ä", C3 A4, end moves from n + 1 to n + 2.
        std::size_t end = n + 1;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
            ++end;
        }
        return "„" + std::string(line.substr(n, end - n)) + "“";
    }
    return {};
}

}  // namespace

OutgoingLines outgoingLines(std::string_view text, std::size_t firstNumber) {
    OutgoingLines out;
    std::size_t number = firstNumber;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a last LF, the rest is the final line and the loop ends; a closing LF adds no
        // empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Counted before anything is skipped, so the numbers match the user's text.
        const std::size_t at = number++;
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        if (!isBasicLine(line)) {
            out.leftOut.push_back("Zeile " + std::to_string(at) + " („" + quotedLine(line) +
                                  "“) ist keine BASIC-Zeile und wird nicht gesendet.");
            continue;
        }
        if (const std::string foreign = firstForeign(line); !foreign.empty()) {
            // The first refusal stays; later lines are still checked for notices.
            if (!out.refusal) {
                out.refusal = "Zeile " + std::to_string(at) + " („" + quotedLine(line) +
                              "“) enthält " + foreign +
                              ", das der PC-E500 nicht annimmt; nichts wird gesendet.";
            }
            continue;
        }
        out.bytes += line.size() + 2;
        out.lines.emplace_back(line);
    }
    if (!out.lines.empty()) {
        out.bytes += 1;
    }
    return out;
}

}  // namespace tamrilo
