// Lines of text as the front ends hand them to the core: which are BASIC lines, and how a
// message quotes one.
#pragma once

#include <string>
#include <string_view>

namespace tamrilo {

// A line that begins, after blanks, with a digit: a line number, so a BASIC line. A load's
// report line and any note of the user's are not.
bool isBasicLine(std::string_view line);

// A line as a message quotes it: at most 60 characters, "…" where it was cut.
std::string quotedLine(std::string_view line);

}  // namespace tamrilo
