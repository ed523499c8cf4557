#include "serial/SerialPort.h"

#include <fcntl.h>
#include <linux/major.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/Failure.h"

namespace tamrilo {

namespace {

speed_t speedOf(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        default:
            return B9600;
    }
}

bool isPseudoTerminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
    const unsigned major = ::major(st.st_rdev);
    return major >= UNIX98_PTY_SLAVE_MAJOR &&
           major < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT;
}

constexpr tcflag_t kFrameFlags = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;

termios rawSettings(termios t, const SendSettings& settings) {
    ::cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cflag &= ~(kFrameFlags | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL | (settings.dataBits == 7 ? CS7 : CS8);
    if (settings.flow == FlowControl::RtsCts) {
        t.c_cflag |= CRTSCTS;
    }
    if (settings.parity != Parity::None) {
        t.c_cflag |= PARENB | (settings.parity == Parity::Odd ? PARODD : 0);
    }
    if (settings.stopBits == 2) {
        t.c_cflag |= CSTOPB;
    }
    // Reads return at once: the sender polls for the flow bytes.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speedOf(settings.baud));
    ::cfsetospeed(&t, speedOf(settings.baud));
    return t;
}

// The system takes settings in part and still reports success, so they are read back.
bool taken(int fd, const termios& wanted) {
    termios now{};
    return ::tcgetattr(fd, &now) == 0 && ::cfgetospeed(&now) == ::cfgetospeed(&wanted) &&
           (now.c_cflag & kFrameFlags) == (wanted.c_cflag & kFrameFlags);
}

// Helps where the system allows it, and changes nothing where it does not: only this program
// may open the port while it sends; the cable's modem lines are held active, as the machine
// needs; a USB adapter hands over a received XOFF at once instead of after its usual 16 ms.
void prepareLine(int fd) {
    (void)::ioctl(fd, TIOCEXCL);
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIS, &lines);
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        (void)::ioctl(fd, TIOCSSERIAL, &serial);
    }
}

}  // namespace

std::string openFailureMessage(const std::string& device, int errorNumber) {
    std::string message = device + " kann nicht geöffnet werden: " + systemReason(errorNumber);
    if (errorNumber == EACCES || errorNumber == EPERM) {
        message +=
            ". Serielle Schnittstellen darf nur öffnen, wer Mitglied der Gruppe »dialout« ist: "
            "»sudo adduser $USER dialout«, danach ab- und wieder anmelden";
    }
    return message;
}

SerialPort::~SerialPort() {
    close();
}

std::optional<Failure> SerialPort::open(const std::string& device, const SendSettings& settings) {
    close();
    // Without O_NONBLOCK, opening would wait for a carrier that the cable does not give.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Failure{FailureKind::PortUnopenable, openFailureMessage(device, error), error};
    }
    fd_ = fd;
    termios old{};
    if (::tcgetattr(fd, &old) != 0) {
        const int error = errno;
        close();
        std::string message = device + " ist keine serielle Schnittstelle";
        if (error != ENOTTY) {
            message += std::string(": ") + systemReason(error);
        }
        return Failure{FailureKind::PortUnopenable, message, error};
    }
    const termios wanted = rawSettings(old, settings);
    const bool pseudo = isPseudoTerminal(fd);
    int error = 0;
    bool applied = ::tcsetattr(fd, TCSANOW, &wanted) == 0;
    if (!applied) {
        error = errno;
    } else if (!pseudo && !taken(fd, wanted)) {
        applied = false;  // taken in part: the system gives no reason
    }
    if (!applied) {
        close();
        std::string message =
            device + " nimmt die Einstellungen nicht an (" + describeSettings(settings) + ")";
        if (error != 0) {
            message += std::string(": ") + systemReason(error);
        }
        return Failure{FailureKind::PortSettings, message, error};
    }
    prepareLine(fd);
    // Nothing from before this send, such as an old XOFF, counts.
    ::tcflush(fd, TCIOFLUSH);
    return std::nullopt;
}

void SerialPort::discardOutput() {
    if (fd_ >= 0) {
        ::tcflush(fd_, TCOFLUSH);
    }
}

void SerialPort::close() {
    if (fd_ >= 0) {
        // The flag outlives this descriptor while another one is open.
        (void)::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace tamrilo
