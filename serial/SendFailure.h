// Why a send to the pocket computer failed: a German message for the user that names the
// device and the reason, and the system's error number behind it.
#pragma once

#include <string>

namespace tamrilo {

struct SendFailure {
    enum class Kind {
        Open,      // the port cannot be opened, or is no serial port
        Settings,  // the port does not take the settings
        XoffHeld,  // the machine held the transfer with XOFF or CTS for longer than the limit
        Transfer,  // writing to the port (or reading its flow bytes) failed
    };
    Kind kind = Kind::Open;
    int errorNumber = 0;  // errno; 0 when the system gave no reason
    std::string message;
};

// The message for a port that cannot be opened; when the user may not open it, it names the
// group to join.
std::string openFailureMessage(const std::string& device, int errorNumber);

}  // namespace tamrilo
