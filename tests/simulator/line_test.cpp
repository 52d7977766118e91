#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/SerialLine.h"
#include "tools/simulator/SimSerialLine.h"

using namespace lv::sim;

namespace {

std::vector<uint8_t> drain(plat::SerialLine& line) {
    std::vector<uint8_t> out;
    char c;
    while (line.readByte(c)) out.push_back(uint8_t(c));
    return out;
}

struct SimLineTest : ::testing::Test {
    plat::VirtualClock clock;
    SimPerimeter sim{clock, PatientConfig{}};
    std::unique_ptr<plat::SerialLine> line = sim.makeLine();
    void SetUp() override { ASSERT_TRUE(line->open()); }
};

}  // namespace

TEST_F(SimLineTest, PollOverTheLineInVirtualTime) {
    ASSERT_TRUE(line->writeByte('A'));
    uint32_t errors = 1;
    plat::ComStat stat;
    ASSERT_TRUE(line->queueStatus(errors, stat));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(stat.outQueue, 1u);
    EXPECT_EQ(stat.inQueue, 0u);
    clock.advance(5);  // 'A' complete at the host after two byte times
    ASSERT_TRUE(line->queueStatus(errors, stat));
    EXPECT_EQ(stat.inQueue, 1u);
    clock.advance(2);
    EXPECT_EQ(drain(*line), (std::vector<uint8_t>{'A', 0x00}));
    EXPECT_EQ(sim.port().written(), (std::vector<uint8_t>{'A'}));

    // Exclusive: a second handle cannot open while this one is open.
    auto other = sim.makeLine();
    EXPECT_FALSE(other->open());
    line->close();
    EXPECT_TRUE(other->open());
    EXPECT_EQ(sim.port().openCount(), 2);
}

TEST_F(SimLineTest, ThroughTheLineFactory) {
    line->close();
    plat::setSerialLineFactory(sim.lineFactory());
    auto l = plat::makeSerialLine("COM1");
    plat::setSerialLineFactory({});
    ASSERT_TRUE(l->open());
    plat::LineSettings s;
    s.baudRate = 4800;
    s.stopBits = 2;
    s.rts = true;
    EXPECT_TRUE(l->setState(s));
    EXPECT_EQ(sim.port().settings().baudRate, 4800u);
    l->writeByte('A');
    clock.advance(10);
    EXPECT_EQ(drain(*l), (std::vector<uint8_t>{'A', 0x00}));
}

// A response cycle as the workstation runs it: a reading loop every virtual millisecond, each
// status answered with a poll. The button comes up a reaction time after the lamp.
TEST_F(SimLineTest, ResponseCycleInVirtualTime) {
    std::vector<std::pair<int64_t, uint8_t>> statuses;
    bool statusNext = false;
    auto reader = clock.startReader(
        [&]() -> std::optional<plat::ReadCycle> {
            plat::ReadCycle c;
            if (!line->queueStatus(c.errors, c.stat)) return std::nullopt;
            char b;
            while (line->readByte(b)) c.bytes.push_back(b);
            return c;
        },
        [&](const plat::ReadCycle& c) {
            for (char ch : c.bytes) {
                if (statusNext) {
                    statuses.push_back({clock.nowMs(), uint8_t(ch)});
                    statusNext = false;
                    line->writeByte('A');
                } else if (ch == 'A') {
                    statusNext = true;
                }
            }
        });
    for (uint8_t b : {uint8_t('D'), uint8_t(positionByte(1)), uint8_t(0), uint8_t('A')}) line->writeByte(b);
    clock.advance(2500);
    reader->stop();

    const auto& h = sim.patient().history();
    ASSERT_EQ(h.size(), 1u);
    ASSERT_TRUE(h[0].pressed);
    int64_t firstDown = -1, firstUp = -1;
    for (auto [t, s] : statuses) {
        EXPECT_EQ(s & 0x01, 0x01);
        if (firstDown < 0 && (s & 0x04)) firstDown = t;
        if (firstDown >= 0 && firstUp < 0 && !(s & 0x04)) firstUp = t;
    }
    EXPECT_NEAR(double(firstDown), h[0].pressUs / 1000.0, 10);
    EXPECT_NEAR(double(firstUp), h[0].releaseUs / 1000.0, 10);
    // About one status every 3 byte times (poll out, 'A' and status back).
    EXPECT_NEAR(double(statuses.size()), 2500 / 6.9, 40);
}

TEST_F(SimLineTest, Faults) {
    uint32_t errors = 0;
    plat::ComStat stat;

    // Silence: the poll goes out, nothing comes back.
    sim.port().setSilent(true);
    line->writeByte('A');
    clock.advance(20);
    EXPECT_TRUE(drain(*line).empty());
    sim.port().setSilent(false);

    // Garbage: bytes nobody asked for.
    sim.port().injectGarbage({0x00, 0xFE, 0x41});
    clock.advance(10);
    EXPECT_EQ(drain(*line), (std::vector<uint8_t>{0x00, 0xFE, 0x41}));

    // A line error is reported once, by the next status query.
    sim.port().raiseLineError(plat::kErrFrame | plat::kErrOverrun);
    ASSERT_TRUE(line->queueStatus(errors, stat));
    EXPECT_EQ(errors, uint32_t(plat::kErrFrame | plat::kErrOverrun));
    ASSERT_TRUE(line->queueStatus(errors, stat));
    EXPECT_EQ(errors, 0u);

    // Unplugged: the line is gone for every call and cannot be opened again until plugged in.
    line->writeByte('A');
    sim.port().unplug();
    clock.advance(20);
    EXPECT_FALSE(line->queueStatus(errors, stat));
    char c;
    EXPECT_FALSE(line->readByte(c));
    EXPECT_FALSE(line->writeByte('A'));
    line->close();
    EXPECT_FALSE(line->open());
    sim.port().replug();
    ASSERT_TRUE(line->open());
    EXPECT_TRUE(drain(*line).empty());  // what was sent while unplugged is lost
    line->writeByte('A');
    clock.advance(10);
    EXPECT_EQ(drain(*line), (std::vector<uint8_t>{'A', 0x00}));

    // Purge empties the input queue.
    line->writeByte('A');
    clock.advance(10);
    line->purge();
    EXPECT_TRUE(drain(*line).empty());
}
