#include <sys/stat.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "PcxBuilder.h"
#include "PseudoTerminal.h"
#include "image/Failure.h"
#include "serial/LineSender.h"
#include "serial/SendSettings.h"
#include "serial/SerialDevices.h"
#include "serial/SerialPort.h"

namespace tamrilo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::PseudoTerminal;

// The pocket computer at the master's end: what it got, and when each byte came.
class Machine {
  public:
    explicit Machine(PseudoTerminal& pty) : pty_(pty) {}

    bool take(std::chrono::milliseconds wait) {
        const auto byte = pty_.receive(wait);
        if (byte) {
            bytes += static_cast<char>(*byte);
            at.push_back(Clock::now());
        }
        return byte.has_value();
    }

    // Until the end byte has come, or nothing for `quiet`.
    void takeAll(std::chrono::milliseconds quiet = 3s) {
        while (!ended() && take(quiet)) {
        }
    }

    void takeUntil(std::size_t count) {
        while (bytes.size() < count && take(3s)) {
        }
    }

    // Whatever comes for `length`: the number of bytes.
    std::size_t takeFor(std::chrono::milliseconds length) {
        const std::size_t before = bytes.size();
        const Clock::time_point end = Clock::now() + length;
        while (Clock::now() < end) {
            take(10ms);
        }
        return bytes.size() - before;
    }

    bool ended() const { return !bytes.empty() && bytes.back() == test::kEndOfFile; }

    std::string bytes;
    std::vector<Clock::time_point> at;

  private:
    PseudoTerminal& pty_;
};

// A send on a thread of its own, as a front end runs it, with the progress it reported.
class Sending {
  public:
    Sending(const std::string& device, const SendSettings& settings, std::vector<std::string> lines,
            SendControl control = {})
        : lines_(std::move(lines)), control_(std::move(control)) {
        control_.cancel = &cancel;
        control_.progress = [this, next = control_.progress](std::size_t sent, std::size_t total) {
            {
                std::lock_guard lock(mutex_);
                progress_.push_back(sent);
                EXPECT_EQ(total, lines_.size());
            }
            if (next) {
                next(sent, total);
            }
        };
        result_ = std::async(std::launch::async, [this, device, settings] {
            return sendLines(device, settings, lines_, control_);
        });
    }

    SendResult result() { return result_.get(); }

    std::vector<std::size_t> progress() {
        std::lock_guard lock(mutex_);
        return progress_;
    }

    std::atomic<bool> cancel{false};

  private:
    std::vector<std::string> lines_;
    SendControl control_;
    std::mutex mutex_;
    std::vector<std::size_t> progress_;
    std::future<SendResult> result_;
};

std::vector<std::size_t> oneTo(std::size_t n) {
    std::vector<std::size_t> v;
    for (std::size_t k = 1; k <= n; ++k) {
        v.push_back(k);
    }
    return v;
}

SendSettings at(int baud, FlowControl flow) {
    SendSettings s;
    s.baud = baud;
    s.flow = flow;
    return s;
}

const std::vector<std::string> kShortLines = {"10 GPRINT 1;2;3;", "11 GPRINT 4;5;6;",
                                              "12 GPRINT 7;8;9;"};

TEST(SendSettings, OpenLineForTheMachine) {
    struct Case {
        SendSettings settings;
        const char* open;
        const char* described;
    };
    const Case cases[] = {
        {SendSettings{}, "OPEN \"1200,N,8,1,A,L,&1A,N,N\"", "1200 Baud, 8N1, ohne Flusssteuerung"},
        {{9600, Parity::None, 8, 1, FlowControl::XonXoff},
         "OPEN \"9600,N,8,1,A,L,&1A,X,N\"",
         "9600 Baud, 8N1, XON/XOFF"},
        {{4800, Parity::Even, 7, 2, FlowControl::None},
         "OPEN \"4800,E,7,2,A,L,&1A,N,N\"",
         "4800 Baud, 7E2, ohne Flusssteuerung"},
        {{300, Parity::Odd, 8, 2, FlowControl::XonXoff},
         "OPEN \"300,O,8,2,A,L,&1A,X,N\"",
         "300 Baud, 8O2, XON/XOFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        EXPECT_EQ(machineOpenLine(c.settings), c.open);
        EXPECT_EQ(describeSettings(c.settings), c.described);
    }
    EXPECT_EQ(kMachineLoadLine, "LOAD \"COM:\"");
}

// Every line with CR LF, the end byte after the last, nothing after it, and the progress
// line by line; with and without flow control, for a line as long as the longest of Tamrilo's.
TEST(LineSender, SendsExactlyTheLinesWithCrLfAndTheEndByte) {
    const std::vector<std::string> longLine = {"10 GCURSOR (0,15):" + std::string(106, '7'),
                                               "11 GPRINT 0;", ""};
    struct Case {
        const char* name;
        SendSettings settings;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no flow control", at(9600, FlowControl::None), kShortLines},
        {"XON/XOFF", at(9600, FlowControl::XonXoff), kShortLines},
        {"RTS/CTS", at(9600, FlowControl::RtsCts), kShortLines},
        {"long and empty lines", {9600, Parity::Even, 7, 2, FlowControl::XonXoff}, longLine},
        {"no lines", at(9600, FlowControl::None), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminal pty;
        Machine machine(pty);
        Sending sending(pty.name(), c.settings, c.lines);
        machine.takeAll();
        const SendResult result = sending.result();
        EXPECT_EQ(machine.takeFor(50ms), 0u);
        EXPECT_EQ(machine.bytes, test::machineBytes(c.lines));
        EXPECT_TRUE(result.ok()) << (result.failure ? result.failure->text : "");
        EXPECT_EQ(result.linesSent, c.lines.size());
        EXPECT_EQ(sending.progress(), oneTo(c.lines.size()));
    }
}

// RTS/CTS is the port's own flow control: asked of the system for it alone, and never for the
// others (the sender reads XON and XOFF itself). A pseudo-terminal keeps the flag, though it
// has no lines to act on.
TEST(SerialPort, AsksTheSystemForRtsCtsOnlyWhenChosen) {
    for (const FlowControl flow : {FlowControl::RtsCts, FlowControl::XonXoff, FlowControl::None}) {
        SCOPED_TRACE(static_cast<int>(flow));
        PseudoTerminal pty;
        SerialPort port;
        ASSERT_FALSE(port.open(pty.name(), at(1200, flow)));
        termios t{};
        ASSERT_EQ(::tcgetattr(port.fd(), &t), 0);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, flow == FlowControl::RtsCts);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    }
    EXPECT_EQ(kPcG850V.serial.flow, FlowControl::RtsCts);
    EXPECT_EQ(describeSettings(kPcG850V.serial), "1200 Baud, 8N1, RTS/CTS");
}

// After an XOFF at most four bytes may still come: at the first byte, in the middle of a
// line, right after a line end, and before the end byte.
TEST(LineSender, StopsWithinFourBytesOfAnXoff) {
    const std::size_t total = test::machineBytes(kShortLines).size();
    for (const std::size_t point : {std::size_t{1}, std::size_t{7}, std::size_t{18}, total - 1}) {
        SCOPED_TRACE("XOFF after byte " + std::to_string(point));
        PseudoTerminal pty;
        Machine machine(pty);
        Sending sending(pty.name(), at(1200, FlowControl::XonXoff), kShortLines);
        machine.takeUntil(point);
        pty.send(test::kXoff);
        // At 1200 baud a sender that went on would send 18 bytes in that time.
        const std::size_t whileHeld = machine.takeFor(150ms);
        pty.send(test::kXon);
        machine.takeAll();
        const SendResult result = sending.result();
        EXPECT_LE(whileHeld, 4u);
        EXPECT_EQ(machine.bytes, test::machineBytes(kShortLines));
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(sending.progress(), oneTo(kShortLines.size()));
    }
}

// A send at 9600 baud with XON/XOFF that the machine holds with an XOFF after 20 bytes; the
// sender waits out a hold of at most `limit`.
struct HeldSend {
    explicit HeldSend(std::chrono::milliseconds limit)
        : sending(pty.name(), at(9600, FlowControl::XonXoff), kShortLines, limitedTo(limit)) {
        machine.takeUntil(20);
        held = Clock::now();
        pty.send(test::kXoff);
    }

    static SendControl limitedTo(std::chrono::milliseconds limit) {
        SendControl control;
        control.xoffLimit = limit;
        return control;
    }

    PseudoTerminal pty;
    Machine machine{pty};
    Sending sending;
    Clock::time_point held;
};

TEST(LineSender, GivesUpWhenXoffIsHeldBeyondTheLimit) {
    HeldSend send(200ms);
    const SendResult result = send.sending.result();
    EXPECT_GE(Clock::now() - send.held, 200ms);
    ASSERT_EQ(result.outcome, SendOutcome::Failed);
    EXPECT_EQ(result.failure->kind, FailureKind::XoffHeld);
    EXPECT_EQ(result.failure->text,
              "Der PC-E500 hat die Übertragung an " + send.pty.name() +
                  " mit XOFF angehalten und seit 200 ms nicht fortgesetzt (bei Zeile 2 von 3)");
    EXPECT_EQ(result.linesSent, 1u);
    send.machine.takeFor(50ms);
    EXPECT_FALSE(send.machine.ended());
}

// A machine that answers each hold with XON and XOFF at once lets nothing through: the limit
// counts from the first XOFF, not from the last one.
TEST(LineSender, XonAndXoffInTurnWithoutProgressStillMeetTheLimit) {
    HeldSend send(300ms);
    std::atomic<bool> done{false};
    std::thread peer([&] {
        while (!done) {
            std::this_thread::sleep_for(50ms);
            send.pty.send(
                std::string{static_cast<char>(test::kXon), static_cast<char>(test::kXoff)});
        }
    });
    const SendResult result = send.sending.result();
    const Clock::duration took = Clock::now() - send.held;
    done = true;
    peer.join();
    ASSERT_EQ(result.outcome, SendOutcome::Failed);
    EXPECT_EQ(result.failure->kind, FailureKind::XoffHeld);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);  // a limit restarted at each XOFF would never end
}

// Without flow control the machine gets time to store each line.
TEST(LineSender, PausesAfterEachLineEndWithoutFlowControl) {
    PseudoTerminal pty;
    Machine machine(pty);
    Sending sending(pty.name(), at(9600, FlowControl::None), kShortLines);
    machine.takeAll();
    ASSERT_TRUE(sending.result().ok());
    ASSERT_EQ(machine.bytes, test::machineBytes(kShortLines));
    std::size_t lineEnds = 0;
    for (std::size_t k = 0; k + 1 < machine.bytes.size(); ++k) {
        if (machine.bytes[k] == '\n') {
            ++lineEnds;
            // 60 ms, measured loosely: the reading thread may see a line end late.
            EXPECT_GE(machine.at[k + 1] - machine.at[k], 40ms) << "after byte " << k;
        }
    }
    EXPECT_EQ(lineEnds, kShortLines.size());
}

// A cancel stops the send at once, and only whole lines that have left count as sent: from
// the progress callback, in the middle of a line, and while the machine holds the transfer.
TEST(LineSender, CancelClaimsNoHalfLine) {
    // The second line takes the sender about 1.7 s at 1200 baud, so that a cancel given
    // within it lands within it on a busy machine too.
    const std::vector<std::string> lines = {"10 GPRINT 1;", "11 GPRINT " + std::string(200, '1'),
                                            "12 GPRINT 3;"};
    const std::string all = test::machineBytes(lines);
    const std::size_t firstLine = lines[0].size() + 2;

    {
        SCOPED_TRACE("from the progress callback");
        PseudoTerminal pty;
        Machine machine(pty);
        std::atomic<bool>* flag = nullptr;
        SendControl control;
        control.progress = [&flag](std::size_t, std::size_t) { flag->store(true); };
        Sending sending(pty.name(), at(9600, FlowControl::XonXoff), lines, control);
        flag = &sending.cancel;
        const SendResult result = sending.result();
        machine.takeFor(100ms);
        EXPECT_EQ(result.outcome, SendOutcome::Cancelled);
        EXPECT_EQ(result.linesSent, 1u);
        EXPECT_FALSE(result.failure);
        EXPECT_EQ(sending.progress(), oneTo(1));
        EXPECT_EQ(machine.bytes, all.substr(0, firstLine));
    }
    for (const FlowControl flow : {FlowControl::None, FlowControl::XonXoff}) {
        SCOPED_TRACE(flow == FlowControl::None ? "mid-line" : "mid-line, XON/XOFF");
        PseudoTerminal pty;
        Machine machine(pty);
        Sending sending(pty.name(), at(1200, flow), lines);
        machine.takeUntil(firstLine + 10);
        sending.cancel = true;
        const SendResult result = sending.result();
        machine.takeFor(100ms);
        EXPECT_EQ(result.outcome, SendOutcome::Cancelled);
        EXPECT_EQ(result.linesSent, 1u);
        EXPECT_EQ(sending.progress(), oneTo(1));
        EXPECT_LT(machine.bytes.size(), firstLine + lines[1].size());
        EXPECT_EQ(machine.bytes, all.substr(0, machine.bytes.size()));
    }
    {
        SCOPED_TRACE("while held by XOFF");
        PseudoTerminal pty;
        Machine machine(pty);
        SendControl control;
        control.xoffLimit = 20s;
        Sending sending(pty.name(), at(9600, FlowControl::XonXoff), lines, control);
        machine.takeUntil(3);
        pty.send(test::kXoff);
        machine.takeFor(100ms);
        sending.cancel = true;
        const SendResult result = sending.result();
        EXPECT_EQ(result.outcome, SendOutcome::Cancelled);
        EXPECT_EQ(result.linesSent, 0u);
        EXPECT_TRUE(sending.progress().empty());
    }
}

TEST(LineSender, FailuresNameTheDeviceAndTheReason) {
    const std::string dir = test::scratchDir("serial-failures");
    const std::string file = dir + "/keine-schnittstelle";
    test::writeFile(file, {});
    struct Case {
        std::string device;
        FailureKind kind;
        int errorNumber;
        std::string message;
    };
    const Case cases[] = {
        {dir + "/ttyUSB7", FailureKind::PortUnopenable, ENOENT,
         dir + "/ttyUSB7 kann nicht geöffnet werden: Datei oder Verzeichnis nicht gefunden"},
        {dir, FailureKind::PortUnopenable, EISDIR,
         dir + " kann nicht geöffnet werden: Ist ein Verzeichnis"},
        {file, FailureKind::PortUnopenable, ENOTTY, file + " ist keine serielle Schnittstelle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const SendResult result = sendLines(c.device, SendSettings{}, kShortLines);
        ASSERT_EQ(result.outcome, SendOutcome::Failed);
        EXPECT_EQ(result.failure->kind, c.kind);
        EXPECT_EQ(result.failure->errorNumber, c.errorNumber);
        EXPECT_EQ(result.failure->text, c.message);
        EXPECT_EQ(result.linesSent, 0u);
    }
    // Whoever may not open the port learns which group to join.
    for (const int error : {EACCES, EPERM}) {
        const std::string message = openFailureMessage("/dev/ttyUSB0", error);
        EXPECT_EQ(message.rfind("/dev/ttyUSB0 kann nicht geöffnet werden: " +
                                    std::string(systemReason(error)) + ".",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("Gruppe »dialout«"), std::string::npos) << message;
    }
    EXPECT_EQ(openFailureMessage("/dev/ttyUSB0", EBUSY).find("dialout"), std::string::npos);
}

// A cable pulled in the middle of a send.
TEST(LineSender, AHangUpIsAWriteFailure) {
    for (const FlowControl flow : {FlowControl::None, FlowControl::XonXoff}) {
        PseudoTerminal pty;
        Machine machine(pty);
        Sending sending(pty.name(), at(1200, flow), kShortLines);
        machine.takeUntil(3);
        pty.closeMachineEnd();
        const SendResult result = sending.result();
        ASSERT_EQ(result.outcome, SendOutcome::Failed);
        EXPECT_EQ(result.failure->kind, FailureKind::Transfer);
        EXPECT_EQ(result.failure->errorNumber, EIO);
        EXPECT_EQ(result.failure->text,
                  "Schreiben auf " + pty.name() +
                      " fehlgeschlagen (bei Zeile 1 von 3): " + systemReason(EIO));
        EXPECT_EQ(result.linesSent, 0u);
        EXPECT_TRUE(sending.progress().empty());
    }
}

TEST(SerialDevices, ListsAdaptersFirstAndLeavesOutPlaceholders) {
    const std::string dev = test::scratchDir("serial-dev");
    const std::string sys = test::scratchDir("serial-sys");
    for (const char* name : {"ttyS10", "ttyS2", "ttyS1", "ttyS0", "ttyACM0", "ttyUSB10", "ttyUSB2",
                             "ttyUSB", "ttyUSBx", "tty0", "ttyprintk", "sda"}) {
        test::writeFile(dev + "/" + name, {});
    }
    for (const auto& [name, type] : {std::pair{"ttyS0", "4\n"}, {"ttyS1", "0\n"}}) {
        ::mkdir((sys + "/" + name).c_str(), 0700);
        test::writeFile(sys + "/" + name + "/type", test::Bytes(type, type + 2));
    }
    EXPECT_EQ(serialDevices(dev, sys),
              (std::vector<std::string>{dev + "/ttyUSB2", dev + "/ttyUSB10", dev + "/ttyACM0",
                                        dev + "/ttyS0", dev + "/ttyS2", dev + "/ttyS10"}));
    EXPECT_TRUE(serialDevices(dev + "/fehlt", sys).empty());
}

}  // namespace
}  // namespace tamrilo
