// The serial line and the reading loop's hand-over, over a pseudo-terminal pair.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/SerialLine.h"

namespace {

// A loaded machine delays the reader thread and the pseudo-terminal: waits for what must come end
// on the condition, with a bound far above any scheduling delay. Fixed pumps only look for what
// must not come.
constexpr int kPatienceMs = 10000;

void pump(int ms) {
    QElapsedTimer el;
    el.start();
    while (el.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool pumpUntil(const std::function<bool()>& done, int ms = kPatienceMs) {
    QElapsedTimer el;
    el.start();
    while (!done()) {
        if (el.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Pty {
    int master = -1, slave = -1;
    std::string name;
    Pty() {
        char n[128];
        termios t{};
        cfmakeraw(&t);
        EXPECT_EQ(openpty(&master, &slave, n, &t, nullptr), 0);
        name = n;
        ::close(slave);  // the program opens the slave by name, as it would a serial device
        slave = -1;
    }
    ~Pty() {
        if (master >= 0) ::close(master);
    }
    void send(const std::string& s) { ASSERT_EQ(::write(master, s.data(), s.size()), ssize_t(s.size())); }
    // What arrives until `count` bytes are in, or the patience runs out.
    std::string receive(size_t count) {
        std::string out;
        fcntl(master, F_SETFL, O_NONBLOCK);
        pumpUntil([&] {
            char buf[64];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) out.append(buf, size_t(n));
            return out.size() >= count;
        });
        return out;
    }
};

// A line opened and set as the device link does, with a reading loop that records each cycle.
struct Link {
    std::unique_ptr<plat::SerialLine> line;
    std::unique_ptr<plat::ReaderLoop> loop;
    std::vector<plat::ReadCycle> cycles;
    std::function<void(const plat::ReadCycle&)> onCycle;

    explicit Link(const std::string& path) : line(plat::makePosixSerialLine(path)) {}
    bool open() {
        if (!line->open()) return false;
        plat::LineSettings s;
        if (!line->getState(s)) return false;
        s.baudRate = 4800;
        s.byteSize = 8;
        s.parity = 0;
        s.stopBits = 2;
        s.rts = true;
        return line->setState(s);
    }
    void start() {
        auto* l = line.get();
        loop = plat::clock().startReader(
            [l]() -> std::optional<plat::ReadCycle> {
                plat::ReadCycle c;
                if (!l->queueStatus(c.errors, c.stat)) return std::nullopt;
                c.modemStatus = l->modemStatus();
                for (uint32_t i = 0; i < c.stat.inQueue; ++i) {
                    char b;
                    if (l->readByte(b)) c.bytes.push_back(b);  // only bytes actually read
                }
                return c;
            },
            [this](const plat::ReadCycle& c) {
                cycles.push_back(c);
                if (onCycle) onCycle(c);
            });
    }
    std::string received() const {
        std::string s;
        for (auto& c : cycles) s.append(c.bytes.begin(), c.bytes.end());
        return s;
    }
};

TEST(SerialLine, ComNamesMapToDeviceFiles) {
    unsetenv("LORVANE_COM3");
    EXPECT_EQ(plat::devicePathForName("COM3"), "/dev/ttyS2");
    setenv("LORVANE_COM3", "/dev/pts/77", 1);
    EXPECT_EQ(plat::devicePathForName("COM3"), "/dev/pts/77");
    unsetenv("LORVANE_COM3");
    EXPECT_EQ(plat::devicePathForName("COM10"), "/dev/ttyS9");
    EXPECT_EQ(plat::devicePathForName("LPT1"), "");
    EXPECT_EQ(plat::devicePathForName("COM0"), "");
    EXPECT_FALSE(plat::makeSerialLine("COM0")->open());
}

TEST(SerialLine, ExclusiveOpenRawSettingsAndBytesBothWays) {
    Pty pty;
    Link a(pty.name);
    ASSERT_TRUE(a.open());
    plat::LineSettings s;
    ASSERT_TRUE(a.line->getState(s));
    EXPECT_EQ(s.baudRate, 4800u);
    EXPECT_EQ(s.byteSize, 8);
    EXPECT_EQ(s.parity, 0);
    EXPECT_EQ(s.stopBits, 2);
    EXPECT_FALSE(plat::makePosixSerialLine(pty.name)->open()) << "a second open must fail";

    a.line->writeByte('A');
    a.line->writeByte(0xFF);
    EXPECT_EQ(pty.receive(2), std::string("A\xFF"));

    pty.send(std::string("A\x05\x00", 3));
    uint32_t err = 0;
    plat::ComStat st;
    EXPECT_TRUE(pumpUntil([&] { return a.line->queueStatus(err, st) && st.inQueue >= 3; }));
    EXPECT_EQ(st.inQueue, 3u);
    EXPECT_EQ(err, 0u);
    EXPECT_EQ(a.line->modemStatus(), 0u);  // a pseudo-terminal has no modem lines
}

TEST(ReaderLoop, OneCallPerCycleAlsoWhenIdleAndBytesArrive) {
    Pty pty;
    Link a(pty.name);
    ASSERT_TRUE(a.open());
    a.start();
    ASSERT_TRUE(pumpUntil([&] { return a.cycles.size() > 40; })) << "cycles go on while nothing comes";
    for (auto& c : a.cycles) EXPECT_TRUE(c.bytes.empty());
    pty.send("A\x01");
    EXPECT_TRUE(pumpUntil([&] { return a.received().size() >= 2; }));
    EXPECT_EQ(a.received(), "A\x01");
    a.loop->stop();
}

TEST(ReaderLoop, StopFromInsideTheCallDeliversNothingLater) {
    Pty pty;
    Link a(pty.name);
    ASSERT_TRUE(a.open());
    a.start();
    int after = 0;
    bool stopped = false;
    a.onCycle = [&](const plat::ReadCycle&) {
        if (stopped) {
            ++after;
            return;
        }
        if (a.cycles.size() == 5) {
            a.loop->stop();  // the reader waits for this very call: must not deadlock
            a.line->close();
            stopped = true;
        }
    };
    ASSERT_TRUE(pumpUntil([&] { return stopped; }));
    pump(50);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(a.loop->running());
}

TEST(ReaderLoop, StopFromATimerWhileTheReaderWaitsThenANewLineGetsEveryByte) {
    Pty pty;
    auto first = std::make_unique<Link>(pty.name);
    ASSERT_TRUE(first->open());
    first->start();
    // The reader runs when the machine lets it: a busy one may not have handed over a cycle yet.
    ASSERT_TRUE(pumpUntil([&] { return first->cycles.size() >= 3; }));
    bool stopped = false;
    size_t atStop = 0;
    plat::Timer t(10, true);
    t.setOnTimer([&] {
        t.setEnabled(false);
        plat::clock().blockFor(20);  // the reader is likely waiting in its hand-over now
        first->loop->stop();
        first->line->close();
        atStop = first->cycles.size();
        stopped = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return stopped; }));
    pump(50);
    EXPECT_EQ(first->cycles.size(), atStop) << "no call after the stop";

    Link second(pty.name);  // the port re-created, as after a watchdog miss
    ASSERT_TRUE(second.open());
    second.start();
    std::string sent;
    for (int i = 0; i < 200; ++i) sent.push_back(char(i));
    pty.send(sent);
    EXPECT_TRUE(pumpUntil([&] { return second.received().size() >= sent.size(); }));
    EXPECT_EQ(second.received(), sent);
    second.loop->stop();
}

TEST(ReaderLoop, HangUpEndsTheLoop) {
    auto pty = std::make_unique<Pty>();
    Link a(pty->name);
    ASSERT_TRUE(a.open());
    a.start();
    pump(30);
    ASSERT_TRUE(a.loop->running());
    pty.reset();  // the device is unplugged
    EXPECT_TRUE(pumpUntil([&] { return !a.loop->running(); }));
    size_t n = a.cycles.size();
    pump(30);
    EXPECT_EQ(a.cycles.size(), n);
}

TEST(ReaderLoop, ExceptionFromTheHandlerEndsTheLoopSilently) {
    Pty pty;
    Link a(pty.name);
    ASSERT_TRUE(a.open());
    a.start();
    a.onCycle = [](const plat::ReadCycle&) { throw std::runtime_error("handler failed"); };
    EXPECT_TRUE(pumpUntil([&] { return !a.loop->running(); }));
    EXPECT_EQ(a.cycles.size(), 1u);
}

TEST(ReaderLoop, VirtualClockRunsTheCycleEveryMillisecond) {
    plat::VirtualClock vc;
    int gathers = 0, delivers = 0;
    auto loop = vc.startReader(
        [&]() -> std::optional<plat::ReadCycle> {
            ++gathers;
            if (gathers == 50) return std::nullopt;  // the line goes away
            return plat::ReadCycle{};
        },
        [&](const plat::ReadCycle&) { ++delivers; });
    vc.advance(10);
    EXPECT_EQ(delivers, 10);
    plat::Timer blocker(5, true, vc);
    blocker.setOnTimer([&] {
        blocker.setEnabled(false);
        vc.blockFor(20);  // no cycle is delivered while the window thread is blocked
    });
    vc.advance(10);
    EXPECT_EQ(vc.nowMs(), 35);
    EXPECT_EQ(delivers, 15);
    vc.advance(100);
    EXPECT_EQ(delivers, 49);
    EXPECT_FALSE(loop->running());
}

}  // namespace
