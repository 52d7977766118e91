// A new installation as it ships: the working folder and the archive of the build, nothing set up
// by hand. The nine method buttons are there, and the first one with the start button examines.
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

#include "chart/windows/ChartView.h"
#include "main/windows/FormMain.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "tests/support/MainWindowRig.h"
#include "tools/simulator/SimSerialLine.h"

namespace {

class FirstRun : public lvtest::MainWindowRig {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterFolder({.archive = lvtest::MainWindowOptions::ShippedArchive}));
        connectPerimeter();
        create();
        w->show();
    }
};

TEST_F(FirstRun, NineMethodButtonsAndTheFirstOneExamines) {
    const QStringList names = {"Центральное поле зрения", "Периферическое поле зрения", "Тотальная ", "Макула", "Глаукома",
                               "Меридианы", "Гемианопсия", "Специальный скрининг", "Глаукотест"};
    for (int i = 0; i < lv::kMenuSlots; ++i) {
        EXPECT_TRUE(w->btnSpeedButton[size_t(i)]->isVisible()) << i;
        EXPECT_EQ(w->btnSpeedButton[size_t(i)]->text(), names[i]);
    }
    EXPECT_EQ(w->State.currentMethodId, 1) << "the central field is the default method";
    // The perimeter answers, and the LED test of the day's first start runs to its end.
    ASSERT_TRUE(time.vc.advanceUntil(
        [&] { return w->SpeedButton11->isEnabled() && w->State.link.ledTestRunning == 0; }, 5 * 60 * 1000));

    QTest::mouseClick(w->btnSpeedButton[0], Qt::LeftButton);
    EXPECT_EQ(w->State.currentMethodId, 1);
    int chosen = 0;
    for (const auto& p : w->R.Data.MethodMaskOD) chosen += p.included;
    EXPECT_EQ(chosen, 152) << "the central 30 degrees of the full device";

    const size_t before = sim->device().commands().size();
    QTest::mouseClick(w->SpeedButton11, Qt::LeftButton);
    EXPECT_EQ(msgs.texts().join("|").toStdString(), "");
    std::set<int> lit;
    ASSERT_TRUE(time.vc.advanceUntil(
        [&] {
            const auto cmds = sim->device().commands();
            for (size_t i = before; i < cmds.size(); ++i)
                if (cmds[i].kind == lv::sim::Command::Stimulus) lit.insert(cmds[i].index);
            return lit.size() >= 10;
        },
        5 * 60 * 1000))
        << "stimuli reach the perimeter";
    const auto& mask = w->State.currentEye == lv::kEyeOD ? w->R.Data.MethodMaskOD : w->R.Data.MethodMaskOS;
    for (int i : lit) EXPECT_EQ(mask[size_t(i)].included, 1) << i;
    EXPECT_FALSE(w->PanelPerson->isEnabled()) << "the examination runs";
}

// The first day on either eye with "Фиксация глаза": the simulated patient answers as the eye
// examined, so the blind-spot search finds that eye's blind spot without asking to search again.
TEST_F(FirstRun, TheBlindSpotSearchFindsItOnEitherEye) {
    ASSERT_TRUE(time.vc.advanceUntil(
        [&] { return w->SpeedButton11->isEnabled() && w->State.link.ledTestRunning == 0; }, 5 * 60 * 1000));
    for (QCheckBox* b : {w->CheckBox12, w->CheckBox13, w->CheckBox14, w->CheckBox15})
        if (b->isChecked() != (b == w->CheckBox13)) QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(w->CheckBox13->isChecked());
    msgs.answers = {plat::Answer::No, plat::Answer::No};  // should it ask: go on without a blind spot
    const struct {
        QPushButton* eye;
        uint8_t code;
        int blindSpot;  // the first candidate the patient misses
    } eyes[] = {{w->Eyes->button1(), lv::kEyeOS, 277}, {w->Eyes->button2(), lv::kEyeOD, 199}};
    for (const auto& e : eyes) {
        SCOPED_TRACE(e.eye->text().toStdString());
        QTest::mouseClick(e.eye, Qt::LeftButton);
        ASSERT_EQ(w->State.currentEye, e.code);
        QTest::mouseClick(w->btnSpeedButton[0], Qt::LeftButton);
        QTest::mouseClick(w->SpeedButton11, Qt::LeftButton);
        ASSERT_TRUE(time.vc.advanceUntil([&] { return w->State.phase >= lv::kPhaseMain || !msgs.shown.empty(); },
                                         5 * 60 * 1000));
        EXPECT_EQ(msgs.texts().join("|").toStdString(), "");
        EXPECT_EQ(e.code == lv::kEyeOD ? w->State.blindSpotOD : w->State.blindSpotOS, e.blindSpot);
        QTest::mouseClick(w->SpeedButton13, Qt::LeftButton);  // stop
        ASSERT_TRUE(time.vc.advanceUntil([&] { return w->SpeedButton11->isVisible() && w->SpeedButton11->isEnabled(); }, 10000));
        msgs.shown.clear();
    }
}

}  // namespace
