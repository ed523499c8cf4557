// Sends BASIC lines to the pocket computer, which takes them with LOAD "COM:": each line with
// CR LF, the byte 0x1A after the last. The machine buffers only about 20 bytes while it
// stores a line, so the sender paces itself: with XON/XOFF it writes pieces of two bytes,
// waits until each has left the port and reads the flow bytes between pieces, so that it
// stops within the four bytes the machine can still take after an XOFF; without flow control
// it pauses after each line end.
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
#include "serial/SendSettings.h"

namespace tamrilo {

struct SendControl {
    // Called on the sending thread each time a line has wholly left the port: the lines
    // sent so far and the number of all lines.
    std::function<void(std::size_t sent, std::size_t total)> progress;
    // Set from any thread to stop; seen between pieces and every few milliseconds of a wait.
    const std::atomic<bool>* cancel = nullptr;
    // How long the machine may hold the transfer with XOFF.
    std::chrono::milliseconds xoffLimit{30'000};
    // The pause after each line end without flow control: time for the machine to store it.
    std::chrono::milliseconds lineEndPause{60};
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
