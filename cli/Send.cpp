#include "cli/Send.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdio>

#include "image/ShownText.h"
#include "serial/LineSender.h"

namespace {

constexpr const char* kProgram = "tamrilo-convert";

std::optional<std::string_view> valueOf(std::string_view arg, std::string_view name) {
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

template <std::size_t N>
bool chooseNumber(const int (&allowed)[N], std::string_view word, const char* what, int& value,
                  std::string& error) {
    int n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec == std::errc() && end == word.data() + word.size()) {
        for (const int a : allowed) {
            if (a == n) {
                value = n;
                return true;
            }
        }
    }
    std::string list;
    for (const int a : allowed) {
        list += (list.empty() ? "" : ", ") + std::to_string(a);
    }
    error = std::string(what) + " »" + std::string(word) + "« (erlaubt: " + list + ")";
    return false;
}

template <typename Value, std::size_t N>
bool chooseWord(const tamrilo::SettingWord<Value> (&table)[N], std::string_view word,
                const char* what, Value& value, std::string& error) {
    for (const auto& entry : table) {
        if (entry.word == word) {
            value = entry.value;
            return true;
        }
    }
    std::string list;
    for (const auto& entry : table) {
        list += (list.empty() ? "" : ", ") + std::string(entry.word);
    }
    error = std::string(what) + " »" + std::string(word) + "« (erlaubt: " + list + ")";
    return false;
}

// Ctrl+C stops the send between two pieces, so that the port is left clean; a second one
// ends the program at once.
std::atomic<bool> interrupted{false};

void onInterrupt(int) {
    interrupted = true;
}

void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

std::optional<bool> sendOption(std::string_view arg, SendRequest& request, std::string& error) {
    if (const auto v = valueOf(arg, "--send")) {
        if (v->empty()) {
            error = "--send braucht ein GERÄT, zum Beispiel --send=/dev/ttyUSB0";
            return false;
        }
        request.device = *v;
        return true;
    }
    std::optional<bool> taken;
    tamrilo::SendSettings& s = request.settings;
    if (const auto v = valueOf(arg, "--baud")) {
        taken = chooseNumber(tamrilo::kBauds, *v, "unbekannte Geschwindigkeit", s.baud, error);
    } else if (const auto v = valueOf(arg, "--parity")) {
        taken = chooseWord(tamrilo::kParities, *v, "unbekannte Parität", s.parity, error);
    } else if (const auto v = valueOf(arg, "--bits")) {
        taken = chooseNumber(tamrilo::kDataBits, *v, "unbekannte Zahl von Datenbits", s.dataBits,
                             error);
    } else if (const auto v = valueOf(arg, "--stop")) {
        taken = chooseNumber(tamrilo::kStopBits, *v, "unbekannte Zahl von Stoppbits", s.stopBits,
                             error);
    } else if (const auto v = valueOf(arg, "--flow")) {
        taken = chooseWord(tamrilo::kFlows, *v, "unbekannte Flusssteuerung", s.flow, error);
    }
    if (taken && request.settingOption.empty()) {
        request.settingOption = arg.substr(0, arg.find('='));
    }
    return taken;
}

std::optional<std::string> sendRequestError(const SendRequest& request) {
    if (request.device.empty() && !request.settingOption.empty()) {
        return request.settingOption + " gilt nur mit --send=GERÄT";
    }
    return std::nullopt;
}

int sendToMachine(const std::vector<std::string>& lines, const tamrilo::SendSettings& settings,
                  const std::string& device) {
    // The system's reasons in the user's language.
    std::setlocale(LC_ALL, "");
    std::fprintf(stderr, "Senden an %s, %s\n", tamrilo::escapeControls(device).c_str(),
                 tamrilo::describeSettings(settings).c_str());
    std::fprintf(stderr, "Auf dem PC-E500 zuerst eingeben: %s und %s\n",
                 tamrilo::machineOpenLine(settings).c_str(),
                 std::string(tamrilo::kMachineLoadLine).c_str());

    // On a terminal one line that counts up; elsewhere, such as in a log, a line each.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool lineOpen = false;
    tamrilo::SendControl control;
    control.cancel = &interrupted;
    control.progress = [&](std::size_t sent, std::size_t total) {
        std::fprintf(stderr, "%sZeile %zu von %zu gesendet%s", terminal ? "\r" : "", sent, total,
                     terminal ? "" : "\n");
        lineOpen = terminal;
    };
    catchInterrupt();
    const tamrilo::SendResult result = tamrilo::sendLines(device, settings, lines, control);
    if (lineOpen) {
        std::fputc('\n', stderr);
    }
    switch (result.outcome) {
        case tamrilo::SendOutcome::Sent:
            return 0;
        case tamrilo::SendOutcome::Cancelled:
            std::fprintf(stderr,
                         "%s: abgebrochen nach %zu von %zu Zeilen; auf dem PC-E500 BREAK "
                         "drücken\n",
                         kProgram, result.linesSent, result.lineCount);
            return 1;
        case tamrilo::SendOutcome::Failed:
            break;
    }
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 tamrilo::escapeControls(result.failure->text).c_str());
    return 1;
}
