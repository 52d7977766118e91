/*
 * Keeps the whole state of a pretend serial port in a Wire that outlives the line objects. A line
 * counts its opens there, takes its input from there and logs each written byte there, so a test
 * can go on scripting and checking after the code under test has closed one line and asked for
 * another. The factory holder hands out lines that share one Wire, and the Wire's open flag lets
 * one of them hold the port at a time.
 */
#pragma once
// A scripted serial line for the device-link tests: bytes to deliver, bytes written, faults.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SerialLine.h"

struct Wire {
    std::deque<char> input;
    std::vector<std::pair<int64_t, uint8_t>> written;  // (ms, byte)
    bool present = true;      // the device file exists
    bool gone = false;        // hang-up
    bool failGetState = false, failSetState = false;
    int failReads = 0;        // the next n reads fail
    uint32_t errorsOnce = 0;  // reported by the next queue status
    int opens = 0;
    int setStates = 0;       // line set-ups applied
    bool open = false;
    std::function<void(uint8_t)> onWrite;  // a scripted device
    std::string writtenText() const {
        std::string s;
        for (auto& w : written) s.push_back(char(w.second));
        return s;
    }
    void clearWritten() { written.clear(); }
};

class FakeLine : public plat::SerialLine {
public:
    explicit FakeLine(std::shared_ptr<Wire> w) : w_(std::move(w)) {}
    ~FakeLine() override { close(); }
    bool open() override {
        if (!w_->present || w_->open) return false;
        w_->open = isOpen_ = true;
        ++w_->opens;
        return true;
    }
    bool isOpen() const override { return isOpen_; }
    void close() override {
        // The line's own flag is checked first, so destroying a line that failed to open does not
        // release the port held by another.
        if (isOpen_) w_->open = isOpen_ = false;
    }
    bool getState(plat::LineSettings& s) override {
        s = settings;
        return !w_->failGetState;
    }
    bool setState(const plat::LineSettings& s) override {
        if (w_->failSetState) return false;
        ++w_->setStates;
        settings = s;
        return true;
    }
    void setRts(bool) override {}
    void setupQueues(uint32_t, uint32_t) override {}
    void purge() override { w_->input.clear(); }
    bool queueStatus(uint32_t& errors, plat::ComStat& st) override {
        if (w_->gone) return false;
        errors = w_->errorsOnce;
        // Cleared on reading, so one scripted error hits one status call. A hung-up wire returns
        // earlier and keeps the error pending.
        w_->errorsOnce = 0;
        st = plat::ComStat{};
        st.inQueue = uint32_t(w_->input.size());
        return true;
    }
    uint32_t modemStatus() override { return 0; }
    bool readByte(char& b) override {
        // A scripted failure takes no byte from the input; a later read still delivers it.
        if (w_->failReads > 0) {
            --w_->failReads;
            return false;
        }
        if (w_->input.empty()) return false;
        b = w_->input.front();
        w_->input.pop_front();
        return true;
    }
    bool writeByte(unsigned char b) override {
        if (!isOpen_) return false;
        w_->written.push_back({plat::clock().nowMs(), b});
        // Runs after the byte is logged and inside the write, so a scripted answer is already
        // waiting when writeByte returns.
        if (w_->onWrite) w_->onWrite(b);
        return true;
    }
    plat::LineSettings settings;

private:
    std::shared_ptr<Wire> w_;
    bool isOpen_ = false;
};

// Installs a factory: every "COMn" gets the same wire; the names asked for are kept.
struct FakeLines {
    std::shared_ptr<Wire> wire = std::make_shared<Wire>();
    std::vector<std::string> names;
    FakeLines() {
        plat::setSerialLineFactory([this](const std::string& name) {
            names.push_back(name);
            return std::make_unique<FakeLine>(wire);
        });
    }
    // The factory captures this object, so it has to be removed before the names and the wire go.
    ~FakeLines() { plat::setSerialLineFactory(nullptr); }
};
