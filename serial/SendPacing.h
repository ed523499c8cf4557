// How the lines are paced on their way to the pocket computer, for every sender: the one on
// the system's ports and the web page's over the browser's.
#pragma once

#include <chrono>
#include <cstddef>

#include "machine/Machine.h"
#include "serial/SendSettings.h"

namespace tamrilo {

inline constexpr char kXon = 0x11;
inline constexpr char kXoff = 0x13;
// After the last line: the end of the program for LOAD "COM:".
inline constexpr char kEndOfFile = 0x1A;

// How long a wait sleeps before it looks at the cancel flag again.
inline constexpr std::chrono::milliseconds kWaitSlice{20};

// The bytes written at a time with these settings, as the machine's pacing says: with XON/XOFF
// small pieces, so that the rest of a piece on its way when an XOFF comes, and what the
// adapter's latency lets through, stay within what the machine can still take; otherwise
// pieces small enough that a cancel is seen within half a second even at 300 baud.
inline std::size_t pieceFor(const SendSettings& settings, const Pacing& pacing) {
    return settings.flow == FlowControl::XonXoff ? pacing.flowPiece : pacing.plainPiece;
}

// The bits a byte takes on the line: start bit, data, parity, stop bits.
inline int bitsPerByte(const SendSettings& settings) {
    return 1 + settings.dataBits + (settings.parity != Parity::None ? 1 : 0) + settings.stopBits;
}

}  // namespace tamrilo
