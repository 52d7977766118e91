/*
 * Drives one serial line through the platform layer and delivers what arrives on it to OnRead.
 * Opening creates the line, configures it and then starts the reader, which polls queue state,
 * modem status and waiting bytes and hands them over as one cycle. Handle is the shared state: a
 * non-null Handle means open, and a refused set-up closes the port again. Open returns nothing, so
 * the caller learns the outcome from IsOpen and SetupRefused.
 */
#include "device/ComPort.h"

#include <QString>
#include <cstdio>

#include "platform/Dialogs.h"

namespace lv {

TReadThread::TReadThread(TComPort* port) : Port(port) {
    loop_ = plat::clock().startReader(
        [port]() -> std::optional<plat::ReadCycle> {
            if (!port->IsOpen()) return std::nullopt;
            plat::ReadCycle c;
            c.stat = port->GetQueueStatus(c.errors);
            if (!port->LineAlive()) return std::nullopt;  // unplugged: end, so the watchdog notices
            c.modemStatus = port->GetModemStatus();
            c.atUs = plat::clock().nowUs();
            c.bytes.reserve(c.stat.inQueue);
            // The bound is the count taken at the start of the cycle, so bytes that arrive during
            // the loop wait for the next one.
            for (uint32_t i = 0; i < c.stat.inQueue; ++i) {
                if (!port->ReadByte()) break;  // only bytes actually read are passed on
                c.bytes.push_back(port->LastByte);
            }
            return c;
        },
        [port](const plat::ReadCycle& c) {
            if (!port->OnRead) return;
            port->CycleTimeUs = c.atUs;
            // The handler may destroy the component: call a copy, touch nothing afterwards.
            auto handler = port->OnRead;
            handler(c.bytes.data(), int(c.bytes.size()), c.stat, c.errors, c.modemStatus);
        });
}

TReadThread::~TReadThread() { Terminate(); }

void TReadThread::Terminate() {
    if (loop_) loop_->stop();
}

bool TReadThread::Running() const { return loop_ && loop_->running(); }

TComPort::TComPort(void*) {}

// Both reader callbacks hold a raw pointer to this object, so the reader must be stopped before
// the members go.
TComPort::~TComPort() { ClosePort(); }

bool TComPort::IsOpen() const { return Handle != nullptr; }

void TComPort::Open() { OpenPort(); }

bool TComPort::Close() { return ClosePort(); }

// An open port is closed and reopened under the new number. The number is kept even if that
// reopening fails.
void TComPort::SetPortNumber(int n) {
    if (n == PortNumber) return;
    if (IsOpen()) {
        Close();
        PortNumber = n;
        Open();
    } else {
        PortNumber = n;
    }
}

// On a closed port the new value is only stored; OpenPort applies it through ConfigurePort.
void TComPort::SetBaudIndex(int v) {
    if (v == BaudIndex) return;
    BaudIndex = v;
    ConfigurePort();
}

void TComPort::SetDataBitsIndex(int v) {
    if (v == DataBitsIndex) return;
    DataBitsIndex = v;
    ConfigurePort();
}

void TComPort::SetParity(int v) {
    if (v == Parity) return;
    Parity = v;
    ConfigurePort();
}

void TComPort::SetStopBits(int v) {
    if (v == StopBits) return;
    StopBits = v;
    ConfigurePort();
}

plat::ComStat TComPort::GetQueueStatus(uint32_t& errors) {
    plat::ComStat st;
    uint32_t e = 0;
    // A failed query marks the line dead but leaves Handle set, so IsOpen stays true until
    // ClosePort. Only a successful OpenPort sets the flag back.
    if (Handle && !Handle->queueStatus(e, st)) lineAlive_ = false;
    Errors = e;
    ComStat = st;
    errors = Errors;
    return ComStat;
}

bool TComPort::ReadByte() {
    char b;
    if (!Handle || !Handle->readByte(b)) return false;
    LastByte = b;
    BytesRead = 1;
    return true;
}

bool TComPort::WriteByte(unsigned char b) {
    WriteCount = 1;
    if (!Handle || !Handle->writeByte(b)) return false;
    BytesWritten = 1;
    return true;
}

uint32_t TComPort::GetModemStatus() {
    ModemStatus = Handle ? Handle->modemStatus() : 0;
    return ModemStatus;
}

void TComPort::OpenPort() {
    if (IsOpen()) return;
    char name[16];
    std::snprintf(name, sizeof name, "COM%1d", PortNumber);
    auto line = plat::makeSerialLine(name);
    if (!line || !line->open()) return;
    Handle = std::move(line);
    lineAlive_ = true;
    SetupRefused = false;
    ConfigurePort();
    // ConfigurePort may have called ClosePort, which empties Handle; a reader started now would
    // have no line.
    if (!IsOpen()) return;  // the set-up was refused
    if (!ReadThread) ReadThread = std::make_unique<TReadThread>(this);
}

void TComPort::ConfigurePort() {
    if (!IsOpen()) return;
    Dcb = plat::LineSettings{};
    // A refused set-up is reported and the port closed again, so the program goes on as with a
    // port that did not open instead of ending in the middle of an examination.
    if (!Handle->getState(Dcb)) {
        plat::showMessage(QStringLiteral("Не удалось прочитать структуру"));
        SetupRefused = true;
        ClosePort();
        return;
    }
    // BaudIndex 8 gives 19200, and DataBitsIndex 3 gives 8 data bits. An index outside 0..13 takes
    // the last entry, 0.
    Dcb.baudRate = BaudTable[BaudIndex >= 0 && BaudIndex < 14 ? BaudIndex : 13];
    Dcb.byteSize = DataBitsIndex + 5;
    Dcb.parity = Parity;
    Dcb.stopBits = StopBits;
    Dcb.dtr = false;
    Dcb.rts = true;
    if (!Handle->setState(Dcb)) {
        plat::showMessage(QStringLiteral("Не удалось открыть порт RS232"));
        SetupRefused = true;
        ClosePort();
        return;
    }
    Handle->setRts(true);
    Handle->setupQueues(32768, 32768);
    Handle->purge();
}

bool TComPort::ClosePort() {
    if (!IsOpen()) return false;
    if (ReadThread) {
        // The reader uses Handle, so it is stopped before the line is closed and released.
        ReadThread->Terminate();  // never waits for an OnRead in progress
        ReadThread.reset();
    }
    Handle->close();
    Handle.reset();
    return true;
}

}  // namespace lv
