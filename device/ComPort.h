#pragma once
// The serial port component and its reading thread. The component owns the line, sets its format,
// writes single bytes and owns the reading thread, which polls the line and hands every cycle to
// the window thread through OnRead, also when nothing was received.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/SerialLine.h"

namespace lv {

class TComPort;

class TReadThread {
public:
    explicit TReadThread(TComPort* port);  // starts at once
    ~TReadThread();
    void Terminate();  // no OnRead after it returns
    bool Running() const;

    TComPort* Port;

private:
    std::unique_ptr<plat::ReaderLoop> loop_;
};

class TComPort {
public:
    using ReadEvent = std::function<void(const char* buffer, int count, plat::ComStat stat, uint32_t errors,
                                         uint32_t modemStatus)>;

    explicit TComPort(void* owner = nullptr);  // the owner is accepted and not used
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    bool IsOpen() const;
    void Open();
    bool Close();
    void SetPortNumber(int n);
    void SetBaudIndex(int v);
    void SetDataBitsIndex(int v);
    void SetParity(int v);
    void SetStopBits(int v);
    plat::ComStat GetQueueStatus(uint32_t& errors);
    bool ReadByte();
    bool WriteByte(unsigned char b);
    uint32_t GetModemStatus();
    // False once the line reported a hang-up: the reading thread then ends.
    bool LineAlive() const { return lineAlive_; }

    ReadEvent OnRead;
    // Monotonic time (us) of the cycle being delivered; valid during OnRead.
    int64_t CycleTimeUs = 0;

    static constexpr uint32_t BaudTable[14] = {110,   300,   600,   1200,  2400,  4800,   9600,
                                               14400, 19200, 38400, 56000, 57600, 115200, 0};

    // Fields as the component keeps them.
    std::unique_ptr<plat::SerialLine> Handle;  // null while closed
    int BaudIndex = 0;
    int DataBitsIndex = 0;
    int Parity = 0;
    int StopBits = 0;
    std::unique_ptr<TReadThread> ReadThread;
    int PortNumber = 1;
    char LastByte = 0;
    uint32_t BytesRead = 0;
    uint32_t BytesWritten = 0;
    plat::LineSettings Dcb;
    uint32_t Errors = 0;
    uint32_t ModemStatus = 0;
    uint32_t WriteCount = 0;
    plat::ComStat ComStat;
    // Set when the driver refused the line set-up; the port is then closed again.
    bool SetupRefused = false;

private:
    void OpenPort();
    void ConfigurePort();
    bool ClosePort();
    bool lineAlive_ = true;
};

}  // namespace lv
