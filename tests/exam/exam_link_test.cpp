// The examination and the device link together when the perimeter misbehaves in the middle of an
// examination: it falls silent, its cable is pulled, or it sends bytes that are no answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/Protocol.h"
#include "tests/exam/ExamScenarios.h"

using namespace lv;
using namespace lvtest;

namespace {

const QString kLost = QStringLiteral("Нет связи с Лорвейном");

int button(RunButton b) { return int(b); }

// A known field in the main phase with a few stimuli behind, just after a watchdog tick.
void intoTheMainPhase(Rig& rig, KnownField& f) {
    f = makeKnownField(rig);
    setRelative(rig, f, 25);
    rig.start();
    const auto inMain = [&] {
        return std::count_if(rig.stimuli.begin(), rig.stimuli.end(), [](const auto& s) { return s.phase == kPhaseMain; });
    };
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return inMain() >= 4; }, 600000));
    // Each watchdog tick clears the flag that every read of the line sets.
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.st.link.callbackSeen == 0; }, 1000));
    rig.advance(100);
}

std::vector<const sim::CommandRecord*> commandsAfter(Rig& rig, int64_t ms) {
    std::vector<const sim::CommandRecord*> v;
    for (const auto& c : rig.perimeter().device().commands())
        if (c.atUs > ms * 1000) v.push_back(&c);
    return v;
}

}  // namespace

// Silent or unplugged in the main phase: the watchdog gives up after three ticks, the operator is
// told, the eye is left reset and incomplete, and the perimeter gets no stimulus more. Start and
// device test wait for the perimeter's answer to the silent-device poll.
TEST(ExamLink, PerimeterLostInTheMainPhase) {
    struct Case {
        const char* name;
        bool unplug;
        QStringList messages;
        int opens;  // the port opened at the start, and once more when two misses re-create it
    };
    const Case cases[] = {
        {"silent", false, {kLost}, 2},
        {"unplugged", true, {QStringLiteral("Порт 1 не открыт. /nОбработка внутри. /nОшибка 1010101"), kLost}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        KnownField f;
        intoTheMainPhase(rig, f);
        auto& port = rig.perimeter().port();
        const int64_t faultAt = rig.install.vc.nowMs();
        if (c.unplug)
            port.unplug();
        else
            port.setSilent(true);
        ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.lossMessages() == 1; }, 3000));
        const int64_t lostAt = rig.install.vc.nowMs();
        // The first tick after the fault still saw answers, the next two miss and the second of
        // them re-creates the port, the third miss gives up.
        EXPECT_EQ(lostAt - faultAt, 300 + 3 * 400);
        EXPECT_EQ(rig.install.messages.texts(), c.messages);
        EXPECT_EQ(port.openCount(), c.opens);

        EXPECT_FALSE(rig.running);
        EXPECT_EQ(rig.st.link.examRunning, 0);
        EXPECT_TRUE(rig.panelsEnabled);
        for (auto b : {RunButton::Pause, RunButton::Stop}) {
            EXPECT_FALSE(rig.buttons[button(b)]);
            EXPECT_FALSE(rig.buttonsShown[button(b)]);
        }
        EXPECT_EQ(rig.st.odComplete, 0);
        for (const auto& p : rig.data.StoredResultsFullOD) {
            EXPECT_EQ(p.resultClass, kClassAbsolute);
            EXPECT_EQ(p.reactionTime, 2000);
        }
        ASSERT_FALSE(rig.finishTexts.empty());
        EXPECT_FALSE(rig.finishTexts.back().shown);
        EXPECT_FALSE(rig.timers.AnswerLorvane.enabled());
        EXPECT_FALSE(rig.timers.TimerWorkLamp.enabled());
        EXPECT_TRUE(rig.timers.ActivLorvane.enabled());

        const size_t shown = rig.stimuli.size();
        rig.advance(10000);
        EXPECT_EQ(rig.stimuli.size(), shown);
        EXPECT_EQ(rig.install.messages.shown.size(), size_t(c.messages.size()));
        for (auto b : {RunButton::DeviceTest, RunButton::Start}) EXPECT_FALSE(rig.buttons[button(b)]);
        EXPECT_EQ(rig.st.deviceWasSilent, 1);

        const auto after = commandsAfter(rig, lostAt);
        if (c.unplug) {
            // Nothing reaches the perimeter after the cable is pulled.
            EXPECT_TRUE(commandsAfter(rig, faultAt).empty());
        } else {
            // The finish puts the lamp out; then only the poll, once a second.
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(after.front()->kind, sim::Command::LampOff);
            EXPECT_FALSE(rig.perimeter().device().lampLit());
            const auto polls = std::count_if(after.begin(), after.end(),
                                             [](const auto* x) { return x->kind == sim::Command::Poll; });
            EXPECT_EQ(size_t(polls), after.size() - 1);
            EXPECT_GE(polls, 10);
            EXPECT_LE(polls, 11);
        }
    }
}

// Once the perimeter answers again, the silent-device poll gives start and device test back and
// the next examination runs to its end on the re-created port.
TEST(ExamLink, ThePollFindsThePerimeterAgainAfterALoss) {
    Rig rig;
    KnownField f;
    intoTheMainPhase(rig, f);
    rig.silenceThePerimeter();
    rig.advance(2500);
    ASSERT_FALSE(rig.buttons[button(RunButton::Start)]);
    rig.perimeter().port().setSilent(false);
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return !rig.timers.ActivLorvane.enabled(); }, 2100));
    for (auto b : {RunButton::DeviceTest, RunButton::Start}) {
        EXPECT_TRUE(rig.buttons[button(b)]);
        EXPECT_TRUE(rig.buttonsShown[button(b)]);
    }
    EXPECT_EQ(rig.st.link.deviceAnswered, 1);

    rig.stimuli.clear();
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_EQ(rig.lossMessages(), 1);
    EXPECT_EQ(rig.st.odComplete, 1);
    for (int i : f.method)
        EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, expectedClass(rig.patient.threshold[i], 25)) << i;
    EXPECT_EQ(rig.perimeter().port().openCount(), 2);
}

// A silence the watchdog rides out: a short one costs nothing, a longer one re-creates the port
// and the examination goes on over the new one. Points whose stimuli all came outside the silence
// keep the grades of the field.
TEST(ExamLink, SilenceShorterThanTheWatchdogsLimit) {
    struct Case {
        int silenceMs;
        int opens;
    };
    for (const Case c : {Case{250, 1}, Case{1000, 2}}) {
        SCOPED_TRACE(c.silenceMs);
        Rig rig;
        KnownField f;
        intoTheMainPhase(rig, f);
        auto& port = rig.perimeter().port();
        const int64_t from = rig.install.vc.nowMs();
        port.setSilent(true);
        rig.advance(c.silenceMs);
        port.setSilent(false);
        const int64_t until = rig.install.vc.nowMs();
        ASSERT_TRUE(rig.runToEnd());
        EXPECT_TRUE(rig.install.messages.shown.empty());
        EXPECT_EQ(port.openCount(), c.opens);
        EXPECT_EQ(rig.st.odComplete, 1);
        EXPECT_TRUE(rig.buttons[button(RunButton::Start)]);
        int kept = 0;
        for (int i : f.method) {
            const bool touched = std::any_of(rig.stimuli.begin(), rig.stimuli.end(), [&](const auto& s) {
                return s.index == i && s.sentAtMs > from - 3500 && s.sentAtMs <= until;
            });
            EXPECT_GE(rig.data.StoredResultsFullOD[i].resultClass, kClassNormal) << i;
            if (touched) continue;
            ++kept;
            EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, expectedClass(rig.patient.threshold[i], 25)) << i;
        }
        EXPECT_GE(kept, 8);
    }
}

// Bytes without the marker 'A', sent by the perimeter every 300 ms through every phase, are no
// answer: the field is graded as it is, the perimeter lit exactly the stimuli shown, and the
// watchdog never misses. (After a stray 'A' any byte counts as a status byte.)
TEST(ExamLink, GarbageFromThePerimeterDoesNotChangeTheGrades) {
    std::vector<uint8_t> burst;
    for (int b = 0; b < 40; ++b) burst.push_back(uint8_t(b * 37 + 1) == 'A' ? 0 : uint8_t(b * 37 + 1));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"noise", {0x00, 0xFF, 0x13}},
        {"status bytes without a marker", {0x05, 0x04, 0x01}},
        {"a burst of 40 bytes", burst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        KnownField f = makeKnownField(rig);
        for (auto b : {ModeBox::InitialPhase, ModeBox::BlindSpotPhase, ModeBox::FluctuationPhase, ModeBox::CheckPhase})
            rig.setBox(b, true);
        rig.st.fixationMode = 1;
        setRelative(rig, f, 30);
        rig.start();
        for (int64_t t = 0; rig.running && t < 600000; t += 300) {
            rig.advance(300);
            rig.perimeter().port().injectGarbage(c.bytes);
        }
        ASSERT_TRUE(rig.runToEnd());
        EXPECT_EQ(rig.st.startLevelOD, 30);
        EXPECT_EQ(rig.st.blindSpotOD, f.blindSpot);
        EXPECT_EQ(rig.st.fixLossesOD, 0);
        for (int i : f.method)
            EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, expectedClass(rig.patient.threshold[i], 30)) << i;
        EXPECT_EQ(rig.st.odComplete, 1);
        EXPECT_TRUE(rig.install.messages.shown.empty());
        EXPECT_EQ(rig.perimeter().port().openCount(), 1);
        EXPECT_EQ(rig.st.watchdogMisses, 0);

        std::vector<std::pair<int, int>> lit, shown;
        for (const auto& cmd : rig.perimeter().device().commands())
            if (cmd.kind == sim::Command::Stimulus) lit.emplace_back(cmd.index, cmd.args.at(1));
        for (const auto& s : rig.stimuli) shown.emplace_back(s.index, deviceLevel(slotOf(s.index), s.level));
        EXPECT_EQ(lit, shown);
        EXPECT_FALSE(rig.perimeter().device().lampLit());
    }
}

// A method point in a slot without an LED: nothing is lit for it, its response window runs out,
// it is graded as not seen and the examination goes on.
TEST(ExamLink, APointWithoutAnLedIsGradedUnseen) {
    Rig rig;
    const int dark = pointIndex(1, 72);
    rig.setMethod({dark, 5, 100}, {});
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_GE(std::count_if(rig.stimuli.begin(), rig.stimuli.end(), [&](const auto& s) { return s.index == dark; }), 2)
        << "missed at the start level, retested";
    EXPECT_EQ(rig.data.StoredResultsFullOD[dark].resultClass, kClassAbsolute);
    EXPECT_EQ(rig.data.StoredResultsFullOD[dark].reactionTime, 2000);
    for (int i : {5, 100}) EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, kClassNormal) << i;
    EXPECT_EQ(rig.st.odComplete, 1);
    std::vector<int> lit;
    for (const auto& c : rig.perimeter().device().commands())
        if (c.kind == sim::Command::Stimulus) lit.push_back(c.index);
    std::vector<int> expected;
    for (const auto& s : rig.stimuli)
        if (s.index != dark) expected.push_back(s.index);
    EXPECT_EQ(lit, expected);
}
