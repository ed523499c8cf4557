// The converter's sending of the lines to the pocket computer over a serial port: the options
// --send, --baud, --parity, --bits, --stop and --flow, and the send with its progress on
// standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/SendSettings.h"

struct SendRequest {
    std::string device;  // empty: the lines go to standard output
    tamrilo::SendSettings settings;
    std::string settingOption;  // the first setting given, for the call that lacks --send
};

// Takes `arg` when it is one of the options; false with `error` set when its value is wrong,
// nullopt when it is none of them.
std::optional<bool> sendOption(std::string_view arg, SendRequest& request, std::string& error);

// What is wrong with the whole call's request, once every option has been seen.
std::optional<std::string> sendRequestError(const SendRequest& request);

// Sends `lines` to `device`: 0 when every line and the end byte have left the port, 1 when the
// port cannot be opened, the transfer fails or is interrupted.
int sendToMachine(const std::vector<std::string>& lines, const tamrilo::SendSettings& settings,
                  const std::string& device);
