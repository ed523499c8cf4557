// How the core says that something failed: what kind of failure, and why in German, with the
// system's reason where there is one. File reading, decoding, the screen model, the atomic
// write, the load service and the sender all answer with it.
#pragma once

#include <string>

namespace tamrilo {

enum class FailureKind {
    Unreadable,   // the file cannot be read (missing, a folder, no permission, too large)
    Undecodable,  // read, but it is no picture that can be decoded
    Cancelled,    // stopped on request; nothing changed
    BadLine,      // a line that the screen model does not take
    Unwritable,   // the output cannot be written
    // Sending to the pocket computer; the text names the device, and the line reached.
    PortUnopenable,  // the serial port cannot be opened, or is no serial port
    PortSettings,    // the port does not take the settings
    XoffHeld,        // the machine held the transfer with XOFF for longer than the limit
    Transfer,        // writing to the port (or reading its flow bytes) failed
};

struct Failure {
    FailureKind kind = FailureKind::Unreadable;
    std::string text;     // German, complete: the reason as the user reads it
    int errorNumber = 0;  // the errno behind it, 0 for a reason of the program's own
};

// The system's reason for `errorNumber` in German, whatever the locale: the values that
// opening, reading, writing and renaming give have their own words, any other is
// "Systemfehler N".
std::string systemReason(int errorNumber);

// A failure of the system: `kind` with the German reason for errno.
Failure systemFailure(FailureKind kind, int errorNumber);

}  // namespace tamrilo
