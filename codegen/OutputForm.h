// The forms in which a load writes the picture's lines: sixteen lines or all 240 columns.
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

// The lines of the picture in that form, in the order they are appended.
std::vector<std::string> basicLines(const ImageStore& store, const OutputForm& form);

}  // namespace tamrilo
