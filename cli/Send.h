// The converter's sending of the lines to the pocket computer over a serial port: the options
// --send, --baud, --parity, --bits, --stop and --flow, and the send with its progress on
// standard error. What is not given is the machine's own setting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Machine.h"
#include "serial/SendSettings.h"

struct SendRequest {
    std::string device;  // empty: the lines go to standard output
    // The settings given, over the machine's own.
    std::optional<int> baud;
    std::optional<tamrilo::Parity> parity;
    std::optional<int> dataBits;
    std::optional<int> stopBits;
    std::optional<tamrilo::FlowControl> flow;
    std::string flowWord;       // as given
    std::string settingOption;  // the first setting given, for the call that lacks --send

    tamrilo::SendSettings settingsFor(const tamrilo::Machine& machine) const;
};

// Takes `arg` when it is one of the options; false with `error` set when its value is wrong,
// nullopt when it is none of them.
std::optional<bool> sendOption(std::string_view arg, SendRequest& request, std::string& error);

// What is wrong with the whole call's request for the machine, once every option has been seen.
std::optional<std::string> sendRequestError(const SendRequest& request,
                                            const tamrilo::Machine& machine);

// Sends `lines` to `device`: 0 when every line and the end byte have left the port, 1 when the
// port cannot be opened, the transfer fails or is interrupted.
int sendToMachine(const std::vector<std::string>& lines, const tamrilo::SendSettings& settings,
                  const std::string& device, const tamrilo::Machine& machine);
