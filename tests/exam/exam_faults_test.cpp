// The faults mended in the examination, each against the behaviour that would have shown it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/exam/ExamScenarios.h"

using namespace lv;
using namespace lvtest;

namespace {

int count(const Rig& rig, const QString& file, bool synchronous) {
    int n = 0;
    for (const auto& e : rig.install.sound.events) n += !e.isBeep && e.file == file && e.synchronous == synchronous;
    return n;
}

bool anyInPhase(const Rig& rig, int phase) {
    return std::any_of(rig.stimuli.begin(), rig.stimuli.end(), [&](const auto& s) { return s.phase == phase; });
}

}  // namespace

// The check phase decides over the method's points only: with nothing to retest it ends at once,
// with retests it ends after them; either way the end signal comes and the polling stops.
TEST(ExamFaults, CheckPhaseEndsOverTheMethodsPoints) {
    for (bool withRetests : {false, true}) {
        SCOPED_TRACE(withRetests);
        Rig rig;
        KnownField f = makeKnownField(rig);
        if (withRetests) setRelative(rig, f, 25);
        rig.setBox(ModeBox::CheckPhase, true);
        rig.start();
        ASSERT_TRUE(rig.runToEnd());
        EXPECT_EQ(anyInPhase(rig, kPhaseCheck), withRetests);
        EXPECT_EQ(rig.st.link.examRunning, 0);
        EXPECT_EQ(rig.st.odComplete, 1);
        EXPECT_EQ(count(rig, "Finished.wav", true), 1);
        EXPECT_EQ(rig.st.phase, kPhaseIdle);
        for (int i : f.method)
            EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, expectedClass(rig.patient.threshold[i], 25));
        const size_t sent = rig.sent.size();
        rig.advance(10000);
        EXPECT_EQ(rig.sent.size(), sent);  // the device is no longer polled
    }
}

// While the check phase runs, the examination keeps its controls and timers: panels disabled,
// start and device test hidden, pause and stop at hand, the watchdog on, no idle exit.
TEST(ExamFaults, CheckPhaseKeepsTheRunningControls) {
    Rig rig;
    KnownField f = makeKnownField(rig);
    setRelative(rig, f, 25);
    rig.setBox(ModeBox::CheckPhase, true);
    rig.st.stimulusIndex = 1;
    rig.stimulusItem = 1;
    rig.start();
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return anyInPhase(rig, kPhaseCheck); }, 600000));
    // The main phase's results are already in the stored array.
    EXPECT_EQ(rig.data.StoredResultsFullOD[f.absolute[0]].resultClass, kClassAbsolute);
    EXPECT_TRUE(rig.running);
    EXPECT_FALSE(rig.panelsEnabled);
    EXPECT_FALSE(rig.buttons[int(RunButton::Start)]);
    EXPECT_FALSE(rig.buttons[int(RunButton::DeviceTest)]);
    EXPECT_TRUE(rig.buttons[int(RunButton::Pause)]);
    EXPECT_TRUE(rig.buttons[int(RunButton::Stop)]);
    EXPECT_FALSE(rig.timers.TimerBreak.enabled());
    EXPECT_TRUE(rig.timers.AnswerLorvane.enabled());
    EXPECT_EQ(rig.st.stimulusIndex, 1);
    EXPECT_EQ(rig.st.link.examRunning, 1);
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_TRUE(rig.panelsEnabled);
    EXPECT_TRUE(rig.timers.TimerBreak.enabled());
    EXPECT_EQ(rig.stimulusItem, 2);
}

// Stop during the start's 2000 ms delay cancels the start; pause holds it until the resume.
TEST(ExamFaults, StopAndPauseDuringTheStartDelay) {
    {
        Rig rig;
        rig.setMethod({5, 100}, {});
        rig.setBox(ModeBox::Beeps, true);
        rig.start();
        ASSERT_TRUE(rig.exam.startPending());
        rig.advance(500);
        rig.exam.StopClick();
        rig.advance(10000);
        EXPECT_TRUE(rig.stimuli.empty());
        EXPECT_FALSE(rig.exam.startPending());
        EXPECT_TRUE(rig.panelsEnabled);
        EXPECT_FALSE(rig.running);
        EXPECT_EQ(rig.st.phase, kPhaseIdle);
        EXPECT_EQ(rig.st.odComplete, 0);
    }
    {
        // The link lost during the delay ends the examination just as well. The watchdog gives up
        // only after the delay would have ended, so the start waits in a pause meanwhile.
        Rig rig;
        rig.setMethod({5, 100}, {});
        rig.setBox(ModeBox::Beeps, true);
        rig.start();
        rig.advance(300);
        rig.exam.PauseClick();
        rig.silenceThePerimeter();
        rig.advance(10000);
        EXPECT_TRUE(rig.stimuli.empty());
        EXPECT_TRUE(rig.panelsEnabled);
        EXPECT_FALSE(rig.exam.startPending());
    }
    Rig rig;
    rig.setMethod({5, 100}, {});
    rig.setBox(ModeBox::Beeps, true);
    rig.start();
    rig.advance(500);  // 1500 ms after the start
    rig.exam.PauseClick();
    rig.advance(10000);
    EXPECT_TRUE(rig.stimuli.empty());
    EXPECT_FALSE(rig.panelsEnabled);
    rig.exam.PauseClick();
    const int64_t resumed = rig.install.vc.nowMs();
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return !rig.stimuli.empty(); }, 5000));
    EXPECT_EQ(rig.stimuli[0].sentAtMs - resumed, 2000);
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_EQ(rig.st.odComplete, 1);
}

// Levels brighter than 0 do not exist: the retests of a low start level and the initial phase's
// result stop at 0 instead of wrapping to the dimmest bytes.
TEST(ExamFaults, BrightnessArithmeticStopsAtZero) {
    {
        Rig rig;
        // A slot whose LED zone has no step: there levels 5 and 0 are different bytes (elsewhere
        // every level below the step is sent as the step).
        const int dim = pointIndex(1, 26);
        rig.setMethod({5, dim}, {});
        rig.st.brightnessChangeAllowed = 1;
        rig.SetBrightnessPosition(5);
        rig.patient.threshold[dim] = 0;  // seen only at the brightest level
        rig.start();
        ASSERT_TRUE(rig.runToEnd());
        EXPECT_EQ(rig.st.startLevelOD, 5);
        std::vector<int> levels;
        for (const auto& s : rig.stimuli)
            if (s.index == dim) levels.push_back(s.level);
        EXPECT_EQ(levels, (std::vector<int>{5, 0, 0}));
        EXPECT_EQ(rig.data.StoredResultsFullOD[dim].resultClass, kClassScotoma1);
        EXPECT_EQ(rig.data.StoredResultsFullOD[5].resultClass, kClassNormal);
    }
    Rig rig;
    rig.setMethod({5}, {});
    rig.st.brightnessChangeAllowed = 1;
    rig.SetBrightnessPosition(3);
    rig.patient.threshold.assign(kPoints, -100);
    rig.setBox(ModeBox::InitialPhase, true);
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_EQ(rig.st.startLevelOD, 0);
    for (const auto& s : rig.stimuli) EXPECT_LE(s.level, 40);
}

// Catch trials only where a blind spot is known, even when the mode byte says fixation is on.
TEST(ExamFaults, NoCatchTrialWithoutABlindSpot) {
    Rig rig;
    std::vector<int> method;
    for (int s = 0; s < 30; ++s) method.push_back(pointIndex(1, s));
    rig.setMethod(method, {});
    rig.st.fixationMode = 1;  // the box's byte, but the blind-spot phase does not run
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_EQ(rig.st.blindSpotOD, -1);
    EXPECT_EQ(rig.st.fixChecksOD, 0);
    EXPECT_EQ(rig.stimuli.size(), method.size());
    for (const auto& s : rig.stimuli) EXPECT_TRUE(std::find(method.begin(), method.end(), s.index) != method.end());
}

// "Нет точек для исследования": the eye stays incomplete and no check phase follows.
TEST(ExamFaults, NoPointsLeavesTheEyeIncomplete) {
    Rig rig;
    rig.setMethod({}, {5});
    rig.setBox(ModeBox::CheckPhase, true);
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    ASSERT_EQ(rig.install.messages.shown.size(), 1u);
    EXPECT_EQ(rig.install.messages.shown[0].text, QStringLiteral("Нет точек для исследования"));
    EXPECT_EQ(rig.st.odComplete, 0);
    for (const auto& p : rig.data.StoredResultsFullOD) EXPECT_EQ(p.resultClass, kClassAbsolute);
    EXPECT_TRUE(rig.stimuli.empty());
    EXPECT_EQ(rig.st.link.examRunning, 0);
    EXPECT_TRUE(rig.panelsEnabled);
    EXPECT_FALSE(rig.finishTexts.back().shown);
}

// A lost link resets the eye and the finish keeps it reset and incomplete, in the main phase and
// in the check phase.
TEST(ExamFaults, LinkLossLeavesTheEyeIncomplete) {
    for (int phase : {kPhaseMain, kPhaseCheck}) {
        SCOPED_TRACE(phase);
        Rig rig;
        KnownField f = makeKnownField(rig);
        setRelative(rig, f, 25);
        rig.setBox(ModeBox::CheckPhase, true);
        rig.start();
        ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return anyInPhase(rig, phase); }, 600000));
        rig.advance(3000);
        rig.silenceThePerimeter();
        rig.advance(5000);
        EXPECT_EQ(rig.st.odComplete, 0);
        for (const auto& p : rig.data.StoredResultsFullOD) {
            EXPECT_EQ(p.resultClass, kClassAbsolute);
            EXPECT_EQ(p.reactionTime, 2000);
        }
        EXPECT_FALSE(rig.running);
        EXPECT_TRUE(rig.panelsEnabled);
        EXPECT_FALSE(rig.finishTexts.back().shown);
    }
}

// The catch-trial counters are bytes: they stop at 255.
TEST(ExamFaults, FixationCountersSaturate) {
    Rig rig;
    std::vector<int> method;
    for (int s = 0; s < 40; ++s) method.push_back(pointIndex(0, s));
    rig.setMethod(method, {});
    rig.patient.threshold[122] = -100;
    rig.patient.blindSpot = 122;
    rig.patient.fixationLoss = 1.0;
    rig.setBox(ModeBox::BlindSpotPhase, true);
    rig.start();
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.st.fixChecksOD >= 1; }, 600000));
    rig.st.fixChecksOD = 254;
    rig.st.fixLossesOD = 254;
    ASSERT_TRUE(rig.runToEnd());
    int catches = 0;
    for (const auto& s : rig.stimuli) catches += s.phase == kPhaseMain && s.index == 122;
    ASSERT_GE(catches, 4);
    EXPECT_EQ(rig.st.fixChecksOD, 255);
    EXPECT_EQ(rig.st.fixLossesOD, 255);
    EXPECT_EQ(rig.finishTexts.back().reliability, QStringLiteral("100.0"));
}

// A start clears the fluctuation values of the examined eye only; "Новый" clears them per eye too.
TEST(ExamFaults, FluctuationValuesClearedPerEye) {
    Rig rig;
    rig.setMethod({5}, {5});
    for (int k = 1; k <= 8; ++k) rig.st.fluctuation[k] = uint8_t(k);
    rig.st.currentEye = kEyeOS;
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rig.st.fluctuation[k], 0);
    for (int k = 5; k <= 8; ++k) EXPECT_EQ(rig.st.fluctuation[k], k);
    ClearFluctuation(rig.st, kEyeOD);
    for (int k = 5; k <= 8; ++k) EXPECT_EQ(rig.st.fluctuation[k], 0);
}

// The examination tells the window when the tool-bar actions that rewrite the live state must
// wait: from the start to the finish for good, the check phase included.
TEST(ExamFaults, RunStateCoversTheWholeExamination) {
    Rig rig;
    KnownField f = makeKnownField(rig);
    setRelative(rig, f, 25);
    rig.setBox(ModeBox::CheckPhase, true);
    EXPECT_FALSE(rig.running);
    rig.start();
    EXPECT_TRUE(rig.running);
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return anyInPhase(rig, kPhaseCheck); }, 600000));
    EXPECT_TRUE(rig.running);
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_FALSE(rig.running);
}
