// One serial port, opened and set up for sending to the pocket computer: raw bytes, the
// chosen speed and frame, no flow control by the system (the sender reads XON and XOFF
// itself) but RTS/CTS when it is chosen. Closed with the object.
#pragma once

#include <optional>
#include <string>

#include "image/Failure.h"
#include "serial/SendSettings.h"

namespace tamrilo {

// The message for a port that cannot be opened; when the user may not open it, it names the
// group to join.
std::string openFailureMessage(const std::string& device, int errorNumber);

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `device` without blocking and applies `settings`. A pseudo-terminal keeps its own
    // frame (it has no line to send it on), so there the settings that it refuses are passed
    // over; a real port that does not take them fails.
    std::optional<Failure> open(const std::string& device, const SendSettings& settings);

    // Drops whatever is still queued for sending.
    void discardOutput();

    void close();

    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace tamrilo
