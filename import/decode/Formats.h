// The kinds of picture that are read, in one table: how each is told from its first bytes
// (detectFormat holds the checks themselves), the file names it usually has, and the library
// that decodes it. The window's file filter, the converter's help and refusals list them.
#pragma once

#include <string>
#include <string_view>

namespace tamrilo {

struct InputFormat {
    std::string_view name;
    std::string_view magic;       // the first bytes, as the documentation shows them
    std::string_view extensions;  // separated by spaces, without the dot
    std::string_view library;     // Debian's package that decodes it; empty: our own decoder
};

inline constexpr InputFormat kInputFormats[] = {
    {"PCX", "0A, Version, 01", "pcx", ""},
    {"PNG", "89 50 4E 47 0D 0A 1A 0A", "png", "libpng16-16"},
    {"JPEG", "FF D8 FF", "jpg jpeg jpe", "libjpeg62-turbo"},
    {"GIF", "GIF87a, GIF89a", "gif", "libgif7"},
    {"BMP", "BM", "bmp dib", ""},
    {"WebP", "RIFF, 4 Bytes, WEBP", "webp", "libwebp7, libwebpdemux2"},
    {"TIFF", "II*\\0, MM\\0*", "tif tiff", "libtiff6"},
    {"HEIC", "4 Bytes, ftyp, Marke heic/heix/mif1", "heic heif hif", "libheif1"},
    {"AVIF", "4 Bytes, ftyp, Marke avif", "avif", "libheif1"},
    {"PBM/PGM/PPM/PAM", "P1 bis P7", "pbm pgm ppm pnm pam", ""},
};

// "PCX, PNG, JPEG, ... und PBM/PGM/PPM/PAM".
std::string readKindsText();
// The file patterns of every kind for a file dialog's filter, in capitals:
// "*.PCX;*.PNG;*.JPG;...".
std::string fileFilterPatterns();

}  // namespace tamrilo
