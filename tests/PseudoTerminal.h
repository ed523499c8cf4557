// A pseudo-terminal pair for the sender's tests: the sender opens the slave by its name, and
// the test plays the pocket computer at the master.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrilo::test {

class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The path the sender opens, /dev/pts/N.
    const std::string& name() const { return name_; }

    // The next byte the sender wrote, or nullopt when none comes within `wait`.
    std::optional<std::uint8_t> receive(std::chrono::milliseconds wait);

    // A byte to the sender, as the machine sends XON and XOFF.
    void send(std::uint8_t byte);
    // Several bytes in one write, so that the sender reads them together.
    void send(const std::string& bytes);

    // Hangs up, as a cable that is pulled.
    void closeMachineEnd();

  private:
    int master_ = -1;
    // Held open so that the master never sees a hang-up between two opens of the sender.
    int slave_ = -1;
    std::string name_;
};

inline constexpr std::uint8_t kXon = 0x11;
inline constexpr std::uint8_t kXoff = 0x13;
inline constexpr std::uint8_t kEndOfFile = 0x1A;

// The bytes the machine gets for `lines`: each with CR LF, then 0x1A.
std::string machineBytes(const std::vector<std::string>& lines);

}  // namespace tamrilo::test
