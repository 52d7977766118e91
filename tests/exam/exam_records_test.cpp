// Phase templates, the start's reset of the stored results and the per-eye fluctuation clear.
#include <gtest/gtest.h>

#include "common/ExamData.h"
#include "tests/exam/ExamRig.h"

using namespace lv;

namespace {

// Indices come out in ascending order because the scan runs from 0 to kPoints - 1, so the expected
// lists below must be sorted too.
std::vector<int> includedOf(const PointStates& a) {
    std::vector<int> v;
    for (int i = 0; i < kPoints; ++i)
        if (a[i].included) v.push_back(i);
    return v;
}

}  // namespace

TEST(ExamRecords, PhaseTemplates) {
    ExamData d;
    d.InitialTemplateOD[5].flag = 9;  // whatever was there before
    InitPhaseTemplates(d);
    // The reset covers every point of all six templates, included or not; which points are
    // included is compared separately below.
    for (const PointStates* t : {&d.InitialTemplateOD, &d.InitialTemplateOS, &d.BlindSpotTemplateOD,
                                 &d.BlindSpotTemplateOS, &d.FluctuationTemplateOD, &d.FluctuationTemplateOS})
        for (const auto& p : *t) {
            EXPECT_EQ(p.code, 7);
            EXPECT_EQ(p.flag, 0);
            EXPECT_EQ(p.link, 0);
        }
    // The same four slots, 2, 4, 19 and 43, repeat in each block of 78 indices: slot 43 gives 43,
    // 121, 199 and 277.
    const std::vector<int> initial = {2, 4, 19, 43, 80, 82, 97, 121, 158, 160, 175, 199, 236, 238, 253, 277};
    EXPECT_EQ(includedOf(d.InitialTemplateOD), initial);
    EXPECT_EQ(includedOf(d.InitialTemplateOS), initial);
    // Six slots in blocks 1 and 2, so slot 30 appears as 78 + 30 = 108 and 156 + 30 = 186. The
    // left eye uses the same slots in blocks 0 and 3, giving 30 and 234 + 30 = 264.
    EXPECT_EQ(includedOf(d.BlindSpotTemplateOD),
              (std::vector<int>{108, 110, 121, 122, 123, 124, 186, 188, 199, 200, 201, 202}));
    EXPECT_EQ(includedOf(d.BlindSpotTemplateOS),
              (std::vector<int>{30, 32, 43, 44, 45, 46, 264, 266, 277, 278, 279, 280}));
    EXPECT_EQ(includedOf(d.FluctuationTemplateOD), (std::vector<int>{1, 79, 157, 235}));
    // The blind-spot candidates of one eye are the mirror of the other's.
    for (int i : includedOf(d.BlindSpotTemplateOD)) EXPECT_TRUE(d.BlindSpotTemplateOS[mirrorIndex(i)].included);
}

TEST(ExamRecords, StartResetsTheExaminedEyeOnly) {
    lvtest::Rig rig;
    rig.setMethod({5, 6}, {7});
    // Both eyes get the same old results, so a difference after the start can only come from the
    // reset.
    for (auto& p : rig.data.StoredResultsFullOD) p = PointResult{1, 0, 0, 2, 0, 0, 0, 100};
    for (auto& p : rig.data.StoredResultsFullOS) p = PointResult{1, 0, 0, 2, 0, 0, 0, 100};
    rig.st.fluctuation[1] = 9;
    rig.st.fluctuation[5] = 7;
    rig.setBox(ModeBox::Beeps, true);  // beeps: the first phase waits for the delay
    rig.start();
    // All points of the eye are reset, not just 5 and 6 of its method.
    for (const auto& p : rig.data.StoredResultsFullOD) {
        EXPECT_EQ(p.examined, 1);
        EXPECT_EQ(p.presented, 1);
        EXPECT_EQ(p.resultClass, kClassAbsolute);
        EXPECT_EQ(p.reactionTime, 2000);
    }
    EXPECT_EQ(rig.data.StoredResultsFullOS[0].resultClass, 2);
    // Entry 5 is cleared with the examined eye, while entry 1 must keep its 9.
    EXPECT_EQ(rig.st.fluctuation[5], 0);
    EXPECT_EQ(rig.st.fluctuation[1], 9);
    EXPECT_EQ(rig.loadMethodCalls, 1);
    EXPECT_FALSE(rig.panelsEnabled);
    EXPECT_TRUE(rig.running);
}

TEST(ExamRecords, StartRefusals) {
    lvtest::Rig rig;
    rig.st.link.ledTestRunning = 1;
    rig.start();
    ASSERT_EQ(rig.install.messages.shown.size(), 1u);
    EXPECT_EQ(rig.install.messages.shown[0].text, QStringLiteral("Нельзя запускать измерение при работающей калибровке"));
    // Lifting the first refusal lets the second start get as far as the method check.
    rig.st.link.ledTestRunning = 0;
    rig.st.currentMethodId = -1;
    rig.start();
    // Messages accumulate, so the second refusal is entry 1.
    ASSERT_EQ(rig.install.messages.shown.size(), 2u);
    EXPECT_EQ(rig.install.messages.shown[1].text, QStringLiteral("Не определён тип исследования"));
    EXPECT_EQ(rig.st.link.examRunning, 0);
    EXPECT_TRUE(rig.panelsEnabled);
    EXPECT_TRUE(rig.sent.empty());
}
