/*
 * Lists a device folder once, sorts the matching names into one list per kind and joins these
 * lists in the order of the prefix table. The name decides the kind and the number; only ttyS
 * names are also looked up in the system folder.
 */
#include "serial/SerialDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace tamrilo {

namespace {

constexpr std::string_view kKinds[] = {"ttyUSB", "ttyACM", "ttyS"};

// The number after `prefix` in `name`, or -1 when `name` is not prefix and digits.
long numberAfter(std::string_view name, std::string_view prefix) {
    // At least one digit and at most six: "ttyS" alone is refused, and the number cannot overflow
    // a long.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix ||
        name.size() - prefix.size() > 6) {
        return -1;
    }
    long number = 0;
    for (const char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

// Most machines list 4 or 32 ttyS ports whether or not there is a UART behind them.
bool isPlaceholder(const std::string& sysDir, const std::string& name) {
    std::ifstream type(sysDir + "/" + name + "/type");
    int value = -1;
    // A type file that is missing or unreadable does not make a placeholder, so such a port stays
    // in the list.
    return type >> value && value == 0;
}

}  // namespace

std::vector<std::string> serialDevices(const std::string& devDir, const std::string& sysDir) {
    std::vector<std::pair<long, std::string>> found[std::size(kKinds)];
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(devDir, error)) {
        const std::string name = entry.path().filename().string();
        for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
            const long number = numberAfter(name, kKinds[kind]);
            if (number >= 0 && (kKinds[kind] != "ttyS" || !isPlaceholder(sysDir, name))) {
                found[kind].emplace_back(number, entry.path().string());
            }
        }
    }
    std::vector<std::string> devices;
    for (auto& kind : found) {
        // Sorted by number, ttyUSB2 comes before ttyUSB10; as text it would come after.
        std::sort(kind.begin(), kind.end());
        for (auto& [number, path] : kind) {
            devices.push_back(std::move(path));
        }
    }
    return devices;
}

}  // namespace tamrilo
