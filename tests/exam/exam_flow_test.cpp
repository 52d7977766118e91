// The state machine: phase order for every choice of the option boxes, the byte trace, pause,
// resume and stop in every phase, the release warning, the end signals.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/exam/ExamScenarios.h"
#include "tests/support/StimulusTimeCases.h"

using namespace lv;
using namespace lvtest;

namespace {

std::vector<int> phasesShown(const Rig& rig) {
    std::vector<int> v;
    for (const auto& s : rig.stimuli)
        if (v.empty() || v.back() != s.phase) v.push_back(s.phase);
    return v;
}

int countEvents(const Rig& rig, const QString& file, bool synchronous) {
    int n = 0;
    for (const auto& e : rig.install.sound.events)
        if (!e.isBeep && e.file == file && e.synchronous == synchronous) ++n;
    return n;
}

}  // namespace

// Every combination of the four phase boxes, in sound-file and beep mode, against a reliable
// patient with a known field: the phases come in their order, the grading is the field's and the
// examination ends with the controls back.
TEST(ExamFlow, EveryCombinationOfPhaseBoxes) {
    for (int mask = 0; mask < 32; ++mask) {
        SCOPED_TRACE("boxes " + std::to_string(mask));
        Rig rig;
        KnownField f = makeKnownField(rig);
        const bool b12 = mask & 1, b13 = mask & 2, b14 = mask & 4, b15 = mask & 8, beeps = mask & 16;
        rig.setBox(ModeBox::InitialPhase, b12);
        rig.setBox(ModeBox::BlindSpotPhase, b13);
        rig.setBox(ModeBox::FluctuationPhase, b14);
        rig.setBox(ModeBox::CheckPhase, b15);
        rig.setBox(ModeBox::Beeps, beeps);
        rig.st.fixationMode = b13;
        const int start = b12 ? 30 : 25;
        setRelative(rig, f, start);
        rig.start();
        ASSERT_TRUE(rig.runToEnd());

        std::vector<int> expected;
        if (b12) expected.push_back(1);
        if (b13) expected.push_back(2);
        if (b14) expected.push_back(3);
        expected.push_back(4);
        if (b15) expected.push_back(5);
        EXPECT_EQ(phasesShown(rig), expected);
        EXPECT_EQ(rig.st.phase, kPhaseIdle);
        EXPECT_EQ(rig.st.startLevelOD, start);
        EXPECT_EQ(rig.st.blindSpotOD, b13 ? f.blindSpot : -1);
        if (b14) {
            for (int k = 5; k <= 8; ++k) EXPECT_EQ(rig.st.fluctuation[k], start);
        }

        const ResultSet& stored = rig.data.StoredResultsFullOD;
        for (int i : f.method) {
            EXPECT_EQ(stored[i].examined, 1) << i;
            EXPECT_EQ(stored[i].resultClass, expectedClass(rig.patient.threshold[i], start)) << i;
        }
        for (int i = 0; i < kPoints; ++i) {
            const bool inMethod = std::find(f.method.begin(), f.method.end(), i) != f.method.end();
            if (!inMethod && i != rig.st.blindSpotOD) { EXPECT_EQ(stored[i].examined, 0) << i; }
        }
        if (b13) {
            EXPECT_EQ(stored[f.blindSpot].resultClass, kClassAbsolute);
            EXPECT_EQ(stored[f.blindSpot].examined, 1);
        }
        EXPECT_EQ(rig.st.odComplete, 1);
        EXPECT_EQ(rig.st.link.examRunning, 0);
        EXPECT_TRUE(rig.panelsEnabled);
        EXPECT_TRUE(rig.buttons[int(RunButton::Start)]);
        EXPECT_TRUE(rig.buttons[int(RunButton::DeviceTest)]);
        EXPECT_FALSE(rig.buttons[int(RunButton::Pause)]);
        EXPECT_FALSE(rig.buttons[int(RunButton::Stop)]);
        EXPECT_TRUE(rig.timers.TimerBreak.enabled());
        EXPECT_FALSE(rig.timers.AnswerLorvane.enabled());
        EXPECT_EQ(rig.st.stimulusIndex, 2);
        EXPECT_EQ(rig.st.brightness, 25);

        // End signal: with a check phase only its finish signals, and in beep mode not at all.
        int endBeeps = 0;
        for (const auto& e : rig.install.sound.events)
            if (e.isBeep && (e.frequencyHz == 100 || e.frequencyHz == 1500)) ++endBeeps;
        if (beeps) {
            EXPECT_EQ(endBeeps, b15 ? 0 : 16);
            EXPECT_EQ(countEvents(rig, "Finished.wav", false) + countEvents(rig, "Finished.wav", true), 0);
        } else {
            EXPECT_EQ(endBeeps, 0);
            EXPECT_EQ(countEvents(rig, "Finished.wav", false), b15 ? 0 : 1);
            EXPECT_EQ(countEvents(rig, "Finished.wav", true), b15 ? 1 : 0);
            EXPECT_EQ(countEvents(rig, "Starting.wav", true), 1);
        }

        // One 'D' for every stimulus, and the lamp is off at the end.
        const auto t = tokens(rig.sent);
        EXPECT_EQ(size_t(std::count_if(t.begin(), t.end(), [](const std::string& x) { return x[0] == 'D'; })),
                  rig.stimuli.size());
        EXPECT_EQ(t.back(), "Z");

        // Every stimulus of the main and check phases is a method point or the blind spot.
        for (const auto& s : rig.stimuli) {
            if (s.phase >= kPhaseMain) {
                EXPECT_TRUE(s.index == f.blindSpot ||
                            std::find(f.method.begin(), f.method.end(), s.index) != f.method.end());
            }
        }
    }
}

// Two points seen at once, sound-file mode: the exact commands to the perimeter, and the polls
// that follow every stimulus and every status byte.
TEST(ExamFlow, ByteTraceOfAShortExamination) {
    Rig rig;
    rig.setMethod({5, 100}, {});
    rig.start();
    // The start's one-second wait comes first, then the first stimulus and its poll; the start's
    // own poll is held back while that one is unanswered.
    EXPECT_EQ(rig.sent, (std::vector<uint8_t>{'D', 8 | 128, 25 - 2 - 6, 'A'}));
    EXPECT_EQ(rig.install.vc.nowMs(), 1000);
    ASSERT_TRUE(rig.runToEnd());
    // Quadrant 1 slot 22 (code 131, step 6); the lamp goes off after 500 ms, the finish sends 'Z'.
    EXPECT_EQ(tokens(rig.sent), (std::vector<std::string>{"D(136,17)", "Z", "D(131,17)", "Z", "Z"}));
    // Each 'D' is followed by its level and a poll.
    for (size_t i = 0; i + 3 < rig.sent.size(); ++i)
        if (rig.sent[i] == 'D') { EXPECT_EQ(rig.sent[i + 3], 'A'); }
    // While the examination runs every status byte is answered at once.
    const size_t polls = std::count(rig.sent.begin(), rig.sent.end(), uint8_t('A'));
    EXPECT_GT(polls, 100u);
    EXPECT_EQ(rig.data.StoredResultsFullOD[5].resultClass, kClassNormal);
    EXPECT_EQ(rig.data.StoredResultsFullOD[100].resultClass, kClassNormal);
    EXPECT_EQ(rig.stimuli.size(), 2u);
    // Acknowledgements: one per answered stimulus (the second one is also the phase's last).
    EXPECT_GE(countEvents(rig, QStringLiteral("Windows XP - динь.wav"), false), 2);
}

// Every stimulus item lights the lamp for its own time and waits its own window for the press, the
// operator's time in place of " 0.8" too: an unseen stimulus is followed by the next one when that
// window has passed.
TEST(ExamFlow, EveryStimulusItemLightsForItsTimeAndWaitsItsAnswer) {
    for (const StimulusTimeCase& c : kStimulusTimeCases) {
        SCOPED_TRACE(std::to_string(c.userMs) + " ms, item " + std::to_string(c.item));
        Rig rig;
        rig.patient.threshold.assign(kPoints, -100);  // nothing is seen
        rig.setMethod({5, 100}, {});
        if (c.userMs) rig.session.UserTimeAccepted(c.userMs);
        rig.SetStimulusItem(c.item);
        rig.start();
        ASSERT_EQ(rig.stimuli.size(), 1u);
        // The lamp goes out with 'Z' or, when both timers end together, with the next stimulus.
        const size_t shown = rig.sent.size();
        int64_t lampOff = -1;
        ASSERT_TRUE(rig.install.vc.advanceUntil(
            [&] {
                if (lampOff < 0 && std::find(rig.sent.begin() + long(shown), rig.sent.end(), uint8_t('Z')) != rig.sent.end())
                    lampOff = rig.install.vc.nowMs();
                return rig.stimuli.size() == 2;
            },
            5000));
        const int64_t first = rig.stimuli[0].sentAtMs, next = rig.stimuli[1].sentAtMs;
        EXPECT_EQ((lampOff < 0 ? next : lampOff) - first, c.lampMs) << "lamp off";
        EXPECT_EQ(next - first, c.windowMs) << "next stimulus";
    }
}

// Pause holds the step, resume grades the interrupted stimulus; stop ends the examination with
// what the running phase allows to keep.
// A pause that comes while the patient's press is still being timed (its 500 ms hold): after the
// resume the press completes and the examination goes on to its end.
TEST(ExamFlow, PauseDuringTheButtonHoldThenTheExaminationGoesOn) {
    Rig rig;
    rig.setMethod({5, 100, 170}, {});
    rig.start();
    ASSERT_TRUE(rig.install.vc.advanceUntil(
        [&] { return rig.st.link.holdTimerStarted == 1 && rig.st.holdElapsed == 0; }, 60000));
    rig.exam.PauseClick();
    const size_t atPause = rig.stimuli.size();
    rig.advance(10000);
    EXPECT_EQ(rig.stimuli.size(), atPause);
    rig.exam.PauseClick();
    EXPECT_TRUE(rig.install.vc.advanceUntil([&] { return rig.stimuli.size() > atPause; }, 5000))
        << "the examination goes on";
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_FALSE(rig.panel1) << "no call to release a button already released";
    for (int i : {5, 100, 170}) EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, kClassNormal);
}

TEST(ExamFlow, PauseResumeAndStopInEveryPhase) {
    for (int phase = kPhaseInitial; phase <= kPhaseCheck; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        Rig rig;
        KnownField f = makeKnownField(rig);
        rig.setBox(ModeBox::InitialPhase, phase == kPhaseInitial);
        rig.setBox(ModeBox::BlindSpotPhase, phase == kPhaseBlindSpot);
        rig.setBox(ModeBox::FluctuationPhase, phase == kPhaseFluctuation);
        rig.setBox(ModeBox::CheckPhase, phase == kPhaseCheck);
        rig.st.fixationMode = phase == kPhaseBlindSpot;
        setRelative(rig, f, 25);
        rig.start();
        // Into the phase, with a few stimuli behind.
        ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.st.phase == phase; }, 600000));
        const size_t entered = rig.stimuli.size();
        ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.stimuli.size() >= entered + 2; }, 60000));
        rig.advance(300);

        ASSERT_TRUE(rig.buttons[int(RunButton::Stop)]);
        EXPECT_FALSE(rig.panelsEnabled);
        rig.exam.PauseClick();
        EXPECT_EQ(rig.st.link.paused, 1);
        EXPECT_FALSE(rig.buttons[int(RunButton::Stop)]);
        EXPECT_TRUE(rig.buttons[int(RunButton::Pause)]);
        const size_t atPause = rig.stimuli.size();
        rig.advance(20000);
        EXPECT_EQ(rig.stimuli.size(), atPause);
        EXPECT_EQ(rig.st.phase, phase);

        rig.exam.PauseClick();
        EXPECT_EQ(rig.st.link.paused, 0);
        EXPECT_TRUE(rig.buttons[int(RunButton::Stop)]);
        ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.stimuli.size() > atPause; }, 5000));

        rig.advance(300);
        ASSERT_EQ(rig.st.phase, phase);
        const ResultSet before = rig.data.StoredResultsFullOD;
        rig.exam.StopClick();
        const size_t atStop = rig.stimuli.size();
        rig.advance(10000);
        EXPECT_EQ(rig.stimuli.size(), atStop);
        EXPECT_FALSE(rig.running);
        EXPECT_TRUE(rig.panelsEnabled);
        EXPECT_TRUE(rig.buttons[int(RunButton::Start)]);
        EXPECT_FALSE(rig.buttons[int(RunButton::Stop)]);
        EXPECT_FALSE(rig.timers.TimerWorkLamp.enabled());
        EXPECT_FALSE(rig.timers.AnswerLorvane.enabled());
        EXPECT_EQ(tokens(rig.sent).back(), "Z");
        const ResultSet& stored = rig.data.StoredResultsFullOD;
        if (phase < kPhaseMain) {
            // Nothing graded yet: the start's reset stays, the eye incomplete.
            EXPECT_EQ(rig.st.odComplete, 0);
            for (const auto& p : stored) EXPECT_EQ(p.resultClass, kClassAbsolute);
        } else if (phase == kPhaseMain) {
            // The classes graded so far, the rest not examined; the eye counts as complete.
            EXPECT_EQ(rig.st.odComplete, 1);
            for (int i = 0; i < kPoints; ++i) EXPECT_LE(stored[i].resultClass, kClassAbsolute);
        } else {
            // A stopped check phase keeps the main phase's grades of the points not yet retested.
            EXPECT_EQ(rig.st.odComplete, 1);
            for (int i : f.method) {
                EXPECT_EQ(stored[i].examined, 1) << i;
                EXPECT_GE(stored[i].resultClass, kClassNormal) << i;
                if (before[i].resultClass == kClassNormal || before[i].resultClass == kClassAbsolute) {
                    EXPECT_EQ(stored[i].resultClass, before[i].resultClass) << i;
                }
            }
        }
    }
}

// A patient who keeps the button down past the window: one warning, Panel1 until the release,
// then the step, whose acknowledgement still sounds.
TEST(ExamFlow, ReleaseWarning) {
    Rig rig;
    rig.setMethod({5, 100, 170}, {});
    rig.patient.holdMinMs = rig.patient.holdMaxMs = 4000;
    rig.setBox(ModeBox::Beeps, true);
    rig.start();
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.panel1; }, 10000));
    const auto warnings = [&] {
        int n = 0;
        for (const auto& e : rig.install.sound.events) n += e.isBeep && e.frequencyHz == 1700;
        return n;
    };
    const auto acks = [&] {
        int n = 0;
        for (const auto& e : rig.install.sound.events) n += e.isBeep && e.frequencyHz == 2000;
        return n;
    };
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(rig.stimuli.size(), 1u);
    rig.advance(1000);
    EXPECT_TRUE(rig.panel1);
    EXPECT_EQ(warnings(), 1);
    const int acksBefore = acks();
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.stimuli.size() == 2; }, 5000));
    EXPECT_FALSE(rig.panel1);
    EXPECT_EQ(rig.st.releaseWarned, 0);
    EXPECT_EQ(acks(), acksBefore + 1);
    EXPECT_EQ(rig.data.ResultsOD[5].resultClass, kClassNormal);
}

// The short device type: the main and check steps end at once and no finish runs.
TEST(ExamFlow, ShortDeviceTypeEndsThroughThePhaseChange) {
    Rig rig;
    rig.st.deviceType = kDeviceShort;
    rig.setMethod({5}, {});
    rig.setBox(ModeBox::CheckPhase, true);
    rig.start();
    rig.advance(10000);
    EXPECT_TRUE(rig.stimuli.empty());
    EXPECT_EQ(rig.st.phase, kPhaseIdle);
    EXPECT_FALSE(rig.buttons[int(RunButton::Pause)]);
    EXPECT_FALSE(rig.buttons[int(RunButton::Stop)]);
    for (const auto& p : rig.data.StoredResultsShortOD) EXPECT_EQ(p.resultClass, kClassAbsolute);
}
