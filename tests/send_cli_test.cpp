/*
 * Runs the converter as a child process with --send aimed at a pseudo-terminal and checks its exit
 * code, its output and the bytes that come out at the other end. A reader on its own thread plays
 * the machine and hands over what it got through a future. The expected bytes come from a second
 * run of the converter without --send, so the sent lines are measured against the printed ones.
 * Failing transfers and wrong calls are told apart by exit code and message.
 */
#include <gtest/gtest.h>

#include <future>

#include "Process.h"
#include "PseudoTerminal.h"

namespace tamrilo {
namespace {

using namespace std::chrono_literals;
using test::ProcessResult;
using test::PseudoTerminal;
using test::runProcess;

const std::string kConvert = TAMRILO_CONVERT;
const std::string kExample = TAMRILO_EXAMPLES "/tamrilo.pcx";

// What the machine at the master's end gets, until the end byte or a quiet second.
std::future<std::string> machine(PseudoTerminal& pty, bool hangUpEarly = false) {
    // The async policy makes the reader run at once; a deferred one would start only at get(),
    // after the converter has already exited. The lambda holds pty by reference, so pty must
    // outlive the future: callers declare it first, and the future's destructor waits for the
    // thread even when an ASSERT leaves the test early.
    return std::async(std::launch::async, [&pty, hangUpEarly] {
        std::string got;
        // The empty() test comes first because back() on an empty string is undefined.
        while (got.empty() || got.back() != test::kEndOfFile) {
            // The three seconds start anew with each byte, so they limit a pause and not the whole
            // transfer.
            const auto byte = pty.receive(3s);
            if (!byte) {
                break;
            }
            got += static_cast<char>(*byte);
            // Hanging up after exactly five bytes leaves the converter in the middle of its first
            // line.
            if (hangUpEarly && got.size() == 5) {
                pty.closeMachineEnd();
                break;
            }
        }
        return got;
    });
}

// Turns each LF into CR LF, so "10 A\n20 B\n" grows from 10 to 12 characters.
std::string withCrLf(const std::string& lines) {
    std::string out;
    for (const char c : lines) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

// The picture's lines arrive at the port as the machine takes them, in both widths; standard
// output stays empty, and standard error tells what to type on the machine and the progress.
TEST(ConverterSend, ThePicturesLinesArriveWithCrLfAndTheEndByte) {
    struct Case {
        std::vector<std::string> form;
        std::vector<std::string> port;
        std::size_t lines;
        const char* open;
    };
    // The first case sets parity, bits and stop bits and finds them again as E,7,2. The second
    // leaves them out and expects N,8,1, while --flow=xon turns the N after &1A into X.
    const Case cases[] = {
        {{},
         {"--baud=9600", "--parity=e", "--bits=7", "--stop=2"},
         16,
         "OPEN \"9600,E,7,2,A,L,&1A,N,N\""},
        {{"--full-width"}, {"--baud=9600", "--flow=xon"}, 40, "OPEN \"9600,N,8,1,A,L,&1A,X,N\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        std::vector<std::string> convert{kConvert};
        convert.insert(convert.end(), c.form.begin(), c.form.end());
        convert.push_back(kExample);
        const ProcessResult printed = runProcess(convert);
        ASSERT_EQ(printed.exitCode, 0);

        PseudoTerminal pty;
        auto received = machine(pty);
        // The vector that just printed now becomes the send call: program, --send, port options,
        // form options, picture. The printing run must therefore come before these inserts.
        convert.insert(convert.begin() + 1, "--send=" + pty.name());
        convert.insert(convert.begin() + 2, c.port.begin(), c.port.end());
        const ProcessResult sent = runProcess(convert);
        EXPECT_EQ(sent.exitCode, 0) << sent.err;
        // get() waits until the reader has ended, and a future gives its result only once.
        EXPECT_EQ(received.get(), withCrLf(printed.out) + static_cast<char>(test::kEndOfFile));
        EXPECT_EQ(sent.out, "");
        EXPECT_NE(sent.err.find(std::string("Auf dem PC-E500 zuerst eingeben: ") + c.open +
                                " und LOAD \"COM:\"\n"),
                  std::string::npos)
            << sent.err;
        // The leading line break and the text after the number pin the whole line, so "Zeile 1"
        // cannot match "Zeile 10".
        const std::string total = " von " + std::to_string(c.lines) + " gesendet\n";
        EXPECT_NE(sent.err.find("\nZeile 1" + total), std::string::npos) << sent.err;
        EXPECT_NE(sent.err.find("\nZeile " + std::to_string(c.lines) + total), std::string::npos)
            << sent.err;
    }
}

// The PC-G850V's lines go with its own settings where none is given (its RTS/CTS), and
// standard error names its steps.
TEST(ConverterSend, ThePcG850vGetsItsLinesWithItsSettingsAndSteps) {
    const ProcessResult printed = runProcess({kConvert, "--machine=pc-g850v", "--hex", kExample});
    ASSERT_EQ(printed.exitCode, 0);
    PseudoTerminal pty;
    auto received = machine(pty);
    // Of the port settings only the speed is given, so 8N1 and RTS/CTS in the messages below are
    // the converter's own choice.
    const ProcessResult sent = runProcess(
        {kConvert, "--send=" + pty.name(), "--baud=9600", "--machine=pc-g850v", "--hex", kExample});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(received.get(), withCrLf(printed.out) + static_cast<char>(test::kEndOfFile));
    EXPECT_NE(sent.err.find("Senden an " + pty.name() + ", 9600 Baud, 8N1, RTS/CTS\n"),
              std::string::npos)
        << sent.err;
    EXPECT_NE(sent.err.find("Auf dem PC-G850V unter TEXT › Sio › Format 9600 Baud, 8N1, RTS/CTS, "
                            "CR LF und Dateiende 1A einstellen, dann TEXT › Sio › Load wählen; "
                            "danach TEXT › Basic › Basic←text und RUN\n"),
              std::string::npos)
        << sent.err;
    EXPECT_NE(sent.err.find("\nZeile 18 von 18 gesendet\n"), std::string::npos) << sent.err;

    // Flow control rts is refused for this machine with code 2, before /dev/null is found to be no
    // serial port, which would give 1.
    const ProcessResult wrongFlow =
        runProcess({kConvert, "--send=/dev/null", "--flow=rts", "--machine=pc-e500", kExample});
    EXPECT_EQ(wrongFlow.exitCode, 2);
    EXPECT_NE(wrongFlow.err.find("unbekannte Flusssteuerung »rts« (erlaubt: none, xon)"),
              std::string::npos);
}

TEST(ConverterSend, FailuresAndWrongCalls) {
    PseudoTerminal pty;
    auto received = machine(pty, true);
    const ProcessResult hungUp =
        runProcess({kConvert, "--send=" + pty.name(), "--baud=9600", kExample});
    EXPECT_EQ(hungUp.exitCode, 1);
    EXPECT_NE(hungUp.err.find("tamrilo-convert: Schreiben auf " + pty.name() +
                              " fehlgeschlagen (bei Zeile 1 von 16): Eingabe-/Ausgabefehler\n"),
              std::string::npos)
        << hungUp.err;
    EXPECT_EQ(received.get().size(), 5u);

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string stderrHas;
    };
    // Code 1 stands for a device that cannot be used, code 2 for a call that is wrong in itself.
    // The rows with /dev/null and a bad option expect 2, so options are checked before the device.
    const Case cases[] = {
        {{"--send=/dev/tamrilo-fehlt"},
         1,
         "tamrilo-convert: /dev/tamrilo-fehlt kann nicht geöffnet werden: Datei oder "
         "Verzeichnis nicht gefunden\n"},
        {{"--send=/dev/null"}, 1, "tamrilo-convert: /dev/null ist keine serielle Schnittstelle\n"},
        {{"--send=/dev/null", "--baud=1234"},
         2,
         "unbekannte Geschwindigkeit »1234« (erlaubt: 300, 600, 1200, 2400, 4800, 9600)"},
        {{"--send=/dev/null", "--baud=96OO"}, 2, "»96OO«"},
        {{"--send=/dev/null", "--parity=x"}, 2, "unbekannte Parität »x« (erlaubt: n, e, o)"},
        {{"--send=/dev/null", "--bits=9"}, 2, "Datenbits »9« (erlaubt: 7, 8)"},
        {{"--send=/dev/null", "--stop=0"}, 2, "Stoppbits »0« (erlaubt: 1, 2)"},
        {{"--send=/dev/null", "--flow=rts"},
         2,
         "unbekannte Flusssteuerung »rts« (erlaubt: none, xon)"},
        {{"--send="}, 2, "--send braucht ein GERÄT"},
        {{"--flow=xon"}, 2, "--flow gilt nur mit --send=GERÄT"},
        {{"--check", "--send=/dev/null"}, 2, "--check und --send gehen nicht zusammen"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{kConvert};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(kExample);
        SCOPED_TRACE(argv[1]);
        const ProcessResult r = runProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // A refused call prints no picture lines either, not even --flow=xon, which has no --send.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tamrilo
