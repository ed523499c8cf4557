// The serial ports of this machine that a cable to the pocket computer may hang on, for the
// dialogs to offer.
#pragma once

#include <string>
#include <vector>

namespace tamrilo {

// USB adapters first (ttyUSB*, then ttyACM*), then the machine's own ports (ttyS*) that have a
// UART behind them, each kind in the order of its number, as paths in `devDir`. `sysDir`
// tells which ttyS* are only placeholders (their "type" is 0).
std::vector<std::string> serialDevices(const std::string& devDir = "/dev",
                                       const std::string& sysDir = "/sys/class/tty");

}  // namespace tamrilo
