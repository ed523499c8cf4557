/*
 * Turns the serial options into a SendRequest, checks it against the machine and sends the lines
 * with progress on standard error. sendOption takes one argument at a time and only gathers
 * values, so options may come in any order. sendRequestError therefore belongs after the last
 * argument, when it is known whether a device was given. settingsFor then lays the given values
 * over the machine's own, and sendToMachine hands the result to sendLines. The signal handler and
 * the running send share one atomic flag.
 */
#include "cli/Send.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdio>

#include "image/ShownText.h"
#include "serial/LineSender.h"

namespace {

constexpr const char* kProgram = "tamrilo-convert";

// The name must be followed directly by '=': "--baud=300" gives "300", while "--baud" and
// "--baudrate=300" give nullopt. "--baud=" gives an empty view, which is not nullopt, so the
// caller still sees the option as present. The view points into `arg` and copies nothing.
std::optional<std::string_view> valueOf(std::string_view arg, std::string_view name) {
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

// On failure `value` keeps what it held, and `error` names the word and lists the allowed numbers.
template <std::size_t N>
bool chooseNumber(const int (&allowed)[N], std::string_view word, const char* what,
                  std::optional<int>& value, std::string& error) {
    int n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    // The whole word has to be the number: for "8x" from_chars reads 8 but stops at the x, so the
    // word is refused. An empty or overflowing word fails through `ec`.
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

// The counterpart of chooseNumber for settings given as words; the comparison is exact, including
// upper and lower case.
template <typename Value, std::size_t N>
bool chooseWord(const tamrilo::SettingWord<Value> (&table)[N], std::string_view word,
                const char* what, std::optional<Value>& value, std::string& error) {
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

// Only stores to the atomic, because very little else is allowed inside a signal handler.
void onInterrupt(int) {
    interrupted = true;
}

void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // SA_RESETHAND puts the default action back as soon as the handler is entered, separately for
    // each signal: a SIGTERM after a first SIGINT still only sets the flag. SA_RESTART is left
    // out, so a blocking call can return with EINTR instead of simply waiting on.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

// A repeated option overwrites the earlier value, so the last valid one counts.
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
    SendRequest& s = request;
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
        // Kept because `flow` holds only the enum value, and sendRequestError has to quote the
        // word the user typed.
        s.flowWord = *v;
    }
    // Tests whether `taken` holds a value, not whether that value is true, so a refused setting is
    // noted too. Only the first one is kept: "--baud=300" leaves "--baud".
    if (taken && request.settingOption.empty()) {
        request.settingOption = arg.substr(0, arg.find('='));
    }
    return taken;
}

tamrilo::SendSettings SendRequest::settingsFor(const tamrilo::Machine& machine) const {
    tamrilo::SendSettings s = machine.serial;
    s.baud = baud.value_or(s.baud);
    s.parity = parity.value_or(s.parity);
    s.dataBits = dataBits.value_or(s.dataBits);
    s.stopBits = stopBits.value_or(s.stopBits);
    s.flow = flow.value_or(s.flow);
    return s;
}

std::optional<std::string> sendRequestError(const SendRequest& request,
                                            const tamrilo::Machine& machine) {
    // A setting without a device would have no effect, so it is reported instead of being ignored.
    if (request.device.empty() && !request.settingOption.empty()) {
        return request.settingOption + " gilt nur mit --send=GERÄT";
    }
    // A flow control the machine does not offer is as unknown as a wrong word.
    if (request.flow && std::find(machine.flows.begin(), machine.flows.end(), *request.flow) ==
                            machine.flows.end()) {
        // Walks kFlows rather than the machine's own list, because the words stand there; the
        // message thus follows the table's order.
        std::string list;
        for (const auto& entry : tamrilo::kFlows) {
            if (std::find(machine.flows.begin(), machine.flows.end(), entry.value) !=
                machine.flows.end()) {
                list += (list.empty() ? "" : ", ") + std::string(entry.word);
            }
        }
        return "unbekannte Flusssteuerung »" + request.flowWord + "« (erlaubt: " + list + ")";
    }
    return std::nullopt;
}

int sendToMachine(const std::vector<std::string>& lines, const tamrilo::SendSettings& settings,
                  const std::string& device, const tamrilo::Machine& machine) {
    // The system's reasons in the user's language.
    std::setlocale(LC_ALL, "");
    std::fprintf(stderr, "Senden an %s, %s\n", tamrilo::escapeControls(device).c_str(),
                 tamrilo::describeSettings(settings).c_str());
    std::fprintf(stderr, "Auf dem %s %s\n", std::string(machine.name).c_str(),
                 tamrilo::receiveSteps(machine, settings).c_str());

    // On a terminal one line that counts up; elsewhere, such as in a log, a line each.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool lineOpen = false;
    // The control refers to the flag, the machine and the locals captured by the lambda, so all of
    // them must outlive the sendLines call.
    tamrilo::SendControl control;
    control.cancel = &interrupted;
    control.machine = &machine;
    control.progress = [&](std::size_t sent, std::size_t total) {
        std::fprintf(stderr, "%sZeile %zu von %zu gesendet%s", terminal ? "\r" : "", sent, total,
                     terminal ? "" : "\n");
        // Remembers that the cursor still stands at the end of a counting line, which has no
        // newline yet.
        lineOpen = terminal;
    };
    // Installed only now, so until this point Ctrl+C ends the program in the usual way.
    catchInterrupt();
    const tamrilo::SendResult result = tamrilo::sendLines(device, settings, lines, control);
    // Closes the counting line, so that a message below starts on a line of its own.
    if (lineOpen) {
        std::fputc('\n', stderr);
    }
    switch (result.outcome) {
        case tamrilo::SendOutcome::Sent:
            return 0;
        case tamrilo::SendOutcome::Cancelled:
            std::fprintf(stderr,
                         "%s: abgebrochen nach %zu von %zu Zeilen; auf dem %s BREAK "
                         "drücken\n",
                         kProgram, result.linesSent, result.lineCount,
                         std::string(machine.name).c_str());
            return 1;
        case tamrilo::SendOutcome::Failed:
            // Leaves the switch for the message below, the only place where `failure` is read.
            break;
    }
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 tamrilo::escapeControls(result.failure->text).c_str());
    return 1;
}
