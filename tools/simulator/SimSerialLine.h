#pragma once
// The simulated perimeter as an in-process serial line: the program's device link talks to a
// DeviceModel through plat::SerialLine, with time from a plat::Clock (a VirtualClock in tests).
//
//   plat::VirtualClock clock;
//   lv::sim::SimPerimeter sim(clock, lv::sim::PatientConfig{});
//   plat::setSerialLineFactory(sim.lineFactory());
//
// The port outlives the lines opened on it, as a cable outlives the program's handles: faults
// set on the port hold for every line, and the program may close and reopen at will.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/SerialLine.h"
#include "tools/simulator/DeviceModel.h"
#include "tools/simulator/PatientModel.h"

namespace lv::sim {

class SimSerialLine;

class SimSerialPort {
public:
    SimSerialPort(DeviceModel& device, plat::Clock& clock);
    ~SimSerialPort();

    // A new handle on the port; only one may be open at a time (the port is exclusive).
    std::unique_ptr<plat::SerialLine> makeLine();
    // For plat::setSerialLineFactory; every name gets a line on this port.
    plat::SerialLineFactory lineFactory();

    // Faults.
    void setSilent(bool on);                         // the device stops answering (or resumes)
    void injectGarbage(const std::vector<uint8_t>& bytes);  // sent by the device now
    void raiseLineError(uint32_t mask);              // reported by the next queueStatus of the open line
    void unplug();                                   // queueStatus false, reads and writes fail, open fails
    void replug();
    bool unplugged() const;

    // What the host did.
    std::vector<uint8_t> written() const;            // every byte written, in order
    plat::LineSettings settings() const;             // the last settings the host set
    int openCount() const;                           // successful opens so far
    bool lineOpen() const;

    DeviceModel& device() { return device_; }
    plat::Clock& clock() { return clock_; }

private:
    friend class SimSerialLine;
    void pumpLocked(int64_t nowUs);

    mutable std::mutex mutex_;
    DeviceModel& device_;
    plat::Clock& clock_;
    SimSerialLine* open_ = nullptr;
    std::deque<uint8_t> rx_;  // bytes waiting in the host's input queue
    uint32_t errors_ = 0;
    bool unplugged_ = false;
    std::vector<uint8_t> written_;
    plat::LineSettings settings_;
    int opens_ = 0;
};

class SimSerialLine : public plat::SerialLine {
public:
    explicit SimSerialLine(SimSerialPort& port);
    ~SimSerialLine() override;

    bool open() override;
    bool isOpen() const override { return open_; }
    void close() override;
    bool getState(plat::LineSettings& s) override;
    bool setState(const plat::LineSettings& s) override;
    void setRts(bool on) override;
    void setupQueues(uint32_t in, uint32_t out) override;
    void purge() override;
    bool queueStatus(uint32_t& errors, plat::ComStat& stat) override;
    uint32_t modemStatus() override { return 0; }
    bool readByte(char& b) override;
    bool writeByte(unsigned char b) override;

private:
    SimSerialPort& port_;
    bool open_ = false;
};

// Patient, device and port in one piece, for tests.
class SimPerimeter {
public:
    SimPerimeter(plat::Clock& clock, const PatientConfig& patient = {}, DeviceConfig device = {});
    PatientModel& patient() { return patient_; }
    DeviceModel& device() { return device_; }
    SimSerialPort& port() { return port_; }
    std::unique_ptr<plat::SerialLine> makeLine() { return port_.makeLine(); }
    plat::SerialLineFactory lineFactory() { return port_.lineFactory(); }

private:
    PatientModel patient_;
    DeviceModel device_;
    SimSerialPort port_;
};

}  // namespace lv::sim
