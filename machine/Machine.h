// The pocket computers Tamrilo writes for, each described once: its screen, how the picture is
// cut into BASIC lines and how they are spelled, what its BASIC takes of them, and how lines
// are sent to it. Every size and rule elsewhere is taken from here.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "serial/SendSettings.h"

namespace tamrilo {

enum class MachineId { PcE500, PcG850V };

// Columns firstColumn to lastColumn, written band by band from the top: a band's first line
// sets the cursor (except band 0 where cursorInBand0 is false: the start puts it there), a line
// ends after each column of lineEnds and after lastColumn. Line numbers count up from
// firstLine.
struct LineSection {
    int firstLine;
    int firstColumn;
    int lastColumn;
    std::span<const int> lineEnds;
    const char* cursorTail;  // what follows "GCURSOR (X,Y"
    bool cursorInBand0;
};

// What the machine's BASIC takes of a line beyond what every machine takes.
struct BasicRules {
    bool hexLowerCase;       // hexadecimal digits a to f
    bool hexOddDigit;        // an odd last digit, which is passed over
    bool hexEmpty;           // GPRINT "", which draws nothing
    bool cursorNoBlank;      // GCURSOR(X,Y) as well as GCURSOR (X,Y)
    bool cursorAlone;        // GCURSOR (X,Y) without a GPRINT after it
    bool gprintReplaces;     // a column's light bits clear its points (else only dark ones draw)
    unsigned maxLineNumber;  // the highest line number
    // The most characters of a line without its line end; 0: the model checks no length.
    std::size_t longestLine;
};

// How the sender paces itself for the machine's receiving buffer.
struct Pacing {
    std::size_t flowPiece;                   // bytes a piece with XON/XOFF
    std::size_t plainPiece;                  // without it, or with the port's RTS/CTS
    std::chrono::milliseconds lineEndPause;  // after each line end without XON/XOFF or RTS/CTS
};

struct Machine {
    MachineId id;
    std::string_view word;  // on the command line
    std::string_view name;  // in texts
    int width;              // points
    int height;             // points, a multiple of 8
    std::span<const LineSection> sections;
    // The sections converted unless the whole width is asked for; all of them: the whole
    // screen is always converted.
    std::size_t defaultSections;
    std::string_view defaultColumnsText;  // "Bildspalten 0 bis 96", for help and info texts
    std::string_view programFirstLine;
    std::string_view programLastLine;
    BasicRules basic;
    SendSettings serial;                 // the machine's own after a reset
    std::span<const FlowControl> flows;  // the flow controls it offers
    // How it takes what is sent: the OPEN line and LOAD (openLine), or these steps in its menus.
    bool openLine;
    std::string_view receiveSteps;
    std::string_view afterReceive;  // what the user does once all has arrived
    Pacing pacing;
    // The ruler's marks under the preview, in picture columns.
    std::span<const int> rulerMarks;
    // The marks of the ruler beside the preview, in picture rows from the top.
    std::span<const int> rowMarks;
    // The preview's guide lines stand at these picture columns: where the sections after the
    // first begin (PC-E500), or where a band's lines are cut (PC-G850V).
    std::span<const int> guideColumns;
    // A one-bit PCX is read row by row as its header's bytes per line say, from the top left
    // and cut to the screen; else as one stream of the screen's rows, as the PC-E500 always
    // read it.
    bool pcxByRows;

    constexpr int bytesPerRow() const { return (width + 7) / 8; }
    constexpr int pictureBytes() const { return bytesPerRow() * height; }
    constexpr int bands() const { return height / 8; }
    // The columns the default lines convert, from column 0.
    constexpr int defaultColumns() const { return sections[defaultSections - 1].lastColumn + 1; }
    // Whether a conversion of the whole width is a choice (else it is always whole).
    constexpr bool hasFullWidth() const { return defaultSections < sections.size(); }
};

namespace machine_detail {

inline constexpr int kE500LineEnds[5][1] = {{23}, {71}, {120}, {168}, {216}};
// 24 values on each band's first line, the rest on its second.
inline constexpr LineSection kE500Sections[] = {
    {10, 0, 48, kE500LineEnds[0], "):GPRINT ", false},
    {20, 49, 96, kE500LineEnds[1], "): GPRINT ", true},
    {30, 97, 144, kE500LineEnds[2], "): GPRINT ", true},
    {40, 145, 192, kE500LineEnds[3], "): GPRINT ", true},
    {50, 193, 239, kE500LineEnds[4], "): GPRINT ", true},
};
inline constexpr FlowControl kE500Flows[] = {FlowControl::None, FlowControl::XonXoff};
inline constexpr int kE500Ruler[] = {0, 48, 96, 144, 192, 240};
inline constexpr int kE500Guides[] = {49, 97, 145, 193};
inline constexpr int kE500Rows[] = {0, 7, 15, 23, 31};

// Three lines of 48 columns a band: at most 217 characters in decimal, within the 254 that a
// line sent over the cable may hold.
inline constexpr int kG850LineEnds[] = {47, 95};
inline constexpr LineSection kG850Sections[] = {
    {10, 0, 143, kG850LineEnds, "):GPRINT ", true},
};
inline constexpr FlowControl kG850Flows[] = {FlowControl::RtsCts, FlowControl::XonXoff,
                                             FlowControl::None};
inline constexpr int kG850Ruler[] = {0, 48, 96, 144};
inline constexpr int kG850Rows[] = {0, 15, 31, 47};
inline constexpr int kG850Guides[] = {48, 96};

}  // namespace machine_detail

inline constexpr Machine kPcE500{
    MachineId::PcE500,
    "pc-e500",
    "PC-E500",
    240,
    32,
    machine_detail::kE500Sections,
    2,
    "Bildspalten 0 bis 96",
    "5 CLS",
    "90 IF INKEY$=\"\" THEN 90",
    {true, false, false, false, false, false, 65279, 0},
    {1200, Parity::None, 8, 1, FlowControl::None},
    machine_detail::kE500Flows,
    true,
    "",
    "",
    {2, 16, std::chrono::milliseconds(60)},
    machine_detail::kE500Ruler,
    machine_detail::kE500Rows,
    machine_detail::kE500Guides,
    false,
};

inline constexpr Machine kPcG850V{
    MachineId::PcG850V,
    "pc-g850v",
    "PC-G850V",
    144,
    48,
    machine_detail::kG850Sections,
    1,
    "den ganzen Bildschirm",
    "5 CLS",
    "90 IF INKEY$=\"\" THEN 90",
    {false, true, true, true, true, true, 65279, 254},
    {1200, Parity::None, 8, 1, FlowControl::RtsCts},
    machine_detail::kG850Flows,
    false,
    "TEXT › Sio › Load wählen",
    "danach TEXT › Basic › Basic←text und RUN",
    {2, 16, std::chrono::milliseconds(60)},
    machine_detail::kG850Ruler,
    machine_detail::kG850Rows,
    machine_detail::kG850Guides,
    true,
};

inline constexpr const Machine* kMachines[] = {&kPcE500, &kPcG850V};

// Room for the picture of any machine.
inline constexpr int kMaxWidth = std::max(kPcE500.width, kPcG850V.width);
inline constexpr int kMaxHeight = std::max(kPcE500.height, kPcG850V.height);
inline constexpr int kMaxSide = std::max(kMaxWidth, kMaxHeight);
inline constexpr int kMaxPoints =
    std::max(kPcE500.width * kPcE500.height, kPcG850V.width* kPcG850V.height);
inline constexpr int kMaxPictureBytes = std::max(kPcE500.pictureBytes(), kPcG850V.pictureBytes());

// What the user does on the machine so that it takes what is sent with these settings, to
// follow "Auf dem PC-E500 ": the OPEN and LOAD lines, or the steps in the machine's menus.
std::string receiveSteps(const Machine& machine, const SendSettings& settings);

constexpr const Machine& machineOf(MachineId id) {
    return id == MachineId::PcG850V ? kPcG850V : kPcE500;
}

// The machine a command-line word names.
constexpr std::optional<MachineId> machineByWord(std::string_view word) {
    for (const Machine* m : kMachines) {
        if (m->word == word) {
            return m->id;
        }
    }
    return std::nullopt;
}

}  // namespace tamrilo
