/*
 * Joins the host's line handles to a simulated device through one shared port, guarded by the
 * port's mutex. No thread moves the data: calls that depend on time read the clock and first pull
 * in what the device has due by then. Bytes go from writeByte straight to the device and come back
 * through rx_ to readByte. Queue, errors, settings and faults live in the port, so a line carries
 * nothing before open() and must not outlive its port.
 */
#include "tools/simulator/SimSerialLine.h"

namespace lv::sim {

SimSerialPort::SimSerialPort(DeviceModel& device, plat::Clock& clock) : device_(device), clock_(clock) {}

SimSerialPort::~SimSerialPort() = default;

std::unique_ptr<plat::SerialLine> SimSerialPort::makeLine() { return std::make_unique<SimSerialLine>(*this); }

// The lambda holds a bare this, so the port must outlive the factory and each copy of it.
plat::SerialLineFactory SimSerialPort::lineFactory() {
    return [this](const std::string&) { return makeLine(); };
}

void SimSerialPort::setSilent(bool on) {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_.nowUs();
    // Output due before the change is collected first, while the device is still in its old state.
    pumpLocked(now);
    device_.setSilent(on, now);
}

void SimSerialPort::injectGarbage(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_.nowUs();
    pumpLocked(now);
    device_.injectGarbage(bytes, now);
}

void SimSerialPort::raiseLineError(uint32_t mask) {
    std::lock_guard lock(mutex_);
    errors_ |= mask;
}

// open_ stays set, so the line still reports itself open and works again after replug() without a
// new open().
void SimSerialPort::unplug() {
    std::lock_guard lock(mutex_);
    pumpLocked(clock_.nowUs());
    unplugged_ = true;
    rx_.clear();
}

void SimSerialPort::replug() {
    std::lock_guard lock(mutex_);
    pumpLocked(clock_.nowUs());  // what the device sent meanwhile is lost
    unplugged_ = false;
}

bool SimSerialPort::unplugged() const {
    std::lock_guard lock(mutex_);
    return unplugged_;
}

std::vector<uint8_t> SimSerialPort::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

plat::LineSettings SimSerialPort::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

int SimSerialPort::openCount() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

bool SimSerialPort::lineOpen() const {
    std::lock_guard lock(mutex_);
    return open_ != nullptr;
}

// The caller must hold mutex_. Output is taken from the device before the check, so bytes sent to
// nobody cannot turn up in a later line's queue.
void SimSerialPort::pumpLocked(int64_t nowUs) {
    auto bytes = device_.takeOutput(nowUs);
    if (!open_ || unplugged_) return;  // nobody listening: the bytes are lost
    for (const OutByte& b : bytes) rx_.push_back(b.byte);
}

SimSerialLine::SimSerialLine(SimSerialPort& port) : port_(port) {}

SimSerialLine::~SimSerialLine() { close(); }

bool SimSerialLine::open() {
    std::lock_guard lock(port_.mutex_);
    // Opening an open line succeeds without counting again or clearing the queue, even while
    // unplugged.
    if (open_) return true;
    if (port_.unplugged_ || port_.open_) return false;
    // open_ is still null here, so the pump discards what the device sent while the port was
    // closed.
    port_.pumpLocked(port_.clock_.nowUs());
    port_.rx_.clear();
    port_.errors_ = 0;
    port_.open_ = this;
    ++port_.opens_;
    open_ = true;
    return true;
}

void SimSerialLine::close() {
    std::lock_guard lock(port_.mutex_);
    // Without this test, destroying a line that never opened would reset the open_ of another
    // line.
    if (!open_) return;
    port_.rx_.clear();
    port_.open_ = nullptr;
    open_ = false;
}

bool SimSerialLine::getState(plat::LineSettings& s) {
    std::lock_guard lock(port_.mutex_);
    if (!open_ || port_.unplugged_) return false;
    s = port_.settings_;
    return true;
}

bool SimSerialLine::setState(const plat::LineSettings& s) {
    std::lock_guard lock(port_.mutex_);
    if (!open_ || port_.unplugged_) return false;
    port_.settings_ = s;
    return true;
}

void SimSerialLine::setRts(bool on) {
    std::lock_guard lock(port_.mutex_);
    if (open_) port_.settings_.rts = on;
}

void SimSerialLine::setupQueues(uint32_t, uint32_t) {}

void SimSerialLine::purge() {
    std::lock_guard lock(port_.mutex_);
    if (!open_ || port_.unplugged_) return;
    const int64_t now = port_.clock_.nowUs();
    port_.pumpLocked(now);
    port_.rx_.clear();
    port_.device_.dropUnsent(now);
}

bool SimSerialLine::queueStatus(uint32_t& errors, plat::ComStat& stat) {
    std::lock_guard lock(port_.mutex_);
    errors = 0;
    stat = plat::ComStat{};
    if (!open_ || port_.unplugged_) return false;
    const int64_t now = port_.clock_.nowUs();
    port_.pumpLocked(now);
    errors = port_.errors_;
    // Errors are reported once: masks 0x2 and 0x8 raised between two calls give 0xA, then 0.
    port_.errors_ = 0;
    stat.inQueue = uint32_t(port_.rx_.size());
    stat.outQueue = uint32_t(port_.device_.bytesInFlight(now));
    return true;
}

bool SimSerialLine::readByte(char& b) {
    std::lock_guard lock(port_.mutex_);
    if (!open_ || port_.unplugged_) return false;
    port_.pumpLocked(port_.clock_.nowUs());
    // False also means that nothing has arrived yet; the call does not wait.
    if (port_.rx_.empty()) return false;
    b = char(port_.rx_.front());
    port_.rx_.pop_front();
    return true;
}

bool SimSerialLine::writeByte(unsigned char b) {
    std::lock_guard lock(port_.mutex_);
    if (!open_ || port_.unplugged_) return false;
    const int64_t now = port_.clock_.nowUs();
    port_.pumpLocked(now);
    port_.written_.push_back(b);
    port_.device_.receive(b, now);
    return true;
}

// Members are built in declaration order: device_ takes the member patient_, not the parameter,
// and port_ keeps a reference to device_.
SimPerimeter::SimPerimeter(plat::Clock& clock, const PatientConfig& patient, DeviceConfig device)
    : patient_(patient), device_(patient_, device), port_(device_, clock) {}

}  // namespace lv::sim
