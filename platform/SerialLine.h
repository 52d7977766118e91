#pragma once
// The serial line under the device link. "COMn" names a line; by default it is the device file
// /dev/ttyS<n-1>, and the environment variable LORVANE_COM<n> names another (a pseudo-terminal,
// a USB adapter). Tests install a factory that returns an in-process line.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"

namespace plat {

// Line settings as the device-control record takes them.
struct LineSettings {
    uint32_t baudRate = 0;
    int byteSize = 8;  // data bits
    int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stopBits = 0;  // 0 one, 1 one and a half, 2 two
    bool dtr = false;
    bool rts = false;
};

// Line-error bits, as the driver reports them.
enum LineError : uint32_t {
    kErrRxOver = 0x0001,
    kErrOverrun = 0x0002,
    kErrParity = 0x0004,
    kErrFrame = 0x0008,
    kErrBreak = 0x0010,
};

class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Exclusive open; false when the line is missing or already in use.
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual bool getState(LineSettings& s) = 0;
    virtual bool setState(const LineSettings& s) = 0;
    virtual void setRts(bool on) = 0;
    virtual void setupQueues(uint32_t in, uint32_t out) = 0;
    virtual void purge() = 0;
    // Errors since the last call and the queue counts. False when the line is gone (hang-up, I/O
    // error): the caller stops polling it.
    virtual bool queueStatus(uint32_t& errors, ComStat& stat) = 0;
    virtual uint32_t modemStatus() = 0;
    virtual bool readByte(char& b) = 0;
    virtual bool writeByte(unsigned char b) = 0;
};

// Device file for COM number n (1-based).
std::string devicePathForCom(int n);
// Device file for a name such as "COM3"; empty when the name is not of that form.
std::string devicePathForName(const std::string& name);

// A line over a device file (POSIX termios).
std::unique_ptr<SerialLine> makePosixSerialLine(const std::string& devicePath);

using SerialLineFactory = std::function<std::unique_ptr<SerialLine>(const std::string& name)>;
// The line for "COMn"; a test factory when one is installed, else the device file.
std::unique_ptr<SerialLine> makeSerialLine(const std::string& name);
void setSerialLineFactory(SerialLineFactory f);  // empty restores the default

}  // namespace plat
