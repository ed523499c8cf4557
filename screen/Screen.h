// A machine's graphic screen, and an interpreter for the BASIC lines that Tamrilo writes, in
// every form, so that a file of such lines can be shown before it is typed in.
//
// No file access here: the text comes in as a string, the screen goes out as dots or a PBM.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "image/Failure.h"
#include "machine/Machine.h"

namespace tamrilo {

struct Screen {
    int width = kPcE500.width;
    int height = kPcE500.height;
    // dots[y][x]: y the row from the top, x the column from the left; true = dark. Only
    // width x height of them are the screen.
    std::array<std::array<bool, kMaxWidth>, kMaxHeight> dots{};

    Screen() = default;
    explicit Screen(const Machine& m) : width(m.width), height(m.height) {}

    // False outside the screen.
    bool dark(int x, int y) const {
        return x >= 0 && x < width && y >= 0 && y < height && dots[y][x];
    }
    bool operator==(const Screen&) const = default;
};

struct ScreenRun {
    // What the lines drew; after a wait for a key, what they had drawn when the run reached
    // it; after a bad line, what the lines before it drew.
    Screen screen;
    // The first line that is not one of Tamrilo's lines, counted from 1; 0 when all were.
    std::size_t badLine = 0;
    std::string lineText;  // that line, without its line end
    // Why, in German: a bad line (kind BadLine); none when all were Tamrilo's lines.
    std::optional<Failure> failure;
    // The first wait for a key, counted from 1; 0 when the run has none.
    std::size_t waitLine = 0;

    bool ok() const { return !failure.has_value(); }
    std::string reason() const { return failure ? failure->text : std::string(); }
};

// Runs the lines of `text` (ended by LF or CR LF) as the machine does, measured on its ROM,
// on a screen that starts all light with the graphic cursor at column 0, row 7. Accepted,
// each on a line of its own, with line numbers rising:
//   NUMBER GPRINT VALUES
//   NUMBER GCURSOR (X,Y):GPRINT VALUES     (also with a blank after the colon)
//   NUMBER CLS
//   NUMBER IF INKEY$="" THEN NUMBER        (the same number: a wait for a key)
// X and Y within the screen. VALUES are decimal values V from 0 to 255, each followed by ';'
// ("V;V;V;"), or one string of two hexadecimal digits per value ("FF0081"), perhaps followed
// by ';'. The machine's rules add what else its BASIC takes: lower-case digits (PC-E500), an
// odd last digit and an empty string, GCURSOR(X,Y) without the blank and GCURSOR on its own,
// and the longest line (PC-G850V).
// GCURSOR (X,Y) puts the cursor at column X with row Y as the bottom dot of the next column;
// each value of GPRINT sets its column's dots from bit 0 at row Y - 7 to bit 7 at row Y and
// moves the cursor one column to the right (on the PC-G850V its 0 bits clear their dots too).
// Dots that fall outside the screen are dropped.
// Without a ';' after its last value, the next GPRINT starts at column 0 of the same row.
// CLS clears the screen and puts the cursor back to column 0, row 7. The run shows the screen
// as it is when the run reaches the first wait for a key; the lines after it are checked but
// draw nothing that shows. At the end the screen is shown as the last line left it, before
// BASIC's prompt would scroll it. Empty lines are passed over.
ScreenRun runLines(std::string_view text, const Machine& machine = kPcE500);

// The screen as a binary PBM (P4), dark dots black.
std::string toPbm(const Screen& screen);

}  // namespace tamrilo
