#pragma once
// Time for the whole program: timers with the window library's semantics, the blocking waits of
// the window thread, the monotonic clock, and the reading loop of the serial line.
//
// Two clocks stand behind one interface. RealClock runs on Qt's event loop and a reader thread.
// VirtualClock moves only when a test advances it: timers fire in due-time, then creation order;
// the reading loop runs once every virtual millisecond on the calling thread; a blocking wait moves
// time on without running handlers (what fell due meanwhile fires once afterwards).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Timer;

// One cycle of the serial reading loop, as handed to the window thread.
struct ComStat {
    uint32_t flags = 0;
    uint32_t inQueue = 0;   // bytes waiting in the input queue
    uint32_t outQueue = 0;  // bytes waiting in the output queue
};
struct ReadCycle {
    std::vector<char> bytes;
    ComStat stat;
    uint32_t errors = 0;
    uint32_t modemStatus = 0;
    int64_t atUs = 0;  // monotonic time the cycle was read, for response timing
};

// A running reading loop; stop() guarantees that no delivery starts after it returns, and it never
// waits for a delivery that is in progress (it may be called from inside one).
class ReaderLoop {
public:
    virtual ~ReaderLoop() = default;
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

// gather runs on the reader side and returns nullopt when the line is gone (the loop then ends);
// deliver runs on the window thread, exactly once per cycle, also when no byte came. An exception
// from either ends the loop silently.
using GatherFn = std::function<std::optional<ReadCycle>()>;
using DeliverFn = std::function<void(const ReadCycle&)>;

class TimerBackend {
public:
    virtual ~TimerBackend() = default;
    virtual void start(int intervalMs) = 0;  // (re)starts the period from now
    virtual void stop() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;  // monotonic
    virtual int64_t nowUs() const = 0;  // monotonic, microseconds
    // The window thread waits; no handler runs meanwhile.
    virtual void blockFor(int ms) = 0;
    virtual bool isVirtual() const = 0;
    virtual std::unique_ptr<TimerBackend> makeTimerBackend(Timer& owner) = 0;
    virtual std::unique_ptr<ReaderLoop> startReader(GatherFn gather, DeliverFn deliver) = 0;
};

// The program's clock; RealClock unless a test installs another.
Clock& clock();
void setClock(Clock* c);  // nullptr restores the real clock

// A timer as the window library has it: created enabled with 1000 ms; it runs while enabled, the
// interval is above 0 and a handler is set. Enabling a running timer changes nothing; a different
// interval restarts a running timer's period, the same one does nothing; disable then enable
// restarts. Handlers run on the window thread, also inside modal windows.
class Timer {
public:
    explicit Timer(int intervalMs = 1000, bool enabled = true, Clock& c = clock());
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    void setInterval(int ms);
    int interval() const { return interval_; }
    void setOnTimer(std::function<void()> handler);
    bool running() const { return running_; }

    uint64_t creationOrder() const { return order_; }
    void fire();  // called by the backend at expiry

private:
    void update();
    Clock& clock_;
    std::unique_ptr<TimerBackend> backend_;
    std::function<void()> handler_;
    int interval_;
    bool enabled_;
    bool running_ = false;
    uint64_t order_;
};

class RealClock : public Clock {
public:
    RealClock();
    int64_t nowMs() const override;
    int64_t nowUs() const override;
    void blockFor(int ms) override;
    bool isVirtual() const override { return false; }
    std::unique_ptr<TimerBackend> makeTimerBackend(Timer& owner) override;
    std::unique_ptr<ReaderLoop> startReader(GatherFn gather, DeliverFn deliver) override;
};

class VirtualClock : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;
    int64_t nowMs() const override { return now_; }
    int64_t nowUs() const override { return now_ * 1000; }
    void blockFor(int ms) override;
    bool isVirtual() const override { return true; }
    std::unique_ptr<TimerBackend> makeTimerBackend(Timer& owner) override;
    std::unique_ptr<ReaderLoop> startReader(GatherFn gather, DeliverFn deliver) override;

    // Moves time on by ms, one millisecond at a time: world hooks, reading loops, then due timers.
    void advance(int64_t ms);
    // Advances until pred() holds (checked every millisecond) or maxMs have passed; true when it held.
    bool advanceUntil(const std::function<bool()>& pred, int64_t maxMs);
    // Hooks of the outside world (a simulated device); they run every millisecond, also during
    // blocking waits.
    int addWorldHook(std::function<void(int64_t nowMs)> hook);
    void removeWorldHook(int id);
    int64_t totalBlockedMs() const { return blocked_; }

    struct Impl;

private:
    void stepOneMs(bool runHandlers);
    int64_t now_ = 0;
    int64_t blocked_ = 0;
    std::unique_ptr<Impl> d_;
};

}  // namespace plat
