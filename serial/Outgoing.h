// What a send takes of the text the window hands out: the BASIC lines, each as the machine
// receives it. Empty lines and lines that are no BASIC lines (a load's report line, a note)
// are left out with a notice; a line with a character the machine cannot take (anything but
// printable ASCII) stops the send before it starts, named by its number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrilo {

struct OutgoingLines {
    std::vector<std::string> lines;      // to send, without line ends
    std::vector<std::string> leftOut;    // German notices, one for each line left out
    std::optional<std::string> refusal;  // German: why nothing may be sent
    std::size_t bytes = 0;               // on the cable: each line with CR LF, then 0x1A

    bool sendable() const { return !refusal && !lines.empty(); }
};

// `text` is UTF-8 with LF or CR LF line ends; `firstNumber` is the number by which the user
// finds its first line (in the text area: counted from 1).
OutgoingLines outgoingLines(std::string_view text, std::size_t firstNumber);

}  // namespace tamrilo
