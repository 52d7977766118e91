/*
 * Drives timers, waits and the serial reading loop from one of two time sources: Qt with a real
 * thread, or a counter stepped by hand. A Timer decides when it should run and leaves the counting
 * to a backend made by its clock, which calls back into fire(). The real reader passes its cycles
 * through the Qt event queue and waits for their handlers; the virtual one gathers and delivers
 * within stepOneMs(). Timers, readers and hooks of the virtual clock meet in Impl, which the timer
 * backends reach by reference, so that clock must outlive its timers.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace plat {

namespace {
std::atomic<uint64_t> g_timerOrder{0};
Clock* g_clock = nullptr;

RealClock& realClock() {
    static RealClock c;
    return c;
}
}  // namespace

Clock& clock() { return g_clock ? *g_clock : realClock(); }
// Not owned: the caller keeps the installed clock alive. A Timer holds the clock it was built
// with, so a switch affects just the timers made afterwards.
void setClock(Clock* c) { g_clock = c; }

// ---- Timer -------------------------------------------------------------------------------------

Timer::Timer(int intervalMs, bool enabled, Clock& c)
    : clock_(c), interval_(intervalMs), enabled_(enabled), order_(++g_timerOrder) {
    backend_ = clock_.makeTimerBackend(*this);
}

Timer::~Timer() {
    if (backend_) backend_->stop();
}

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    update();
}

void Timer::setInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    update();
}

void Timer::setOnTimer(std::function<void()> handler) {
    handler_ = std::move(handler);
    update();
}

// Stops first, then starts a full period anew: with 600 ms of 1000 gone, setInterval(200) leads to
// an expiry 200 ms from now. Without a handler, or with an interval of 0, the timer stays stopped
// although enabled() may be true.
void Timer::update() {
    backend_->stop();
    running_ = false;
    if (enabled_ && interval_ > 0 && handler_) {
        backend_->start(interval_);
        running_ = true;
    }
}

void Timer::fire() {
    if (!running_ || !handler_) return;
    auto h = handler_;  // the handler may replace itself
    // Nothing reads this timer after the call, which matters when the handler destroys it.
    h();
}

// ---- RealClock ---------------------------------------------------------------------------------

namespace {

class QtTimerBackend : public TimerBackend {
public:
    explicit QtTimerBackend(Timer& owner) {
        // Qt's default coarse type may be off by 5 percent, which is 50 ms on a period of 1000.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [&owner] { owner.fire(); });
    }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// The reading thread: gather, hand the cycle to the window thread and wait until it has run,
// sleep 1 ms. stop() wakes a waiting hand-over, so it never waits for a delivery in progress, and
// a hand-over still queued when the loop stops is dropped unrun.
class ThreadReader : public ReaderLoop {
public:
    // The thread and the queued hand-overs hold the state by shared pointer and do not touch this
    // object, so they can outlive the reader.
    ThreadReader(GatherFn gather, DeliverFn deliver) : st_(std::make_shared<State>()) {
        auto st = st_;
        thread_ = std::thread([st, gather = std::move(gather), deliver = std::move(deliver)] {
            run(st, gather, deliver);
        });
    }
    ~ThreadReader() override { stop(); }

    void stop() override {
        {
            // The flag changes under the mutex; otherwise the reading thread could miss the
            // wake-up between testing its condition and going to sleep.
            std::lock_guard<std::mutex> lk(st_->m);
            st_->cancelled = true;
        }
        st_->cv.notify_all();
        if (thread_.joinable()) {
            // A thread cannot join itself, so a stop() made from gather() detaches and lets the
            // loop run out. From another thread the join lasts until a gather() in progress has
            // returned.
            if (thread_.get_id() == std::this_thread::get_id())
                thread_.detach();
            else
                thread_.join();
        }
    }
    bool running() const override { return st_->running.load(); }

private:
    // posted numbers the hand-overs and done holds the last finished one. The mutex guards these
    // and the flags; running is atomic because it is read without the lock.
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool cancelled = false;
        bool failed = false;
        uint64_t posted = 0;
        uint64_t done = 0;
        std::atomic<bool> running{true};
    };

    static void run(const std::shared_ptr<State>& st, const GatherFn& gather, const DeliverFn& deliver) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lk(st->m);
                if (st->cancelled) break;
            }
            std::optional<ReadCycle> cycle;
            try {
                cycle = gather();
            } catch (...) {
                break;
            }
            if (!cycle) break;
            auto shared = std::make_shared<ReadCycle>(std::move(*cycle));
            uint64_t id;
            {
                std::lock_guard<std::mutex> lk(st->m);
                // stop() may have come while gather() ran without the lock; the cycle just read is
                // then dropped.
                if (st->cancelled) break;
                id = ++st->posted;
            }
            QObject* target = QCoreApplication::instance();
            if (!target) break;
            QMetaObject::invokeMethod(
                target,
                [st, shared, deliver, id] {
                    {
                        // The lock is released before deliver() runs, since the handler may call
                        // stop(), which takes the same mutex.
                        std::lock_guard<std::mutex> lk(st->m);
                        if (st->cancelled) return;
                    }
                    bool threw = false;
                    try {
                        deliver(*shared);
                    } catch (...) {
                        // The exception must not travel into Qt's event loop. done is set all the
                        // same, so the reading thread wakes, sees failed and ends.
                        threw = true;
                    }
                    {
                        std::lock_guard<std::mutex> lk(st->m);
                        st->done = id;
                        if (threw) st->failed = true;
                    }
                    st->cv.notify_all();
                },
                Qt::QueuedConnection);
            // The 1 ms pause runs while the window thread handles the cycle; the next cycle starts
            // only once the handler has returned. Waking this thread from the handler would cost
            // a context switch in every cycle.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            {
                std::unique_lock<std::mutex> lk(st->m);
                // Cycle 7 waits for done to reach 7. If its handler finished during the pause, the
                // condition already holds and the thread does not sleep again.
                st->cv.wait(lk, [&] { return st->cancelled || st->done >= id; });
                if (st->cancelled || st->failed) break;
            }
        }
        st->running = false;
    }

    std::shared_ptr<State> st_;
    std::thread thread_;
};

}  // namespace

RealClock::RealClock() = default;

int64_t RealClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t RealClock::nowUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::blockFor(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::unique_ptr<TimerBackend> RealClock::makeTimerBackend(Timer& owner) {
    return std::make_unique<QtTimerBackend>(owner);
}

std::unique_ptr<ReaderLoop> RealClock::startReader(GatherFn gather, DeliverFn deliver) {
    return std::make_unique<ThreadReader>(std::move(gather), std::move(deliver));
}

// ---- VirtualClock ------------------------------------------------------------------------------

struct VirtualClock::Impl {
    struct TimerEntry {
        Timer* owner;
        bool active = false;
        int64_t due = 0;
        int interval = 0;
    };
    // Shared by the clock and the VirtualReader handle. Once active is cleared from either side,
    // the next step that runs handlers drops the reader from the list.
    struct Reader {
        GatherFn gather;
        DeliverFn deliver;
        bool active = true;
    };
    // Each entry lives inside its backend, which enlists it on construction and takes it out on
    // destruction.
    std::vector<TimerEntry*> timers;
    std::vector<std::shared_ptr<Reader>> readers;
    std::map<int, std::function<void(int64_t)>> hooks;
    int nextHook = 1;
    bool alive = true;
};

namespace {

class VirtualTimerBackend : public TimerBackend {
public:
    VirtualTimerBackend(VirtualClock& c, VirtualClock::Impl& d, Timer& owner) : clock_(c), d_(d) {
        entry_.owner = &owner;
        d_.timers.push_back(&entry_);
    }
    ~VirtualTimerBackend() override {
        auto& v = d_.timers;
        v.erase(std::remove(v.begin(), v.end(), &entry_), v.end());
    }
    void start(int intervalMs) override {
        entry_.active = true;
        entry_.interval = intervalMs;
        entry_.due = clock_.nowMs() + intervalMs;
    }
    void stop() override { entry_.active = false; }

private:
    VirtualClock& clock_;
    VirtualClock::Impl& d_;
    VirtualClock::Impl::TimerEntry entry_;
};

class VirtualReader : public ReaderLoop {
public:
    explicit VirtualReader(std::shared_ptr<VirtualClock::Impl::Reader> r) : r_(std::move(r)) {}
    ~VirtualReader() override { stop(); }
    void stop() override { r_->active = false; }
    bool running() const override { return r_->active; }

private:
    std::shared_ptr<VirtualClock::Impl::Reader> r_;
};

}  // namespace

VirtualClock::VirtualClock() : d_(std::make_unique<Impl>()) {}
// Defined here because deleting d_ needs the complete Impl.
VirtualClock::~VirtualClock() = default;

std::unique_ptr<TimerBackend> VirtualClock::makeTimerBackend(Timer& owner) {
    return std::make_unique<VirtualTimerBackend>(*this, *d_, owner);
}

std::unique_ptr<ReaderLoop> VirtualClock::startReader(GatherFn gather, DeliverFn deliver) {
    auto r = std::make_shared<Impl::Reader>();
    r->gather = std::move(gather);
    r->deliver = std::move(deliver);
    d_->readers.push_back(r);
    return std::make_unique<VirtualReader>(r);
}

int VirtualClock::addWorldHook(std::function<void(int64_t)> hook) {
    int id = d_->nextHook++;
    d_->hooks[id] = std::move(hook);
    return id;
}

void VirtualClock::removeWorldHook(int id) { d_->hooks.erase(id); }

void VirtualClock::blockFor(int ms) {
    for (int i = 0; i < ms; ++i) stepOneMs(false);
    if (ms > 0) blocked_ += ms;
}

void VirtualClock::stepOneMs(bool runHandlers) {
    ++now_;
    {
        auto hooks = d_->hooks;  // a hook may remove itself
        // Since the loop walks a copy, a hook removed by an earlier one in this millisecond still
        // runs once more.
        for (auto& [id, h] : hooks) h(now_);
    }
    if (!runHandlers) return;

    // deliver() may start another reader, and growing the list being walked would invalidate its
    // iterators. The new reader has its first turn in the next millisecond.
    auto readers = d_->readers;
    for (auto& r : readers) {
        if (!r->active) continue;
        try {
            auto cycle = r->gather();
            if (!cycle) {
                r->active = false;
                continue;
            }
            r->deliver(*cycle);
        } catch (...) {
            r->active = false;
        }
    }
    auto& rs = d_->readers;
    rs.erase(std::remove_if(rs.begin(), rs.end(), [](auto& r) { return !r->active; }), rs.end());

    // Due timers in due-time, then creation order; each fires at most once per millisecond.
    for (;;) {
        // The search starts over after each firing, because a handler may start, stop, create or
        // destroy timers.
        Impl::TimerEntry* next = nullptr;
        for (auto* t : d_->timers) {
            if (!t->active || t->due > now_) continue;
            if (!next || t->due < next->due ||
                (t->due == next->due && t->owner->creationOrder() < next->owner->creationOrder()))
                next = t;
        }
        if (!next) break;
        // Counted from now, not from the missed time: a 100 ms timer due at 100, held up by a wait
        // until 350, fires once at 351 and is next due at 451. Set before fire(), so that a
        // restart made by the handler prevails.
        next->due = now_ + next->interval;
        next->owner->fire();
    }
}

void VirtualClock::advance(int64_t ms) {
    // The target is absolute, so time spent by a blocking handler counts: advance(10) from 0 with
    // a handler that blocks 20 ms at 5 ends at 25.
    const int64_t target = now_ + ms;
    while (now_ < target) stepOneMs(true);
}

bool VirtualClock::advanceUntil(const std::function<bool()>& pred, int64_t maxMs) {
    const int64_t target = now_ + maxMs;
    // Tested before time moves, so a maxMs of 0 still gives one check.
    if (pred()) return true;
    while (now_ < target) {
        stepOneMs(true);
        if (pred()) return true;
    }
    return false;
}

}  // namespace plat
