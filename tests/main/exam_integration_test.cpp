// A whole examination through the real main window, device link and chart, in virtual time,
// against the simulated perimeter, with a fixture method in a private archive.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "chart/ScreenChart.h"
#include "device/Protocol.h"
#include "archive/ArchiveSave.h"
#include "archive/ArchiveSchema.h"
#include "main/windows/FormMain.h"
#include "main/windows/MethodButtons.h"
#include "platform/Db.h"
#include "tests/support/PointText.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "tests/support/MainWindowRig.h"
#include "tools/simulator/SimSerialLine.h"

namespace {

using lvtest::pointText;

class Examination : public lvtest::MainWindowRig {
public:
    // Right-eye method: away from the blind spot, one of them with an absolute defect.
    const std::set<int> methodOD = {2, 4, 19, 80, 82, 97, 158, 175, 236, 253};
    const int defect = 97;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterFolder({.archive = lvtest::MainWindowOptions::EmptyArchive, .ledTestAtStart = false}));
        {
            plat::Db db(source);
            ASSERT_TRUE(db.open());
            plat::DbQuery q(db);
            ASSERT_TRUE(q.exec("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)", {1, pointText(methodOD)}));
            ASSERT_TRUE(q.exec("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)", {2, pointText({1, 79})}));
        }
        lv::sim::PatientConfig pc;
        pc.seed = 11;
        connectPerimeter(pc);
        sim->patient().setThreshold(defect, -100);  // never seen

        create();
        time.vc.advance(2500);
        ASSERT_TRUE(w->SpeedButton11->isEnabled());
        // Slot 0 holds the fixture method.
        auto& m = w->R.Slots;
        m.name[0] = QStringLiteral("Проба");
        m.inUse[0] = 1;
        m.methodId[0] = 7;
        m.refsOD[0][0] = 1;
        m.refsOS[0][0] = 2;
        w->Methods->RefreshMeasurementButtons();
    }
    plat::Color pixelAt(int index) {
        const auto& p = w->Chart->screenPointPositions()[size_t(index)];
        return w->Chart->image().pixel(p.x, p.y) & 0xFFFFFF;
    }
};

TEST_F(Examination, OneEyeFromTheMethodButtonToTheEndSignal) {
    w->State.currentEye = lv::kEyeOD;
    for (QCheckBox* b : {w->CheckBox12, w->CheckBox13, w->CheckBox14, w->CheckBox15}) b->setChecked(false);
    w->btnSpeedButton[0]->click();
    EXPECT_EQ(w->State.currentMethodId, 7);
    for (int i = 0; i < lv::kPoints; ++i)
        ASSERT_EQ(w->R.Data.MethodMaskOD[size_t(i)].included, methodOD.count(i) ? 1 : 0) << i;

    w->SpeedButton11->click();
    EXPECT_EQ(msgs.texts(), QStringList{});
    EXPECT_FALSE(w->PanelPerson->isEnabled());
    EXPECT_FALSE(w->SpeedButton19->isEnabled()) << "no save while the examination runs";
    // A graded point's marker changes colour as soon as it is graded.
    bool sawMarker = time.vc.advanceUntil(
        [&] {
            for (int i : methodOD)
                if (i != defect && pixelAt(i) == plat::kLime) return true;
            return false;
        },
        60000);
    EXPECT_TRUE(sawMarker);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return w->State.odComplete == 1 && w->SpeedButton11->isEnabled(); },
                                     10 * 60 * 1000))
        << "the examination ends";
    EXPECT_LT(time.vc.nowMs(), 4 * 60 * 1000) << "ten points take minutes, not more";

    // The end signal, the stored grades and the chart.
    ASSERT_FALSE(sound.events.empty());
    EXPECT_EQ(sound.events.front().file, "Starting.wav");
    EXPECT_EQ(sound.events.back().file, "Finished.wav");
    const auto& stored = w->R.Data.StoredResultsFullOD;
    for (int i = 0; i < lv::kPoints; ++i) {
        const bool inMethod = methodOD.count(i) > 0;
        EXPECT_EQ(stored[size_t(i)].examined, inMethod ? 1 : 0) << i;
        if (!inMethod) continue;
        EXPECT_EQ(stored[size_t(i)].resultClass, i == defect ? lv::kClassAbsolute : lv::kClassNormal) << i;
        if (i != defect) {
            EXPECT_LT(stored[size_t(i)].reactionTime, 2000) << i;
        }
    }
    EXPECT_EQ(pixelAt(2), plat::kLime);
    EXPECT_EQ(pixelAt(defect), plat::kBlack);
    EXPECT_TRUE(w->PanelPerson->isEnabled());
    EXPECT_TRUE(w->SpeedButton19->isEnabled());

    // Every stimulus went to a point of the method, at a level the perimeter takes.
    int stimuli = 0;
    for (const auto& c : sim->device().commands())
        if (c.kind == lv::sim::Command::Stimulus) {
            ++stimuli;
            EXPECT_TRUE(methodOD.count(c.index)) << c.index;
            EXPECT_LE(c.args.at(1), 40);
        }
    EXPECT_GE(stimuli, int(methodOD.size()));
    // Reaction times against the simulator's truth, for the stimulus that gave each point its grade:
    // within one poll cycle of the line.
    std::map<int, lv::sim::StimulusRecord> last;
    for (const auto& h : sim->patient().history()) last[h.index] = h;
    std::vector<double> errors;
    for (const auto& [index, h] : last)
        if (h.pressed) errors.push_back(std::abs(stored[size_t(index)].reactionTime - h.reactionUs / 1000.0));
    ASSERT_GE(errors.size(), methodOD.size() - 1);
    std::sort(errors.begin(), errors.end());
    EXPECT_LE(errors[size_t(double(errors.size()) * 0.95)], 7.0);
    std::fprintf(stderr, "reaction time error over %zu points: median %.2f ms, max %.2f ms\n", errors.size(),
                 errors[errors.size() / 2], errors.back());
    const QString out = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/renders";
    QDir().mkpath(out);
    w->grab().save(out + "/main_window_after_exam.png");
}

// Every phase, a larger method and a patient who loses fixation now and then: the invariants hold
// and the line does not fall behind.
TEST_F(Examination, AllPhasesOnALargerMethodWithFixationLosses) {
    std::set<int> big;
    for (int q = 0; q < 4; ++q)
        for (int slot = 0; slot < 30; ++slot) big.insert(q * 78 + slot);
    {
        plat::Db db(source);
        ASSERT_TRUE(db.open());
        plat::DbQuery q(db);
        ASSERT_TRUE(q.exec("update MeasurmentPoints set POINTS=? where COUNTPOINT=1", {pointText(big)}));
    }
    lv::sim::PatientConfig pc;
    pc.seed = 23;
    pc.fixationLossRate = 0.3;
    pc.falsePositiveRate = 0.02;
    pc.falseNegativeRate = 0.02;
    // The port lets go of the old perimeter's line before that perimeter goes.
    auto next = std::make_unique<lv::sim::SimPerimeter>(time.vc, pc);
    plat::setSerialLineFactory(next->lineFactory());
    w->Link.ReopenPort(1);
    sim = std::move(next);
    msgs.shown.clear();
    time.vc.advance(100);

    w->State.currentEye = lv::kEyeOD;
    for (QCheckBox* b : {w->CheckBox12, w->CheckBox13, w->CheckBox14, w->CheckBox15}) b->setChecked(true);
    msgs.answers = {plat::Answer::No};  // should the blind spot not be found: go on without it
    w->btnSpeedButton[0]->click();
    w->SpeedButton11->click();
    size_t mostWaiting = 0;
    int hook = time.vc.addWorldHook([&](int64_t) { mostWaiting = std::max(mostWaiting, sim->device().bytesInFlight(time.vc.nowUs())); });
    ASSERT_TRUE(time.vc.advanceUntil([&] { return w->State.odComplete == 1 && w->SpeedButton11->isEnabled(); },
                                     60 * 60 * 1000));
    time.vc.removeWorldHook(hook);
    std::fprintf(stderr, "%zu points, all phases: %.1f virtual minutes\n", big.size(), time.vc.nowMs() / 60000.0);
    EXPECT_LE(mostWaiting, 4u) << "no more than one command ('D' position level 'A') on its way: polls do not pile up";
    const auto& stored = w->R.Data.StoredResultsFullOD;
    for (int i = 0; i < lv::kPoints; ++i) {
        const auto& r = stored[size_t(i)];
        EXPECT_LE(r.resultClass, lv::kClassAbsolute) << i;
        if (r.examined) {
            EXPECT_TRUE(big.count(i) || i == w->State.blindSpotOD) << i;
        }
    }
    EXPECT_LE(w->State.fixLossesOD, w->State.fixChecksOD);
    EXPECT_GT(w->State.fixChecksOD, 0) << "catch trials at the blind spot";
}

}  // namespace
