/*
 * Drives a serial port through termios and Linux ioctls behind the SerialLine interface, and turns
 * names such as COM3 into device paths. makeSerialLine hands the name to a factory if one is set,
 * otherwise it builds a line on the resolved path. Nothing touches the device until open(), which
 * takes the port exclusively; setState() then puts it in raw mode, and bytes are polled one at a
 * time without blocking. Only writeByte() may wait. The open descriptor is the shared state: when
 * it is -1, the calls fail or do nothing.
 */
#include "platform/SerialLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

// A static inside the function is built on first use, so a factory can be set even while other
// static objects are still being initialised. An empty one selects the POSIX line.
SerialLineFactory& factory() {
    static SerialLineFactory f;
    return f;
}

struct BaudEntry {
    uint32_t rate;
    speed_t code;
};
// A rate outside this table is refused by setState() and reads back as 0 from getState().
constexpr BaudEntry kBauds[] = {
    {110, B110},     {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},
    {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},
    {115200, B115200},
};

bool speedCode(uint32_t rate, speed_t& code) {
    for (auto& b : kBauds)
        if (b.rate == rate) {
            code = b.code;
            return true;
        }
    return false;
}

uint32_t speedRate(speed_t code) {
    for (auto& b : kBauds)
        if (b.code == code) return b.rate;
    return 0;
}

class PosixSerialLine : public SerialLine {
public:
    explicit PosixSerialLine(std::string path) : path_(std::move(path)) {}
    ~PosixSerialLine() override { close(); }

    bool open() override {
        if (fd_ >= 0) return true;
        // devicePathForName() reports an unusable name as an empty path; it ends here as a failed
        // open.
        if (path_.empty()) return false;
        // O_NONBLOCK keeps the open from waiting for a carrier and later reads and writes from
        // blocking; O_NOCTTY keeps the port from becoming the controlling terminal, and O_CLOEXEC
        // keeps it out of programs started by exec.
        int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        // Exclusive: the kernel's exclusive mode for ttys, and an advisory lock that also holds
        // against root.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            // flock belongs to the open file description, so a second line on the same device is
            // refused even within this process.
            return false;
        }
        ::ioctl(fd, TIOCEXCL);
        fd_ = fd;
        // The kernel's error counters run on across opens. The starting values are kept so that
        // queueStatus() reports only errors since this open; a driver without counters simply
        // yields no error flags.
        haveCounts_ = ::ioctl(fd_, TIOCGICOUNT, &counts_) == 0;
        return true;
    }

    bool isOpen() const override { return fd_ >= 0; }

    void close() override {
        if (fd_ < 0) return;
        ::ioctl(fd_, TIOCNXCL);
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }

    bool getState(LineSettings& s) override {
        termios t{};
        if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) return false;
        s.baudRate = speedRate(::cfgetospeed(&t));
        switch (t.c_cflag & CSIZE) {
            case CS5: s.byteSize = 5; break;
            case CS6: s.byteSize = 6; break;
            case CS7: s.byteSize = 7; break;
            default: s.byteSize = 8; break;
        }
        // Parity numbers: 0 none, 1 odd, 2 even, 3 mark, 4 space. CMSPAR turns odd into mark and
        // even into space; setState() applies the same mapping in reverse.
        if (!(t.c_cflag & PARENB))
            s.parity = 0;
        else if (t.c_cflag & CMSPAR)
            s.parity = (t.c_cflag & PARODD) ? 3 : 4;
        else
            s.parity = (t.c_cflag & PARODD) ? 1 : 2;
        // Two stop bits read back as 2 and one as 0, so a line set with 1 returns 2 here.
        s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
        int bits = 0;
        // Without modem lines the caller's dtr and rts stay as they were and the call still
        // succeeds.
        if (::ioctl(fd_, TIOCMGET, &bits) == 0) {
            s.dtr = bits & TIOCM_DTR;
            s.rts = bits & TIOCM_RTS;
        }
        return true;
    }

    bool setState(const LineSettings& s) override {
        termios t{};
        // Starts from the current settings, and every value is checked before tcsetattr, so a
        // refused setting leaves the port unchanged.
        if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0) return false;
        speed_t code;
        if (!speedCode(s.baudRate, code)) return false;
        if (s.byteSize < 5 || s.byteSize > 8 || s.parity < 0 || s.parity > 4) return false;
        ::cfmakeraw(&t);
        // CLOCAL makes the driver ignore the carrier line, and CREAD enables the receiver.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        // The range check above keeps the index within 0 to 3: a byteSize of 7 picks sizes[2],
        // CS7.
        t.c_cflag |= sizes[s.byteSize - 5];
        switch (s.parity) {
            case 1: t.c_cflag |= PARENB | PARODD; break;
            case 2: t.c_cflag |= PARENB; break;
            case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
            case 4: t.c_cflag |= PARENB | CMSPAR; break;
            default: break;
        }
        if (s.stopBits != 0) t.c_cflag |= CSTOPB;  // one and a half is two on this driver
        // With both at 0 a read returns at once with whatever is there, possibly nothing.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::cfsetispeed(&t, code) != 0 || ::cfsetospeed(&t, code) != 0) return false;
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
        setModemBit(TIOCM_DTR, s.dtr);  // a pseudo-terminal has no modem lines: ignored there
        setModemBit(TIOCM_RTS, s.rts);
        return true;
    }

    void setRts(bool on) override { setModemBit(TIOCM_RTS, on); }
    void setupQueues(uint32_t, uint32_t) override {}  // the driver's queues are fixed here

    void purge() override {
        if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
    }

    bool queueStatus(uint32_t& errors, ComStat& stat) override {
        errors = 0;
        stat = ComStat{};
        if (fd_ < 0) return false;
        // The loop asks a thousand times a second: a hang-up is looked for in every eighth call only.
        if ((++calls_ & 7) == 0) {
            pollfd p{fd_, POLLIN, 0};
            // The zero timeout only looks. An interrupted poll leaves revents at 0 and so does not
            // count as a hang-up.
            if (::poll(&p, 1, 0) < 0 && errno != EINTR) return false;
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;  // unplugged or closed
        }
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0) return false;
        stat.inQueue = n > 0 ? static_cast<uint32_t>(n) : 0;
        if (haveCounts_) {
            serial_icounter_struct now{};
            if (::ioctl(fd_, TIOCGICOUNT, &now) == 0) {
                // The counters are cumulative, so any difference raises the flag once: frame going
                // from 3 to 5 sets kErrFrame now, and the next call, still at 5, does not.
                if (now.frame != counts_.frame) errors |= kErrFrame;
                if (now.overrun != counts_.overrun) errors |= kErrOverrun;
                if (now.parity != counts_.parity) errors |= kErrParity;
                if (now.brk != counts_.brk) errors |= kErrBreak;
                if (now.buf_overrun != counts_.buf_overrun) errors |= kErrRxOver;
                counts_ = now;
            }
        }
        return true;
    }

    uint32_t modemStatus() override {
        int bits = 0;
        if (fd_ < 0 || !haveModem_) return 0;
        if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
            // Remembered for the life of the object, which saves a failing ioctl on every later
            // call. Other errors also return 0 but are tried again.
            if (errno == ENOTTY || errno == EINVAL) haveModem_ = false;  // no modem lines (a pseudo-terminal)
            return 0;
        }
        uint32_t s = 0;
        if (bits & TIOCM_CTS) s |= 0x10;
        if (bits & TIOCM_DSR) s |= 0x20;
        if (bits & TIOCM_RNG) s |= 0x40;
        if (bits & TIOCM_CD) s |= 0x80;
        return s;
    }

    bool readByte(char& b) override {
        if (fd_ < 0) return false;
        char c;
        ssize_t n = ::read(fd_, &c, 1);
        // No byte waiting and a read error look alike to the caller; b is written only on success.
        if (n != 1) return false;
        b = c;
        return true;
    }

    bool writeByte(unsigned char b) override {
        if (fd_ < 0) return false;
        // Two tries with up to 200 ms after each, so a blocked output can hold the caller for
        // about 400 ms before false.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ssize_t n = ::write(fd_, &b, 1);
            if (n == 1) return true;
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            pollfd p{fd_, POLLOUT, 0};  // output queue full: wait a little, as a blocking write would
            ::poll(&p, 1, 200);
        }
        return false;
    }

private:
    void setModemBit(int bit, bool on) {
        // TIOCMBIS and TIOCMBIC change just the bits in the mask, so setting RTS leaves DTR alone.
        if (fd_ >= 0) ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
    }

    std::string path_;
    int fd_ = -1;
    bool haveCounts_ = false;
    bool haveModem_ = true;
    unsigned calls_ = 0;
    serial_icounter_struct counts_{};
};

}  // namespace

std::string devicePathForCom(int n) {
    char var[32];
    std::snprintf(var, sizeof var, "LORVANE_COM%d", n);
    // The environment wins over the built-in rule and is looked up before the range check, so even
    // number 0 can be mapped. Otherwise numbering shifts by one: 3 gives /dev/ttyS2.
    if (const char* v = std::getenv(var); v && *v) return v;
    if (n < 1) return {};
    return "/dev/ttyS" + std::to_string(n - 1);
}

std::string devicePathForName(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return {};
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return {};
        n = n * 10 + (name[i] - '0');
        // Stopping here keeps n far from int overflow, however many digits the name has.
        if (n > 100000) return {};
    }
    return devicePathForCom(n);
}

std::unique_ptr<SerialLine> makePosixSerialLine(const std::string& devicePath) {
    return std::make_unique<PosixSerialLine>(devicePath);
}

std::unique_ptr<SerialLine> makeSerialLine(const std::string& name) {
    if (factory()) return factory()(name);
    return makePosixSerialLine(devicePathForName(name));
}

void setSerialLineFactory(SerialLineFactory f) { factory() = std::move(f); }

}  // namespace plat
