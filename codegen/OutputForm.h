// The forms in which a load writes the picture's lines: for the chosen machine, its default
// lines or the whole width, on their own or as a whole program, with the values in decimal or
// as hexadecimal strings.
#pragma once

#include <string>
#include <vector>

#include "image/ImageStore.h"

namespace tamrilo {

struct OutputForm {
    bool fullWidth = false;  // the whole width (on the PC-E500 forty lines)
    bool program = false;    // a whole program that keeps the picture on the screen
    bool hex = false;        // each line's values as one string of hexadecimal digits
    MachineId machine = MachineId::PcE500;  // whose screen and BASIC the lines are for
};

// The lines the program form puts before and after the picture's lines: the screen cleared
// first, and at the end a wait for a key, since BASIC's prompt would scroll the picture away
// (or, on the PC-G850V, take a text cell of it).
inline constexpr const char* kProgramFirstLine = kPcE500.programFirstLine.data();
inline constexpr const char* kProgramLastLine = kPcE500.programLastLine.data();

// The lines of the picture in that form, in the order they are appended; the store's machine
// is the form's.
std::vector<std::string> basicLines(const ImageStore& store, const OutputForm& form);

}  // namespace tamrilo
