// The forms in which a load writes the picture's lines: sixteen lines or all 240 columns, on
// their own or as a whole program, with the values in decimal or as hexadecimal strings.
#pragma once

#include <string>
#include <vector>

#include "image/ImageStore.h"

namespace tamrilo {

struct OutputForm {
    bool fullWidth = false;  // all 240 columns in forty lines
    bool program = false;    // a whole program that keeps the picture on the screen
    bool hex = false;        // each line's values as one string of hexadecimal digits
};

// The lines the program form puts before and after the picture's lines: the screen cleared
// first, and at the end a wait for a key, since BASIC's prompt would scroll the picture away.
inline constexpr const char* kProgramFirstLine = "5 CLS";
inline constexpr const char* kProgramLastLine = "90 IF INKEY$=\"\" THEN 90";

// The lines of the picture in that form, in the order they are appended.
std::vector<std::string> basicLines(const ImageStore& store, const OutputForm& form);

}  // namespace tamrilo
