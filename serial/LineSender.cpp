/*
 * Sends text lines over a serial port, each ended by CR LF, then one end byte, and reports how
 * many lines went out. `sendLines` opens the port and drives a `Transmission`, which cuts the
 * bytes into pieces and looks for a cancel, and with XON/XOFF for a hold, before each piece.
 * `Step::Stop` is handed up through every caller at once; a filled `failure_` tells a failure from
 * a cancel. Waits that may last are cut into slices so that a cancel is noticed between them.
 */
#include "serial/LineSender.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

#include "image/Failure.h"
#include "serial/SendPacing.h"
#include "serial/SerialPort.h"

namespace tamrilo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Step { Go, Stop };

// Holds references to the caller's device name, settings and control, so these must outlive it.
// One object serves the whole run, because a hold by the machine can reach from one line into the
// next.
class Transmission {
  public:
    Transmission(int fd, const std::string& device, const SendSettings& settings,
                 const SendControl& control, std::size_t lineCount)
        : fd_(fd), device_(device), settings_(settings), control_(control), total_(lineCount) {
        // The seconds are turned into clock ticks before the division, since whole seconds divided
        // by the baud rate would give 0. With 10 bits at 9600 baud and nanosecond ticks, a byte
        // takes 1041666 ns. The baud rate must not be 0.
        byteTime_ = std::chrono::duration_cast<Clock::duration>(
                        std::chrono::seconds(bitsPerByte(settings))) /
                    settings.baud;
    }

    // Sends `bytes` of line `index` (the line count for the end byte).
    Step send(std::string_view bytes, std::size_t index) {
        // Kept for `where`, so that a failure deep in a wait can still name its line.
        index_ = index;
        const bool flow = settings_.flow == FlowControl::XonXoff;
        const std::size_t piece = pieceFor(settings_, control_.machine->pacing);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            if (cancelled()) {
                return Step::Stop;
            }
            // Input is read first, so an XOFF that came in during the last piece stops the next
            // one.
            if (flow && (readFlowBytes() == Step::Stop || waitWhileHeld() == Step::Stop)) {
                return Step::Stop;
            }
            if (writePiece(bytes.substr(at, piece)) == Step::Stop) {
                return Step::Stop;
            }
        }
        return Step::Go;
    }

    // Sleeps at most one slice at a time, the last one cut to what is left. A length of zero
    // returns Go without looking at the cancel flag.
    Step pause(milliseconds length) {
        const Clock::time_point end = Clock::now() + length;
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            if (cancelled()) {
                return Step::Stop;
            }
            std::this_thread::sleep_for(std::min<Clock::duration>(kWaitSlice, end - now));
        }
        return Step::Go;
    }

    bool cancelled() const { return control_.cancel != nullptr && control_.cancel->load(); }

    std::optional<Failure>& failure() { return failure_; }

  private:
    std::string where() const {
        return index_ < total_
                   ? "bei Zeile " + std::to_string(index_ + 1) + " von " + std::to_string(total_)
                   : std::string("beim Endezeichen 0x1A");
    }

    // An `error` of 0 marks a reason that does not come from the system, such as a hold that
    // lasted too long; no system text is then added.
    Step fail(FailureKind kind, int error, const std::string& what) {
        std::string message = what + " (" + where() + ")";
        if (error != 0) {
            message += std::string(": ") + systemReason(error);
        }
        failure_ = Failure{kind, message, error};
        return Step::Stop;
    }

    Step writeFailed(int error) {
        return fail(FailureKind::Transfer, error, "Schreiben auf " + device_ + " fehlgeschlagen");
    }

    // Writes the piece, waits until it has left the port, and at least as long as its bits
    // take on the line: some drivers (and a pseudo-terminal) report a piece gone early.
    Step writePiece(std::string_view piece) {
        // Taken before the first write, so that time spent writing and draining counts towards the
        // piece's time on the line.
        const Clock::time_point start = Clock::now();
        for (std::size_t done = 0; done < piece.size();) {
            const ssize_t n = ::write(fd_, piece.data() + done, piece.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                if (cancelled()) {
                    return Step::Stop;
                }
                // The result is not needed: after room, a timeout or a signal the loop simply
                // writes again, and an error on the port then shows in `write` itself.
                pollfd p{fd_, POLLOUT, 0};
                (void)::poll(&p, 1, static_cast<int>(kWaitSlice.count()));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // A write that takes nothing and reports no error is treated as EIO, otherwise the
                // loop could spin for ever.
                return writeFailed(n < 0 ? errno : EIO);
            }
        }
        if (settings_.flow == FlowControl::RtsCts) {
            if (waitUntilSent() == Step::Stop) {
                return Step::Stop;
            }
        } else {
            while (::tcdrain(fd_) != 0) {
                if (errno != EINTR) {
                    return writeFailed(errno);
                }
            }
        }
        std::this_thread::sleep_until(start + static_cast<long>(piece.size()) * byteTime_);
        progressed_ = true;
        return Step::Go;
    }

    // While CTS is off the system holds the bytes, and tcdrain would wait for ever: the queue
    // is watched instead, so that a cancel is seen and a hold ends with a reason.
    Step waitUntilSent() {
        // The limit runs from here for the whole piece, not from the moment CTS went off, so it
        // must be longer than a piece needs on the line.
        const Clock::time_point since = Clock::now();
        for (;;) {
            int queued = 0;
            if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
                return writeFailed(errno);
            }
            if (queued <= 0) {
                return Step::Go;
            }
            if (cancelled()) {
                return Step::Stop;
            }
            if (Clock::now() - since >= control_.xoffLimit) {
                return fail(FailureKind::XoffHeld, 0,
                            "Der " + std::string(control_.machine->name) +
                                " hat die Übertragung an " + device_ +
                                " mit CTS angehalten und seit " + limitText() +
                                " nicht fortgesetzt; ist das Kabel für RTS/CTS verdrahtet?");
            }
            // Sleeps about as long as the queue needs to empty, so a short rest is not stretched
            // to a full slice.
            std::this_thread::sleep_for(
                std::min<Clock::duration>(kWaitSlice, static_cast<long>(queued) * byteTime_));
        }
    }

    // Takes whatever the machine has sent: only XON and XOFF mean anything.
    Step readFlowBytes() {
        char buffer[64];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                return Step::Go;
            }
            if (n < 0) {
                return fail(FailureKind::Transfer, errno,
                            "Lesen von " + device_ + " fehlgeschlagen");
            }
            if (n == 0) {
                return Step::Go;
            }
            for (const char c : std::string_view(buffer, static_cast<std::size_t>(n))) {
                // Bytes count in the order they came: XOFF then XON in one read leaves the line
                // free. A second XOFF during a hold changes nothing, so it cannot push the limit
                // back.
                if (c == kXoff && !held_) {
                    held_ = true;
                    // The limit counts from the first hold since a piece went out: an XON
                    // that lets nothing through before the next XOFF restarts nothing.
                    if (progressed_) {
                        heldSince_ = Clock::now();
                        progressed_ = false;
                    }
                } else if (c == kXon) {
                    held_ = false;
                }
            }
        }
    }

    Step waitWhileHeld() {
        while (held_) {
            if (cancelled()) {
                return Step::Stop;
            }
            // Worked out anew each round from `heldSince_`, which may be older than the present
            // hold. With a limit of 30 s and a start 12 s ago, 18 s are left.
            const Clock::duration left = heldSince_ + control_.xoffLimit - Clock::now();
            if (left <= Clock::duration::zero()) {
                return fail(FailureKind::XoffHeld, 0,
                            "Der " + std::string(control_.machine->name) +
                                " hat die Übertragung an " + device_ +
                                " mit XOFF angehalten und seit " + limitText() +
                                " nicht fortgesetzt");
            }
            pollfd p{fd_, POLLIN, 0};
            // Rounded up, because a rest of 0.4 ms cut to 0 would make `poll` return at once and
            // the loop spin until the limit.
            const auto wait =
                std::chrono::ceil<milliseconds>(std::min<Clock::duration>(kWaitSlice, left));
            if (::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
                // Read before the hang-up is looked at, so that an XON which arrived just ahead of
                // it still ends the hold.
                if (readFlowBytes() == Step::Stop) {
                    return Step::Stop;
                }
                // Hung up: no XON will come.
                if (held_ && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                    return fail(FailureKind::Transfer, EIO,
                                "Lesen von " + device_ + " fehlgeschlagen");
                }
            }
        }
        return Step::Go;
    }

    std::string limitText() const {
        // 30000 reads "30 s", while 1500 stays "1500 ms", so nothing is rounded away.
        const long ms = control_.xoffLimit.count();
        return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    }

    int fd_;
    const std::string& device_;
    const SendSettings& settings_;
    const SendControl& control_;
    std::size_t total_;
    std::size_t index_ = 0;
    Clock::duration byteTime_{};
    bool held_ = false;
    bool progressed_ = true;  // a piece went out since the hold began
    Clock::time_point heldSince_{};
    std::optional<Failure> failure_;
};

}  // namespace

SendResult sendLines(const std::string& device, const SendSettings& settings,
                     const std::vector<std::string>& lines, const SendControl& control) {
    SendResult result;
    result.lineCount = lines.size();
    SerialPort port;
    if (auto failure = port.open(device, settings)) {
        result.outcome = SendOutcome::Failed;
        result.failure = std::move(failure);
        return result;
    }
    Transmission transmission(port.fd(), device, settings, control, lines.size());
    bool stopped = false;
    for (std::size_t n = 0; n < lines.size() && !stopped; ++n) {
        if (transmission.send(lines[n] + "\r\n", n) == Step::Stop) {
            stopped = true;
            break;
        }
        // Counted before the pause, so a cancel during the pause still reports this line as sent.
        result.linesSent = n + 1;
        if (control.progress) {
            control.progress(result.linesSent, lines.size());
        }
        // Without flow control the machine cannot ask for time, so each line is followed by a
        // fixed pause, the last one too, before the end byte.
        if (settings.flow == FlowControl::None &&
            transmission.pause(control.machine->pacing.lineEndPause) == Step::Stop) {
            stopped = true;
        }
    }
    // The line count as index makes `where` name the end byte. An empty list sends this byte
    // alone.
    if (!stopped && transmission.send(std::string_view(&kEndOfFile, 1), lines.size()) == Step::Go) {
        return result;
    }
    port.discardOutput();
    if (transmission.failure()) {
        result.outcome = SendOutcome::Failed;
        result.failure = std::move(transmission.failure());
    } else {
        result.outcome = SendOutcome::Cancelled;
    }
    return result;
}

}  // namespace tamrilo
