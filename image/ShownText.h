// Text taken from a file (a header word, a line, a name) as a message may show it: a terminal
// acts on control bytes, so they must never reach it raw.
#pragma once

#include <string>
#include <string_view>

namespace tamrilo {

// text with every control byte (C0, DEL, and C1 in UTF-8) and every byte that is not part of
// valid UTF-8 written as \xNN; letters, umlauts and other printable characters stay.
std::string escapeControls(std::string_view text);

}  // namespace tamrilo
