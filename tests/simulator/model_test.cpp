/*
 * Checks the simulator's grid arithmetic, its patient and its device with no real clock: every
 * time is a microsecond count passed in by the test. Stimuli reach the patient either directly
 * through stimulus() or as 'D' bytes through a DeviceModel built on the same PatientModel, and
 * both routes end up in the patient's history. The device tests compare the bytes that come back
 * with that history and with the command log. Patients get a fixed seed, so the sampled rates and
 * quantiles repeat from run to run and are held to tolerances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/simulator/DeviceModel.h"
#include "tools/simulator/Grid.h"
#include "tools/simulator/PatientModel.h"

using namespace lv::sim;

namespace {

// One byte time on the wire in microseconds. The exact answer times below are counted in it: a
// poll needs one B to arrive, its echo a second and the status a third.
constexpr int64_t B = kByteUs4800;

std::vector<uint8_t> bytesOf(const std::vector<OutByte>& v) {
    std::vector<uint8_t> out;
    for (auto& b : v) out.push_back(b.byte);
    return out;
}

// Sends bytes at t, back to back on the line, and returns everything answered by t + waitUs.
std::vector<uint8_t> exchange(DeviceModel& d, std::initializer_list<uint8_t> bytes, int64_t t, int64_t waitUs) {
    // Every byte is handed over with the same t; the device itself spaces them one byte time
    // apart. waitUs therefore has to cover the commands and their answers, or the rest turns up in
    // the next takeOutput.
    for (uint8_t b : bytes) d.receive(b, t);
    return bytesOf(d.takeOutput(t + waitUs));
}

PatientConfig quietPatient(uint64_t seed = 1) {
    PatientConfig c;
    c.seed = seed;
    return c;
}

int quantileMs(std::vector<int64_t> v, double q) {
    std::sort(v.begin(), v.end());
    // The rank is truncated, not interpolated: 5000 values at q = 0.05 give 249.95, so element 249
    // of the sorted copy. v must not be empty, as size() - 1 would wrap.
    return int(v[size_t(q * double(v.size() - 1))] / 1000);
}

}  // namespace

// An index is quadrant * 78 + slot. The byte holds the row in its top three bits, the sector code
// in the next two and the column in the low three. Quadrants 0 to 3 carry sector codes 1, 0, 2 and
// 3, so index 286 (quadrant 3, slot 52) is row 7, sector 3, column 7: 224 + 24 + 7 = 255. Slots 53
// to 77 have no LED and give -1.
TEST(SimGrid, PositionBytesAndLevelSteps) {
    struct Case {
        int index;
        int byte;
    } cases[] = {{0, 40}, {79, 0}, {1, 8}, {286, 255}, {156 + 26, 16 | 224}, {53, -1}, {77, -1}, {311, -1}};
    for (auto c : cases) EXPECT_EQ(positionByte(c.index), c.byte) << c.index;

    std::set<int> seen;
    for (int i = 0; i < kGridPoints; ++i) {
        const int b = positionByte(i);
        if (b < 0) continue;
        EXPECT_EQ(indexForPositionByte(uint8_t(b)), i);
        seen.insert(b);
    }
    // 212 is 53 lit slots in each of four quadrants. Two indices sharing a byte would make the set
    // smaller.
    EXPECT_EQ(seen.size(), 212u);
    EXPECT_EQ(indexForPositionByte(7), -1);  // row 0, column 7 of sector 1: no LED

    // The step follows the LED row of the slot's code, with four exceptions in row 0.
    const int byRow[8] = {-1, 10, 8, 7, 6, 6, 3, 0};
    // Row 0 has no common step, hence the -1 in the table: a row 0 slot outside the exceptions
    // below would keep -1 and fail. Slot 1 is such an exception, as its byte is 0 and its step 13;
    // slot 0 has byte 40, row 1, and so step 10.
    for (int s = 0; s < kLitSlots; ++s) {
        const int row = positionByte(78 + s) >> 5;  // quadrant 1 has sector code 0
        int want = byRow[row];
        if (s == 1) want = 13;
        if (s == 43) want = 7;
        if (s == 39 || s == 47) want = 6;
        EXPECT_EQ(levelStep(s), want) << "slot " << s;
    }
}

TEST(SimGrid, FieldPositionsAndDefaultBlindSpot) {
    // Index 77 has no LED but still has a position, the centre of the field.
    EXPECT_DOUBLE_EQ(fieldPosition(77).eccentricity(), 0);
    EXPECT_NEAR(fieldPosition(38).eccentricity(), 80, 1.5);  // outermost ring, on the horizontal
    EXPECT_NEAR(ringDegrees(14), 15, 1e-9);
    EXPECT_LT(fieldPosition(78 + 38).x, 0 + 1e3);
    EXPECT_GT(fieldPosition(78 + 38).x, 0);  // quadrant 1 is the right half
    EXPECT_LT(fieldPosition(156 + 5).y, 0);  // quadrant 2 the lower half

    // The default blind spot falls on the workstation's blind-spot candidates of that eye only.
    const std::set<int> od = {108, 110, 121, 122, 123, 124, 186, 188, 199, 200, 201, 202};
    // The same slots (30, 32, 43 to 46) appear in both sets, mirrored: quadrants 1 and 2 for the
    // right eye, 0 and 3 for the left. For example 199 is 156 + 43 and 277 is 234 + 43.
    const std::set<int> os = {30, 32, 43, 44, 45, 46, 264, 266, 277, 278, 279, 280};
    PatientModel right(quietPatient());
    PatientConfig lc = quietPatient();
    lc.side = BlindSpotSide::Left;
    PatientModel left(lc);
    std::vector<int> inRight, inLeft;
    for (int i = 0; i < kGridPoints; ++i) {
        if (i % kSlots >= kLitSlots) continue;
        if (right.inBlindSpot(i)) inRight.push_back(i);
        if (left.inBlindSpot(i)) inLeft.push_back(i);
    }
    ASSERT_FALSE(inRight.empty());
    for (int i : inRight) EXPECT_TRUE(od.count(i)) << i;
    for (int i : inLeft) EXPECT_TRUE(os.count(i)) << i;
    // Indices are collected in rising order, so a first hit of 199 also shows that no lit point of
    // quadrant 1, above the horizontal, is blind.
    EXPECT_EQ(inRight.front(), 199);
    EXPECT_EQ(inLeft.front(), 277);
}

TEST(SimDevice, PollAnswersTakeTheLineTime) {
    PatientModel p(quietPatient());
    DeviceModel d(p);
    d.receive('A', 1000);
    // The limit of takeOutput is inclusive: one microsecond before the echo is complete there is
    // nothing, at 2 * B there is the 'A'. What has been taken is not returned again, so the next
    // call yields the status alone.
    EXPECT_TRUE(d.takeOutput(1000 + 2 * B - 1).empty());
    auto first = d.takeOutput(1000 + 2 * B);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].byte, 'A');
    auto second = d.takeOutput(1000 + 3 * B);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].byte, 0x00);
    EXPECT_EQ(second[0].atUs, 1000 + 3 * B);

    // Three polls written at once: their answers queue on the device's wire.
    auto out = d.takeOutput(100000);
    for (int i = 0; i < 3; ++i) d.receive('A', 200000);
    auto answers = d.takeOutput(300000);
    ASSERT_EQ(answers.size(), 6u);
    // The first poll is complete at 200000 + B, and from then on six answer bytes follow without a
    // gap, which ends at 200000 + 7 * B.
    EXPECT_EQ(answers.back().atUs, 200000 + 7 * B);
    EXPECT_EQ(d.nextEventUs(), INT64_MAX);
}

TEST(SimDevice, CommandsLampAndLog) {
    PatientConfig c = quietPatient();
    c.falseNegativeRate = 1.0;  // never presses: the status shows the lamp only
    PatientModel p(c);
    DeviceModel d(p);
    std::vector<LogEvent> log;
    d.setLog([&](const LogEvent& e) { log.push_back(e); });

    int64_t t = 0;
    // The '0' here is part of the four-byte greeting and must not act as the shut-down command
    // that a lone '0' is further down.
    EXPECT_TRUE(exchange(d, {'1', 'r', '0', 'k'}, t, 20000).empty());
    t += 20000;
    EXPECT_EQ(exchange(d, {'D', 255, 17, 'A'}, t, 20000), (std::vector<uint8_t>{'A', 0x01}));
    EXPECT_TRUE(d.lampLit());
    EXPECT_EQ(d.lampIndex(), 286);
    EXPECT_EQ(d.lampLevel(), 17);
    t += 20000;
    EXPECT_EQ(exchange(d, {'Z', 'A'}, t, 20000), (std::vector<uint8_t>{'A', 0x00}));
    t += 20000;
    EXPECT_TRUE(exchange(d, {'B', 2, 0x11, 0x94, 'L', 0, 40, 'x'}, t, 30000).empty());
    t += 30000;
    exchange(d, {'D', 40, 0}, t, 20000);
    t += 20000;
    EXPECT_EQ(exchange(d, {'0', 'A'}, t, 20000), (std::vector<uint8_t>{'A', 0x00}));  // shut-down: lamp out

    std::vector<Command> kinds;
    for (auto& r : d.commands()) kinds.push_back(r.kind);
    const std::vector<Command> want = {Command::Greeting, Command::Stimulus, Command::Poll,
                                       Command::LampOff,  Command::Poll,     Command::FixationMark,
                                       Command::Light,    Command::Unknown,  Command::Stimulus,
                                       Command::ShutDown, Command::Poll};
    EXPECT_EQ(kinds, want);
    // The two bytes after the mark number are a value with the high byte first: 0x11, 0x94 is
    // 0x1194 = 4500.
    EXPECT_EQ(d.commands()[5].value, 4500);
    EXPECT_EQ(d.commands()[5].args[0], 2);
    EXPECT_EQ(d.commands()[6].value, 40);
    EXPECT_EQ(d.commands()[8].index, 0);
    EXPECT_EQ(p.history().size(), 2u);

    // Every byte is logged with the time it was complete, in both directions.
    int rx = 0, tx = 0;
    int64_t last = -1;
    for (auto& e : log) {
        if (e.kind == LogEvent::Received) ++rx;
        if (e.kind == LogEvent::Sent) ++tx;
        if (e.kind != LogEvent::Note) {
            EXPECT_GE(e.atUs, last);
            last = e.atUs;
        }
    }
    // One term for each exchange above, in order. The six bytes sent are three polls with two
    // answer bytes each; no other command is answered.
    EXPECT_EQ(rx, 4 + 4 + 2 + 8 + 3 + 2);
    EXPECT_EQ(tx, 6);
}

TEST(SimDevice, SilenceAndGarbage) {
    PatientModel p(quietPatient());
    DeviceModel d(p);
    d.setSilent(true, 0);
    EXPECT_TRUE(exchange(d, {'A', 'D', 40, 0}, 0, 50000).empty());
    EXPECT_TRUE(d.lampLit());  // commands still act
    d.setSilent(false, 50000);
    // The poll sent during the silence is dropped, not held back, so only the new one is answered.
    // The button bit is still clear because the lamp has been lit for only some 40 ms, far less
    // than a reaction time.
    EXPECT_EQ(exchange(d, {'A'}, 50000, 10000), (std::vector<uint8_t>{'A', 0x01}));

    d.injectGarbage({0xFF, 0x13}, 100000);
    auto g = d.takeOutput(100000 + 2 * B);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_TRUE(g[0].garbage);
    EXPECT_EQ(g[1].byte, 0x13);

    d.setGarbageEvery(10000, 200000);
    // The first byte is due one full period after the start, so ten fall at 210000, 220000 and so
    // on to 300000. The extra B leaves room for the last one to cross the wire. A period of 0
    // turns this off.
    EXPECT_EQ(d.takeOutput(300000 + B).size(), 10u);
    d.setGarbageEvery(0, 0);
    EXPECT_TRUE(d.takeOutput(400000).empty());
}

// Runs stimuli far apart at a point and collects what the patient did.
std::vector<StimulusRecord> runStimuli(PatientModel& p, int index, int level, int n) {
    std::vector<StimulusRecord> out;
    // Three seconds after the last lamp, and between stimuli, leave time for the reaction and a
    // hold of up to 900 ms. Closer together, a stimulus could fall while the button is still down
    // and be recorded as Blocked.
    const int64_t start = p.history().empty() ? 0 : p.history().back().lampOnUs + 3000000;
    for (int i = 0; i < n; ++i) out.push_back(p.stimulus(index, level, start + int64_t(i) * 3000000));
    return out;
}

// The patient answers as the eye whose blind-spot search the workstation runs: a search begun in
// order changes the eye, the same points in another order or a search point among others do not,
// and a fixed eye or a blind spot set by hand stays as it is.
TEST(SimPatient, TheEyeFollowsTheBlindSpotSearch) {
    const std::vector<int> searchOD(kBlindSpotSearchOD, kBlindSpotSearchOD + kBlindSpotSearchPoints);
    const std::vector<int> searchOS(kBlindSpotSearchOS, kBlindSpotSearchOS + kBlindSpotSearchPoints);
    struct Case {
        const char* what;
        BlindSpotSide start;
        bool follow;
        std::vector<int> lit;
        BlindSpotSide after;
    } cases[] = {
        {"OS search", BlindSpotSide::Right, true, searchOS, BlindSpotSide::Left},
        {"OD search", BlindSpotSide::Left, true, searchOD, BlindSpotSide::Right},
        {"its first three", BlindSpotSide::Right, true, {30, 32, 43}, BlindSpotSide::Left},
        {"its first two", BlindSpotSide::Right, true, {30, 32}, BlindSpotSide::Right},
        {"out of order", BlindSpotSide::Right, true, {32, 30, 43, 44, 45, 46, 264, 266, 277, 278}, BlindSpotSide::Right},
        {"broken by another point", BlindSpotSide::Right, true, {30, 32, 1, 43, 44, 45, 46}, BlindSpotSide::Right},
        {"begun again", BlindSpotSide::Right, true, {30, 32, 30, 32, 43}, BlindSpotSide::Left},
        {"fixed eye", BlindSpotSide::Right, false, searchOS, BlindSpotSide::Right},
        {"both sides", BlindSpotSide::Both, true, searchOS, BlindSpotSide::Both},
    };
    // Three points in order from the start of a search are enough to change the eye. A foreign
    // point breaks the run, and going on from 43 does not mend it, while a new 30 starts the run
    // afresh: 30, 32, 30, 32, 43 still ends on the left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatientConfig pc = quietPatient();
        pc.side = c.start;
        pc.followEye = c.follow;
        PatientModel p(pc);
        for (size_t k = 0; k < c.lit.size(); ++k) p.stimulus(c.lit[k], 20, int64_t(k) * 3000000);
        EXPECT_EQ(p.side(), c.after);
        // Only full-length lists are checked point by point. With blind spots on both sides a
        // one-sided set would not describe the patient.
        if (c.lit.size() == size_t(kBlindSpotSearchPoints) && c.after != BlindSpotSide::Both) {
            // The search's own blind points go unanswered, the other eye's place is seen.
            const bool left = c.after == BlindSpotSide::Left;
            const std::set<int> blind = left ? std::set<int>{277, 278} : std::set<int>{199, 200};
            // inBlindSpot is recorded as each stimulus is given. The blind points come after the
            // third point of the search, so they are already judged by the new eye.
            for (const auto& r : p.history()) EXPECT_EQ(r.inBlindSpot, blind.count(r.index) == 1) << r.index;
            EXPECT_FALSE(p.inBlindSpot(left ? 199 : 277));
        }
    }

    // A blind spot set by hand is kept through a search.
    PatientModel p(quietPatient());
    p.setBlindSpot({122});
    for (size_t k = 0; k < searchOS.size(); ++k) p.stimulus(searchOS[k], 20, int64_t(k) * 3000000);
    EXPECT_TRUE(p.inBlindSpot(122));
    EXPECT_FALSE(p.inBlindSpot(277));
}

TEST(SimPatient, SameSeedSameAnswers) {
    auto run = [](uint64_t seed) {
        PatientConfig c;
        c.seed = seed;
        c.falsePositiveRate = 0.1;
        c.falseNegativeRate = 0.1;
        c.fixationLossRate = 0.3;
        PatientModel p(c);
        DeviceModel d(p);
        std::vector<uint8_t> answers;
        int64_t t = 0;
        for (int k = 0; k < 300; ++k) {
            // Steps of 37 scatter the stimuli over the whole grid instead of walking it slot by
            // slot. Indices without an LED are replaced by byte 40, which is index 0.
            const int index = (k * 37) % kGridPoints;
            const int pos = positionByte(index) < 0 ? 40 : positionByte(index);
            d.receive('D', t);
            d.receive(uint8_t(pos), t);
            d.receive(uint8_t(10 + k % 25), t);
            for (int poll = 0; poll < 300; ++poll) {  // polled every 10 ms for 3 s
                // A poll and its answer take three byte times, under 10 ms, so polling keeps up.
                // Just after a stimulus the answer runs over into the next takeOutput, which loses
                // nothing as the bytes are appended in order.
                d.receive('A', t);
                for (auto& b : d.takeOutput(t + 10000)) answers.push_back(b.byte);
                t += 10000;
            }
        }
        return std::make_pair(answers, p.history());
    };
    auto a = run(11), b = run(11), c = run(12);
    EXPECT_EQ(a.first, b.first);
    ASSERT_EQ(a.second.size(), b.second.size());
    for (size_t i = 0; i < a.second.size(); ++i) {
        EXPECT_EQ(a.second[i].outcome, b.second[i].outcome);
        EXPECT_EQ(a.second[i].pressUs, b.second[i].pressUs);
        EXPECT_EQ(a.second[i].releaseUs, b.second[i].releaseUs);
    }
    EXPECT_NE(a.first, c.first);
    // The button bit shows up in the answers.
    EXPECT_NE(std::count(a.first.begin(), a.first.end(), uint8_t(0x05)), 0);
}

TEST(SimPatient, ReactionTimesAndHolds) {
    PatientModel p(quietPatient(21));
    // Level 0 is the brightest, so with no mistakes configured each stimulus is seen and gives a
    // reaction time to measure.
    auto recs = runStimuli(p, 1, 0, 5000);
    std::vector<int64_t> rts;
    for (auto& r : recs) {
        ASSERT_TRUE(r.pressed);
        EXPECT_EQ(r.reactionUs, r.pressUs - r.lampOnUs);
        EXPECT_GE(r.releaseUs - r.pressUs, 550000);
        EXPECT_LE(r.releaseUs - r.pressUs, 900000);
        rts.push_back(r.reactionUs);
    }
    EXPECT_NEAR(quantileMs(rts, 0.5), 450, 12);
    EXPECT_NEAR(quantileMs(rts, 0.05), 310, 12);
    // The upper tail is longer than the lower one and its samples lie further apart, hence the
    // wider tolerance.
    EXPECT_NEAR(quantileMs(rts, 0.95), 740, 25);

    // Another spread works too.
    PatientConfig c = quietPatient(22);
    c.rtMedianMs = 600;
    c.rtP5Ms = 400;
    c.rtP95Ms = 1000;
    PatientModel slow(c);
    rts.clear();
    for (auto& r : runStimuli(slow, 1, 0, 5000)) rts.push_back(r.reactionUs);
    EXPECT_NEAR(quantileMs(rts, 0.5), 600, 15);
    EXPECT_NEAR(quantileMs(rts, 0.05), 400, 15);
    EXPECT_NEAR(quantileMs(rts, 0.95), 1000, 35);
}

TEST(SimPatient, MistakesAtTheirRates) {
    PatientConfig c = quietPatient(31);
    c.falsePositiveRate = 0.15;
    c.falseNegativeRate = 0.10;
    c.fixationLossRate = 0.25;
    c.scotomas.push_back({-30, 30, 6, true, 0});  // absolute, upper left
    PatientModel p(c);

    int absolute = -1;
    for (int i = 0; i < kGridPoints && absolute < 0; ++i)
        if (p.inAbsoluteScotoma(i) && i % kSlots < kLitSlots) absolute = i;
    ASSERT_GE(absolute, 0);
    // Not even the brightest level can be seen here, so any press at this point in the run below
    // has to be a false positive.
    EXPECT_EQ(p.seeingProbability(absolute, 0), 0);

    auto fraction = [](const std::vector<StimulusRecord>& v, Outcome o) {
        return double(std::count_if(v.begin(), v.end(), [&](auto& r) { return r.outcome == o; })) / double(v.size());
    };
    // At a rate of 0.25 the standard deviation over 4000 trials is about 0.007, so the tolerance
    // of 0.02 is nearly three of them. Fewer trials would need a wider one.
    const int n = 4000;
    auto bright = runStimuli(p, 1, 0, n);
    EXPECT_NEAR(fraction(bright, Outcome::FalseNegative), 0.10, 0.02);
    EXPECT_NEAR(fraction(bright, Outcome::Seen), 0.90, 0.02);
    auto unseen = runStimuli(p, absolute, 0, n);
    EXPECT_NEAR(fraction(unseen, Outcome::FalsePositive), 0.15, 0.02);
    // Index 199 is in the right eye's blind spot. A press there counts as a fixation loss at its
    // own rate of 0.25, not as a false positive at 0.15.
    auto blind = runStimuli(p, 199, 0, n);
    EXPECT_NEAR(fraction(blind, Outcome::FixationLoss), 0.25, 0.02);
    const auto losses = p.fixationLosses();
    // The history holds all three runs, but only the last was in the blind spot, so the count is
    // divided by n and not by 3 * n. The entries are indices into the history.
    EXPECT_NEAR(double(losses.size()) / n, 0.25, 0.02);
    for (int k : losses) EXPECT_TRUE(p.history()[size_t(k)].inBlindSpot);
}

TEST(SimPatient, FrequencyOfSeeingAndScotomas) {
    PatientConfig c = quietPatient(41);
    c.scotomas.push_back({30, -30, 8, false, 10});  // relative, lower right
    PatientModel p(c);
    PatientModel plain(quietPatient(41));
    const int i = 19;  // slot 19, upper left
    const double t = p.threshold(i);
    EXPECT_NEAR(t, 30 - 2 - levelStep(19) - 0.03 * fieldPosition(i).eccentricity(), 4.0);
    // Levels are whole numbers, so the rounded one can be up to half a step from the threshold,
    // where the curve is steep; that is why 0.35 is allowed.
    EXPECT_NEAR(p.seeingProbability(i, int(std::round(t))), 0.5, 0.35);
    // A higher level is dimmer. Truncation keeps both levels at least five steps away: a threshold
    // of 24.7 gives 19, which is 5.7 brighter, and 30, which is 5.3 dimmer.
    EXPECT_GT(p.seeingProbability(i, int(t) - 5), 0.99);
    EXPECT_LT(p.seeingProbability(i, int(t) + 6), 0.01);

    int moved = 0;
    for (int k = 0; k < kGridPoints; ++k)
        if (std::abs(plain.threshold(k) - p.threshold(k)) > 1e-9) {
            // Both patients have the same seed and so the same scatter between points, which
            // leaves exactly the depth of the scotoma as the difference.
            EXPECT_NEAR(plain.threshold(k) - p.threshold(k), 10, 1e-9);
            EXPECT_EQ(k / kSlots, 2);
            ++moved;
        }
    EXPECT_GT(moved, 0);

    p.setThreshold(i, 20.0);
    EXPECT_DOUBLE_EQ(p.seeingProbability(i, 20), 0.5);
    int seen = 0;
    for (auto& r : runStimuli(p, i, 20, 2000)) seen += r.seen;
    EXPECT_NEAR(seen / 2000.0, 0.5, 0.04);
}

TEST(SimPatient, ButtonStatusFollowsTheTruth) {
    PatientModel p(quietPatient(51));
    DeviceModel d(p);
    d.receive('D', 0);
    d.receive(uint8_t(positionByte(1)), 0);
    d.receive(0, 0);
    d.advanceTo(3 * B);
    ASSERT_EQ(p.history().size(), 1u);
    // A copy, since the patient is given another stimulus at the end while these times are still
    // needed.
    const StimulusRecord r = p.history()[0];
    ASSERT_TRUE(r.pressed);
    EXPECT_EQ(r.lampOnUs, 3 * B);
    // The times must rise, as the device only moves forward. The status shows the button as it was
    // when the poll arrived: for the poll 3 ms before the press, the status byte is complete only
    // after the press, yet bit 0x04 must still be clear.
    for (int64_t at : {r.pressUs - 3000, r.pressUs + 3000, r.releaseUs - 3000, r.releaseUs + 3000}) {
        d.receive('A', at - B);  // complete at the device at `at`
        auto out = d.takeOutput(at + 2 * B);
        ASSERT_EQ(out.size(), 2u);
        const bool down = at > r.pressUs && at < r.releaseUs;
        EXPECT_EQ((out[1].byte & 0x04) != 0, down) << at;
        EXPECT_EQ(out[1].byte & 0x01, 0x01);
    }
    // A stimulus while the button is still down from the last one gets no second press.
    const auto& again = p.stimulus(1, 0, r.pressUs + 1000);
    // What counts is the lamp time passed in, 1 ms into the hold, even though the polls above have
    // already run past the release.
    EXPECT_EQ(again.outcome, Outcome::Blocked);
    EXPECT_FALSE(again.pressed);
}
