// The picture libraries' reasons for giving up on a file, in German: by error code where the
// library has codes (giflib, libjpeg), by message for libpng. A reason of no known kind is a
// German sentence with the library's own words in parentheses.
#pragma once

#include <string>
#include <string_view>

namespace tamrilo {

// libpng's message, for example "IHDR: CRC error" (a chunk's name comes first).
std::string pngReason(std::string_view message);
// libjpeg's message code, its first number parameter and the text it formatted.
std::string jpegReason(int code, int parameter, std::string_view message);
// giflib's error code and the text it gives for it.
std::string gifReason(int code, std::string_view message);

}  // namespace tamrilo
