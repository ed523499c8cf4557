// "Zeilen als Bild zeigen": which of the text's lines are run on the screen model, and what
// they draw, as the window's picture. The window only hands over the lines and shows the
// answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/Failure.h"
#include "image/ImageStore.h"
#include "image/LineText.h"
#include "screen/Screen.h"

namespace tamrilo {

// With nothing marked, the lines shown are those after the last line that is neither empty
// nor a BASIC line (the report line of the last load): its index plus one, 0 when there is
// none.
std::size_t afterLastReport(const std::vector<std::string>& lines);

// The machine's screen as the store holds a picture: a dark dot is a 0 bit in B, and DPunkt to
// match.
ImageStore storeOf(const Screen& screen, const Machine& machine);

struct ShownLines {
    // What the lines drew, as a picture for the store; all light when they were refused.
    ImageStore picture;
    // The lines as they are, without their line ends.
    std::vector<std::string> lines;
    // Why nothing can be shown, in German: the refused line with its number and the model's
    // reason, or that there are no lines.
    std::optional<Failure> failure;

    bool ok() const { return !failure.has_value(); }
};

// Runs `lines` on the machine's screen model; `firstNumber` is the number by which the user
// finds the first of them (in the text area, or in a file: counted from 1).
ShownLines showLines(const std::vector<std::string>& lines, std::size_t firstNumber,
                     const Machine& machine = kPcE500);

}  // namespace tamrilo
