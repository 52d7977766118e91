// Grading against the simulated patient's ground truth: a known field, many random patients, the
// catch trials, the reaction times, and the phases' own edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "tests/exam/ExamScenarios.h"

using namespace lv;
using namespace lvtest;

namespace {

std::vector<const StimulusRecord*> inPhase(const Rig& rig, int phase) {
    std::vector<const StimulusRecord*> v;
    for (const auto& s : rig.stimuli)
        if (s.phase == phase) v.push_back(&s);
    return v;
}

}  // namespace

// All phases, a patient who looks away on a third of the catch trials: the classes are the
// field's, the blind spot is found, and the losses counted are the losses made.
TEST(ExamGrading, KnownFieldWithFixationLosses) {
    for (uint64_t seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(seed);
        Rig rig;
        KnownField f = makeKnownField(rig);
        rig.patient.seed = seed;
        rig.patient.fixationLoss = 0.35;
        for (auto b : {ModeBox::InitialPhase, ModeBox::BlindSpotPhase, ModeBox::FluctuationPhase, ModeBox::CheckPhase})
            rig.setBox(b, true);
        rig.st.fixationMode = 1;
        setRelative(rig, f, 30);
        rig.start();
        ASSERT_TRUE(rig.runToEnd());
        EXPECT_EQ(rig.st.startLevelOD, 30);
        EXPECT_EQ(rig.st.blindSpotOD, f.blindSpot);
        for (int i : f.method)
            EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, expectedClass(rig.patient.threshold[i], 30)) << i;
        for (int i : f.relative1) EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, kClassScotoma1);
        for (int i : f.relative2) EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, kClassScotoma2);
        for (int i : f.absolute) EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, kClassAbsolute);

        int catches = 0;
        for (const auto& s : rig.stimuli) catches += s.phase >= kPhaseMain && s.index == f.blindSpot;
        EXPECT_GT(catches, 0);
        EXPECT_EQ(rig.st.fixChecksOD, catches);
        EXPECT_EQ(rig.st.fixLossesOD, rig.injectedLosses);
        int critical = 0;
        for (const auto& e : rig.install.sound.events)
            critical += e.file == QStringLiteral("Windows XP - критическая ошибка.wav");
        // The main phase sounds every loss; the check phase counts them silently.
        int mainLosses = 0;
        for (const auto& s : rig.stimuli) mainLosses += s.phase == kPhaseMain && s.index == f.blindSpot && s.pressed;
        EXPECT_EQ(critical, mainLosses);
        // The check phase retests at start - 6; its catch trials stay at the start level.
        for (auto* s : inPhase(rig, kPhaseCheck)) EXPECT_EQ(s->level, s->index == f.blindSpot ? 30 : 24) << s->index;
        ASSERT_FALSE(rig.finishTexts.empty());
        const auto& t = rig.finishTexts.back();
        EXPECT_TRUE(t.shown);
        EXPECT_EQ(t.level, QStringLiteral("30"));
        if (rig.st.fixLossesOD > 0) {
            EXPECT_EQ(t.reliability, QString::asprintf("%4.1f", 100.0 * rig.st.fixLossesOD / rig.st.fixChecksOD));
        }
    }
}

// Many random patients with false answers and random box choices: nothing but classes 1..4 is
// stored, only the method's points (and the blind spot) are examined, losses never pass checks.
TEST(ExamGrading, RandomPatientsKeepTheInvariants) {
    for (uint64_t seed = 10; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937_64 g(seed);
        Rig rig;
        std::vector<int> method;
        for (int i = 0; i < kPoints; ++i)
            if (slotOf(i) < kDeviceSlots && g() % 9 == 0) method.push_back(i);
        rig.st.currentEye = uint8_t(g() % 2);
        rig.setMethod(rig.st.currentEye ? method : std::vector<int>{}, rig.st.currentEye ? std::vector<int>{} : method);
        Patient& p = rig.patient;
        p.seed = seed;
        for (auto& t : p.threshold) t = 5 + int(g() % 34);  // up to 38: the initial phase ends
        p.falsePositive = 0.05;
        p.falseNegative = 0.08;
        p.fixationLoss = 0.2;
        const int bs = rig.st.currentEye ? 200 : 278;
        p.threshold[bs] = -100;
        p.blindSpot = bs;
        for (int k = 0; k < 4; ++k) rig.setBox(ModeBox(int(ModeBox::InitialPhase) + k), g() % 2);
        rig.setBox(ModeBox::Beeps, g() % 2);
        rig.st.fixationMode = rig.boxes[int(ModeBox::BlindSpotPhase)];
        rig.start();
        ASSERT_TRUE(rig.runToEnd());

        const ResultSet& stored = rig.data.stored(kDeviceFull, rig.st.currentEye);
        const int blind = rig.st.currentEye ? rig.st.blindSpotOD : rig.st.blindSpotOS;
        for (int i = 0; i < kPoints; ++i) {
            EXPECT_LE(stored[i].resultClass, kClassAbsolute) << i;
            const bool inMethod = std::find(method.begin(), method.end(), i) != method.end();
            if (!inMethod && i != blind) { EXPECT_EQ(stored[i].examined, 0) << i; }
            if (inMethod) { EXPECT_GE(stored[i].resultClass, kClassNormal) << i; }
        }
        const int checks = rig.st.currentEye ? rig.st.fixChecksOD : rig.st.fixChecksOS;
        const int losses = rig.st.currentEye ? rig.st.fixLossesOD : rig.st.fixLossesOS;
        EXPECT_LE(losses, checks);
        EXPECT_EQ(rig.st.currentEye ? rig.st.odComplete : rig.st.osComplete, 1);
        for (const auto& s : rig.stimuli) {
            EXPECT_LT(slotOf(s.index), kDeviceSlots);
            if (s.phase >= kPhaseMain) {
                EXPECT_TRUE(s.index == blind || std::find(method.begin(), method.end(), s.index) != method.end());
            }
        }
    }
}

// The reaction time kept with each graded point against the simulator's true reaction time, and
// 2000 for a point whose last stimulus went unanswered. The error stays within one poll cycle.
TEST(ExamGrading, ReactionTimesMatchTheSimulator) {
    std::vector<double> errors;
    int unanswered = 0;
    for (uint64_t seed = 100; seed < 120; ++seed) {
        Rig rig;
        KnownField f = makeKnownField(rig);
        rig.patient.seed = seed;
        rig.patient.rtMinMs = 150;
        rig.patient.rtMaxMs = 1200;
        setRelative(rig, f, 25);
        rig.setBox(ModeBox::CheckPhase, seed % 2);  // the check phase carries the kept points' times
        rig.start();
        ASSERT_TRUE(rig.runToEnd());
        const ResultSet& stored = rig.data.StoredResultsFullOD;
        for (int i : f.method) {
            const StimulusRecord* last = nullptr;
            for (const auto& s : rig.stimuli)
                if (s.index == i && s.phase >= kPhaseMain) last = &s;
            ASSERT_NE(last, nullptr);
            if (last->pressed && last->sentAtMs == 0) {
                // Shown before the start's one-second wait: its bytes waited, no time is known.
                EXPECT_EQ(stored[i].reactionTime, 2000) << i;
            } else if (last->pressed) {
                errors.push_back(std::abs(stored[i].reactionTime - last->trueReactionMs));

            } else {
                EXPECT_EQ(stored[i].reactionTime, 2000) << i;
                ++unanswered;
            }
        }
    }
    ASSERT_GT(errors.size(), 200u);
    EXPECT_GT(unanswered, 0);
    std::sort(errors.begin(), errors.end());
    const double p50 = errors[errors.size() / 2];
    const double p95 = errors[size_t(errors.size() * 0.95)];
    const double worst = errors.back();
    std::printf("reaction time error over %zu answers: median %.2f ms, p95 %.2f ms, max %.2f ms\n", errors.size(),
                p50, p95, worst);
    EXPECT_LE(p95, 7.0);
}

// ---- the phases' edge cases --------------------------------------------------------------------

TEST(ExamPhases, InitialPhaseRisesEveryEightSeenUpToForty) {
    Rig rig;
    rig.setMethod({5}, {});
    rig.patient.threshold.assign(kPoints, 100);
    rig.setBox(ModeBox::InitialPhase, true);
    rig.start();
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return rig.stimuli.size() >= 140; }, 600000));
    for (size_t k = 0; k < rig.stimuli.size(); ++k) {
        const int expected = k < 7 ? 25 : std::min<int>(40, 26 + int(k - 7) / 8);
        ASSERT_EQ(rig.stimuli[k].level, expected) << k;
        ASSERT_EQ(rig.stimuli[k].phase, kPhaseInitial);
    }
    EXPECT_EQ(rig.st.initialLevelOD[0], 25);
    EXPECT_EQ(rig.st.initialLevelOD[1], 25);
    rig.exam.StopClick();
}

TEST(ExamPhases, InitialPhaseEndsAtTheEighthMiss) {
    Rig rig;
    rig.setMethod({5}, {});
    rig.patient.threshold.assign(kPoints, -100);
    rig.setBox(ModeBox::InitialPhase, true);
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_EQ(inPhase(rig, kPhaseInitial).size(), 8u);
    EXPECT_EQ(rig.st.startLevelOD, 19);
    // The first stimulus is the lowest template point, the others come from the template.
    EXPECT_EQ(rig.stimuli[0].index, 2);
    for (auto* s : inPhase(rig, kPhaseInitial)) EXPECT_TRUE(rig.data.InitialTemplateOD[s->index].included);
    EXPECT_EQ(inPhase(rig, kPhaseMain).front()->level, 19);
}

TEST(ExamPhases, BlindSpotIsTheFirstMissedCandidate) {
    Rig rig;
    rig.setMethod({5}, {});
    rig.patient.threshold[122] = rig.patient.threshold[199] = -100;
    rig.setBox(ModeBox::BlindSpotPhase, true);
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    std::vector<int> shown;
    for (auto* s : inPhase(rig, kPhaseBlindSpot)) shown.push_back(s->index);
    EXPECT_EQ(shown, (std::vector<int>{108, 110, 121, 122, 123, 124, 186, 188, 199, 200, 201, 202}));
    EXPECT_EQ(rig.st.blindSpotOD, 122);
    EXPECT_EQ(rig.st.fixationMode, 1);
    EXPECT_TRUE(rig.install.messages.shown.empty());
}

TEST(ExamPhases, NoBlindSpotAsksToSearchAgain) {
    // Yes searches again from a fresh template; No goes on without catch trials.
    Rig rig;
    rig.setMethod({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {});
    rig.setBox(ModeBox::BlindSpotPhase, true);
    rig.install.messages.answers = {plat::Answer::Yes, plat::Answer::No};
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    EXPECT_EQ(inPhase(rig, kPhaseBlindSpot).size(), 24u);
    ASSERT_EQ(rig.install.messages.shown.size(), 2u);
    EXPECT_EQ(rig.install.messages.shown[0].text, QStringLiteral("Не определена точка слепого пятна. Продолжить?"));
    EXPECT_EQ(rig.install.messages.shown[0].buttons, plat::Buttons::YesNo);
    EXPECT_EQ(rig.st.blindSpotOD, -1);
    EXPECT_EQ(rig.st.fixationMode, 0);
    EXPECT_EQ(rig.st.fixChecksOD, 0);
    EXPECT_EQ(inPhase(rig, kPhaseMain).size(), 12u);
    EXPECT_EQ(rig.finishTexts.back().reliability, QString());
}

TEST(ExamPhases, FluctuationRepeatsOnlyTheOpenQuadrants) {
    Rig rig;
    rig.setMethod({5}, {});
    rig.patient.threshold[157] = rig.patient.threshold[1] = 0;  // quadrants 2 and 0 missed at once
    rig.setBox(ModeBox::FluctuationPhase, true);
    rig.start();
    ASSERT_TRUE(rig.install.vc.advanceUntil([&] { return inPhase(rig, kPhaseFluctuation).size() == 4; }, 60000));
    rig.advance(50);  // the patient has seen the lamp of 235
    rig.patient.threshold[79] = rig.patient.threshold[235] = 0;
    ASSERT_TRUE(rig.runToEnd());
    std::vector<int> shown, levels;
    for (auto* s : inPhase(rig, kPhaseFluctuation)) {
        shown.push_back(s->index);
        levels.push_back(s->level);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 79, 157, 235, 79, 235}));
    // The second cycle shows the open quadrants one level dimmer; each records its first miss.
    EXPECT_EQ(levels, (std::vector<int>{25, 25, 25, 25, 26, 26}));
    EXPECT_EQ(rig.st.fluctuation[5], 25);
    EXPECT_EQ(rig.st.fluctuation[6], 26);
    EXPECT_EQ(rig.st.fluctuation[7], 25);
    EXPECT_EQ(rig.st.fluctuation[8], 26);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rig.st.fluctuation[k], 0);
}

TEST(ExamPhases, MainPhaseLevelsAndCatchTrials) {
    // Three points seen: one pass, all normal.
    {
        Rig rig;
        rig.setMethod({5, 100, 170}, {});
        rig.start();
        ASSERT_TRUE(rig.runToEnd());
        EXPECT_EQ(rig.stimuli.size(), 3u);
        for (int i : {5, 100, 170}) EXPECT_EQ(rig.data.StoredResultsFullOD[i].resultClass, kClassNormal);
        EXPECT_EQ(rig.st.odComplete, 1);
    }
    // With a blind spot the first catch trial comes after 1..9 graded stimuli, later ones after
    // 0..8; each shows the blind spot at the start level, and a loss sounds even in beep mode.
    Rig rig;
    std::vector<int> method;
    for (int s = 0; s < 40; ++s) method.push_back(pointIndex(0, s));
    rig.setMethod(method, {});
    rig.patient.threshold[122] = -100;
    rig.patient.blindSpot = 122;
    rig.patient.fixationLoss = 1.0;
    rig.setBox(ModeBox::BlindSpotPhase, true);
    rig.setBox(ModeBox::Beeps, true);
    rig.start();
    ASSERT_TRUE(rig.runToEnd());
    std::vector<int> gaps;
    int graded = 0;
    for (auto* s : inPhase(rig, kPhaseMain)) {
        if (s->index == 122) {
            EXPECT_EQ(s->level, 25);
            gaps.push_back(graded);
            graded = 0;
        } else {
            ++graded;
        }
    }
    ASSERT_GE(gaps.size(), 3u);
    EXPECT_GE(gaps[0], 1);
    EXPECT_LE(gaps[0], 9);
    for (size_t k = 1; k < gaps.size(); ++k) EXPECT_LE(gaps[k], 8);
    EXPECT_EQ(rig.st.fixChecksOD, int(gaps.size()));
    EXPECT_EQ(rig.st.fixLossesOD, int(gaps.size()));
    int critical = 0;
    for (const auto& e : rig.install.sound.events)
        critical += !e.isBeep && e.file == QStringLiteral("Windows XP - критическая ошибка.wav") && !e.synchronous;
    EXPECT_EQ(critical, int(gaps.size()));
    EXPECT_EQ(rig.finishTexts.back().reliability, QStringLiteral("100.0"));
}

TEST(ExamPhases, FinishFigures) {
    struct Case {
        int eye, losses, checks, start;
        const char *reliability, *level;
    };
    for (const Case& c : {Case{kEyeOD, 2, 8, 25, "25.0", "25"}, Case{kEyeOS, 2, 8, 5, "25.0 %", " 5"},
                          Case{kEyeOD, 0, 8, 0, "", ""}}) {
        Rig rig;
        rig.st.currentEye = uint8_t(c.eye);
        rig.st.phase = kPhaseMain;
        (c.eye ? rig.st.fixLossesOD : rig.st.fixLossesOS) = uint8_t(c.losses);
        (c.eye ? rig.st.fixChecksOD : rig.st.fixChecksOS) = uint8_t(c.checks);
        (c.eye ? rig.st.startLevelOD : rig.st.startLevelOS) = uint8_t(c.start);
        rig.exam.FinishExamination();
        ASSERT_EQ(rig.finishTexts.size(), 1u);
        EXPECT_EQ(rig.finishTexts[0].reliability, QString::fromUtf8(c.reliability));
        EXPECT_EQ(rig.finishTexts[0].level, QString::fromUtf8(c.level));
        EXPECT_TRUE(rig.finishTexts[0].shown);
        EXPECT_EQ(rig.markerCalls.back(), true);
    }
}
