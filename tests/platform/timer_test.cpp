// Timer semantics the examination relies on, on the virtual clock and on the real one.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Clock.h"

using plat::Timer;
using plat::VirtualClock;

namespace {

struct Fires {
    std::vector<int64_t> at;
};

TEST(VirtualTimer, PeriodicAndEnableRules) {
    struct Case {
        const char* name;
        std::function<void(Timer&)> at50;
        std::vector<int64_t> expected;  // fire times within 0..400
    };
    const std::vector<Case> cases = {
        {"periodic", [](Timer&) {}, {100, 200, 300, 400}},
        {"enable while running changes nothing", [](Timer& t) { t.setEnabled(true); }, {100, 200, 300, 400}},
        {"same interval changes nothing", [](Timer& t) { t.setInterval(100); }, {100, 200, 300, 400}},
        {"new interval restarts the period", [](Timer& t) { t.setInterval(200); }, {250}},
        {"disable then enable restarts", [](Timer& t) { t.setEnabled(false); t.setEnabled(true); }, {150, 250, 350}},
        {"disable stops", [](Timer& t) { t.setEnabled(false); }, {}},
        {"interval 0 stops", [](Timer& t) { t.setInterval(0); }, {}},
    };
    for (const auto& c : cases) {
        VirtualClock vc;
        Timer t(100, true, vc);
        Fires f;
        t.setOnTimer([&] { f.at.push_back(vc.nowMs()); });
        vc.advance(50);
        c.at50(t);
        vc.advance(350);
        EXPECT_EQ(f.at, c.expected) << c.name;
    }
}

TEST(VirtualTimer, NoHandlerNoRunAndCreatedDisabled) {
    VirtualClock vc;
    Timer silent(100, true, vc);  // no handler: does not run
    EXPECT_FALSE(silent.running());
    Timer off(100, false, vc);
    int n = 0;
    off.setOnTimer([&] { ++n; });
    vc.advance(500);
    EXPECT_EQ(n, 0);
    off.setEnabled(true);
    vc.advance(100);
    EXPECT_EQ(n, 1);
}

TEST(VirtualTimer, DueTimeThenCreationOrder) {
    VirtualClock vc;
    std::vector<std::string> order;
    Timer a(100, true, vc), b(50, true, vc), c(100, true, vc);
    a.setOnTimer([&] { order.push_back("a" + std::to_string(vc.nowMs())); });
    c.setOnTimer([&] { order.push_back("c" + std::to_string(vc.nowMs())); });
    b.setOnTimer([&] { order.push_back("b" + std::to_string(vc.nowMs())); });
    vc.advance(100);
    EXPECT_EQ(order, (std::vector<std::string>{"b50", "a100", "b100", "c100"}));
}

TEST(VirtualTimer, BlockingWaitMovesTimeAndMissedExpiriesFireOnce) {
    VirtualClock vc;
    Timer blocker(10, true, vc), periodic(100, true, vc);
    std::vector<int64_t> fires;
    int hookCalls = 0;
    vc.addWorldHook([&](int64_t) { ++hookCalls; });
    blocker.setOnTimer([&] {
        blocker.setEnabled(false);
        vc.blockFor(1000);  // like the start's 1000 ms wait
    });
    periodic.setOnTimer([&] { fires.push_back(vc.nowMs()); });
    vc.advance(1200);
    // Blocked from 10 to 1010: the ten missed periods come as one expiry, then the period resumes.
    EXPECT_EQ(fires, (std::vector<int64_t>{1010, 1110}));
    EXPECT_EQ(vc.totalBlockedMs(), 1000);
    EXPECT_EQ(hookCalls, 1200);  // the world runs every millisecond, blocked or not
    EXPECT_GE(vc.nowMs(), 1200);
}

TEST(VirtualTimer, HandlerMayRearmOrStopItself) {
    VirtualClock vc;
    Timer t(100, true, vc);
    std::vector<int64_t> fires;
    t.setOnTimer([&] {
        fires.push_back(vc.nowMs());
        if (fires.size() == 1) t.setInterval(30);
        else t.setEnabled(false);
    });
    vc.advance(500);
    EXPECT_EQ(fires, (std::vector<int64_t>{100, 130}));
}

// ---- real clock: the restart and enabling rules ------------------------------------------------
// A loaded machine only makes timers late. The rule's time is the lower bound (a precise timer never
// fires early); against firing late by the rule, a reference started with the change and due 25 ms
// after the rule's time: both are late alike, and the one due first fires first.

struct FirstFire {
    int64_t atMs = -1;  // from before the timer was enabled
    bool beforeReference = false;
};

FirstFire firstFire(const std::function<void(Timer&)>& at50, int expectedMs) {
    QObject scope;  // ends the single shots with the measurement
    QElapsedTimer el;
    Timer t(100, false);
    FirstFire f;
    bool referenceFired = false;
    QEventLoop loop;
    t.setOnTimer([&] {
        if (f.atMs < 0) {
            f.atMs = el.elapsed();
            f.beforeReference = !referenceFired;
        }
        loop.quit();
    });
    el.start();
    t.setEnabled(true);
    QTimer::singleShot(50, &scope, [&] {
        at50(t);
        QTimer::singleShot(expectedMs - 50 + 25, &scope, [&] { referenceFired = true; });
    });
    QTimer::singleShot(30000, &scope, [&] { loop.quit(); });
    loop.exec();
    return f;
}

TEST(RealTimer, EnableRunningKeepsPeriodNewIntervalRestarts) {
    struct Case {
        const char* name;
        std::function<void(Timer&)> at50;
        int64_t expected;
    };
    const Case cases[] = {
        {"enable while running", [](Timer& t) { t.setEnabled(true); }, 100},
        {"new interval", [](Timer& t) { t.setInterval(200); }, 250},
        {"disable then enable", [](Timer& t) { t.setEnabled(false); t.setEnabled(true); }, 150},
    };
    for (const auto& c : cases) {
        const FirstFire f = firstFire(c.at50, int(c.expected));
        EXPECT_GE(f.atMs, c.expected) << c.name;
        EXPECT_TRUE(f.beforeReference) << c.name << ": fired at " << f.atMs << " ms";
    }
}

TEST(RealTimer, FiresInsideAModalBoxAndOnceAfterABlockingWait) {
    Timer t(20, false);
    int fires = 0;
    QMessageBox box;
    t.setOnTimer([&] {
        if (++fires == 3) box.done(0);
    });
    t.setEnabled(true);
    QTimer::singleShot(30000, &box, [&] { box.done(1); });
    EXPECT_EQ(box.exec(), 0);  // closed by the third expiry
    fires = 0;
    plat::clock().blockFor(300);  // fifteen periods pass while blocked
    QCoreApplication::processEvents();  // what is due now runs once
    EXPECT_EQ(fires, 1);
}

}  // namespace
