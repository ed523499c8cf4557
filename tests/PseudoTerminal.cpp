/*
 * Opens both ends of a pseudo-terminal at construction and then moves bytes through the master on
 * the test's behalf. A step that fails while opening or sending throws, whereas receiving reports
 * silence as nullopt. Once the machine's end is closed, master_ is -1: receive gives nullopt at
 * once and send throws.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace tamrilo::test {

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    name_ = ::ptsname(master_);
    slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        throw std::runtime_error("cannot open " + name_);
    }
}

PseudoTerminal::~PseudoTerminal() {
    closeMachineEnd();
    ::close(slave_);
}

std::optional<std::uint8_t> PseudoTerminal::receive(std::chrono::milliseconds wait) {
    pollfd p{master_, POLLIN, 0};
    // poll returns 0 on timeout and -1 on error; a hang-up without data fails the POLLIN test.
    if (master_ < 0 || ::poll(&p, 1, static_cast<int>(wait.count())) <= 0 ||
        (p.revents & POLLIN) == 0) {
        return std::nullopt;
    }
    std::uint8_t byte = 0;
    if (::read(master_, &byte, 1) != 1) {
        return std::nullopt;
    }
    return byte;
}

void PseudoTerminal::send(std::uint8_t byte) {
    if (::write(master_, &byte, 1) != 1) {
        throw std::runtime_error("cannot write to the master");
    }
}

void PseudoTerminal::send(const std::string& bytes) {
    // A partial write counts as a failure too.
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot write to the master");
    }
}

void PseudoTerminal::closeMachineEnd() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

// {"A", "B"} becomes A CR LF B CR LF 0x1A; an empty list gives 0x1A alone.
std::string machineBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes + static_cast<char>(kEndOfFile);
}

}  // namespace tamrilo::test
