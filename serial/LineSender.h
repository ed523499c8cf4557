// Sends BASIC lines to the pocket computer: each line with CR LF, the byte 0x1A after the
// last. The PC-E500 buffers only about 20 bytes while it stores a line, so the sender paces
// itself as the machine's description says: with XON/XOFF it writes small pieces, waits until
// each has left the port and reads the flow bytes between pieces, so that it stops within the
// four bytes the machine can still take after an XOFF; with RTS/CTS the port holds the bytes
// itself and the sender only watches how long; without flow control it pauses after each line
// end.
//
// sendLines blocks until the end; a front end runs it on a worker thread, takes the progress
// from the callback and cancels through the flag.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/Failure.h"
#include "machine/Machine.h"
#include "serial/SendSettings.h"

namespace tamrilo {

struct SendControl {
    // Called on the sending thread each time a line has wholly left the port: the lines
    // sent so far and the number of all lines.
    std::function<void(std::size_t sent, std::size_t total)> progress;
    // Set from any thread to stop; seen between pieces and every few milliseconds of a wait.
    const std::atomic<bool>* cancel = nullptr;
    // How long the machine may hold the transfer with XOFF or CTS.
    std::chrono::milliseconds xoffLimit{30'000};
    // The receiver: its pacing, and its name in the reasons.
    const Machine* machine = &kPcE500;
};

enum class SendOutcome { Sent, Cancelled, Failed };

struct SendResult {
    SendOutcome outcome = SendOutcome::Sent;
    std::size_t linesSent = 0;  // lines that have wholly left the port
    std::size_t lineCount = 0;
    std::optional<Failure> failure;  // when Failed

    bool ok() const { return outcome == SendOutcome::Sent; }
};

// Opens `device`, sends `lines` with `settings` and closes it again. Sent means every line
// and the end byte have left the port.
SendResult sendLines(const std::string& device, const SendSettings& settings,
                     const std::vector<std::string>& lines, const SendControl& control = {});

}  // namespace tamrilo
