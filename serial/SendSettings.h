// The serial port's settings for sending lines to the pocket computer, the words and labels
// that name them for the converter and the dialogs, and the two lines the user types on the
// machine so that it takes what is sent.
#pragma once

#include <string>
#include <string_view>

namespace tamrilo {

enum class Parity { None, Even, Odd };
// RtsCts is the port's own hardware flow control: the system stops sending while CTS is off.
enum class FlowControl { None, XonXoff, RtsCts };

// The defaults are the PC-E500's own after a reset; each machine's are in its description.
struct SendSettings {
    int baud = 1200;  // one of kBauds
    Parity parity = Parity::None;
    int dataBits = 8;  // 7 or 8
    int stopBits = 1;  // 1 or 2
    FlowControl flow = FlowControl::None;
};

inline constexpr int kBauds[] = {300, 600, 1200, 2400, 4800, 9600};
inline constexpr int kDataBits[] = {7, 8};
inline constexpr int kStopBits[] = {1, 2};

template <typename Value>
struct SettingWord {
    Value value;
    std::string_view word;   // on the command line
    std::string_view label;  // in the dialogs
    char code;               // in the machine's OPEN statement
};

inline constexpr SettingWord<Parity> kParities[] = {
    {Parity::None, "n", "keine", 'N'},
    {Parity::Even, "e", "gerade", 'E'},
    {Parity::Odd, "o", "ungerade", 'O'},
};

inline constexpr SettingWord<FlowControl> kFlows[] = {
    {FlowControl::None, "none", "keine", 'N'},
    {FlowControl::XonXoff, "xon", "XON/XOFF", 'X'},
    {FlowControl::RtsCts, "rts", "RTS/CTS", 'S'},
};

// What the user types first on the machine: `OPEN "9600,N,8,1,A,L,&1A,X,N"` sets its port to
// these settings (baud, parity, data bits, stop bits, text, CR LF, end byte 0x1A, flow
// control, no shift) for the next LOAD.
std::string machineOpenLine(const SendSettings& settings);

// And then this, which takes the program from the port.
inline constexpr std::string_view kMachineLoadLine = "LOAD \"COM:\"";

// "9600 Baud, 8N1, XON/XOFF" or "1200 Baud, 7E2, ohne Flusssteuerung".
std::string describeSettings(const SendSettings& settings);

}  // namespace tamrilo
