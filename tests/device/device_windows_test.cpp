// The device test window and the fixation-mark window: the bytes they send and TestLorvane.cfg.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "device/windows/FormSizePoint.h"
#include "device/windows/FormTestLorvane.h"
#include "config/ConfigFiles.h"
#include "platform/windows/RadioGroup.h"

namespace {

// Collects what the window sends as a string of raw bytes. The string is declared before the
// window because the window's send callback appends to it.
struct TestWindow : ::testing::Test {
    QTemporaryDir dir;
    lv::ExamState s;
    std::string sent;
    lv::TFormTestLorvane w{s, [this](uint8_t b) { sent.push_back(char(b)); }};
    void SetUp() override { w.SetFolder(dir.path()); }
    QByteArray file() {
        QFile f(QDir(dir.path()).filePath("TestLorvane.cfg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(TestWindow, OpeningSendsOnlyWhatChanges) {
    // Both the stored levels and the bars start from known values. A value equal to the bar's
    // position sends nothing; 4500 is hex 1194, sent high byte first. The light level 120 ends as
    // 40, in the bytes as well as in the state.
    struct { int light, central; std::string expected; } cases[] = {
        {40, 5000, ""},
        {40, 4500, std::string("B\x00\x11\x94", 4)},
        {120, 5000, std::string("L\x00\x28L\x00\x28", 6)},
    };
    for (auto& c : cases) {
        sent.clear();
        // Signals are blocked so that placing the bars sends nothing itself; what is sent
        // afterwards comes from FormActivate.
        for (QSlider* bar : {w.TrackBar1, w.TrackBar2}) bar->blockSignals(true);
        w.TrackBar1->setValue(40);
        w.TrackBar2->setValue(5000);
        for (QSlider* bar : {w.TrackBar1, w.TrackBar2}) bar->blockSignals(false);
        s.lightLevel = c.light;
        s.centralPointValue = c.central;
        w.FormActivate();
        EXPECT_EQ(sent, c.expected) << c.light << "/" << c.central;
        EXPECT_EQ(s.lightLevel, 40);
    }
}

TEST_F(TestWindow, FixationTypeChoiceSendsTheStoredValue) {
    s.smallCrossValue = 7000;
    w.TrackBar2->setValue(5000);
    sent.clear();
    w.RadioGroup2->setItemIndex(1);
    // 7000 is hex 1B58. It goes out once for the choice itself and once because the bar moves from
    // 5000 to the stored value.
    EXPECT_EQ(sent, std::string("B\x01\x1B\x58" "B\x01\x1B\x58")) << "the bar moves: twice";
    sent.clear();
    w.RadioGroup2->setItemIndex(0);
    w.RadioGroup2->setItemIndex(1);
    sent.clear();
    w.RadioGroup2Click();  // the bar already stands at 7000
    EXPECT_EQ(sent, std::string("B\x01\x1B\x58"));
}

TEST_F(TestWindow, SavingWritesExactly17Bytes) {
    s.lightLevel = 40;
    s.centralPointValue = 0x2304;
    s.smallCrossValue = 7000;
    s.largeCrossValue = 10000;
    w.RadioGroup1->setItemIndex(2);
    w.SpeedButton1Click();
    const QByteArray b = file();
    ASSERT_EQ(b.size(), 17);
    // One byte for the schedule, then four 32-bit numbers with the low byte first: light, central
    // point, small cross and large cross. So 7000 is stored as 58 1B 00 00, the reverse of the
    // order used on the line.
    EXPECT_EQ(b, QByteArray("\x02\x28\x00\x00\x00\x04\x23\x00\x00\x58\x1B\x00\x00\x10\x27\x00\x00", 17));
    lv::ExamState back;
    ASSERT_EQ(lv::cfg::readTestLorvane(back, dir.path()).status, lv::cfg::ReadStatus::Read);
    EXPECT_EQ(back.ledTestSchedule, 2);
    EXPECT_EQ(back.centralPointValue, 0x2304);
}

// A TestLorvane.cfg of stray values is put back from its backup at start-up, so the window, when
// it opens, sends the perimeter the backup's fixation-mark value, not a stray one.
TEST_F(TestWindow, AFileOfStrayValuesIsTakenFromItsBackup) {
    auto put = [&](const char* name, const QByteArray& b) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    };
    const QByteArray backup = QByteArray::fromHex("01" "28000000" "94110000" "70170000" "58020000");
    put("TestLorvane.cpy", backup);
    // Differs from the backup in the second number alone, which reads as 714000000 instead of
    // 4500. That one value is enough to have the whole file restored.
    put("TestLorvane.cfg", QByteArray::fromHex("01" "28000000" "80c68e2a" "70170000" "58020000"));
    ASSERT_EQ(lv::cfg::readTestLorvane(s, dir.path()).status, lv::cfg::ReadStatus::Restored);
    EXPECT_EQ(file(), backup);
    sent.clear();
    w.show();
    EXPECT_EQ(sent, std::string("B\x00\x11\x94", 4)) << "4500";
    EXPECT_EQ(w.TrackBar2->value(), 4500);
    w.hide();
}

// A click on a mark sends it immediately, while the state changes on confirmation. Closing without
// confirming keeps the stored mark but leaves the new choice selected.
TEST(SizePoint, ClickSendsAtOnceConfirmStores) {
    lv::ExamState s;
    std::vector<int> marks;
    lv::TFormSizePoint w(s, [&](int t) { marks.push_back(t); });
    w.RadioGroup1->button(2)->click();
    EXPECT_EQ(marks, std::vector<int>{2});
    EXPECT_EQ(s.fixationMark, 0) << "not before the confirmation";
    w.SpeedButton1->click();
    EXPECT_EQ(s.fixationMark, 2);
    w.RadioGroup1->button(1)->click();  // chosen, then closed by the frame
    w.reject();
    EXPECT_EQ(s.fixationMark, 2);
    EXPECT_EQ(w.RadioGroup1->itemIndex(), 1) << "the next showing presents the last choice";
}

// Beside the administration window, level with the top its button has inside its panel.
TEST_F(TestWindow, OpensBesideTheAdministrationWindowLevelWithItsButton) {
    QWidget admin;
    admin.setGeometry(100, 50, 246, 167);
    auto* panel = new QWidget(&admin);
    panel->setGeometry(8, 8, 226, 153);
    auto* button = new QPushButton(panel);
    button->setGeometry(8, 64, 209, 22);
    w.SetAnchor(&admin, button);
    w.FormActivate();
    EXPECT_EQ(w.x(), admin.x() + admin.frameGeometry().width());
    // The offset is the button's position inside its panel, 64, and not its position in the
    // window, which would be 72 with the panel's own 8.
    EXPECT_EQ(w.y(), admin.y() + 64);
}

TEST(SizePoint, OpensCentredOnTheMainWindow) {
    lv::ExamState s;
    // The callback may be empty here because no mark is clicked.
    lv::TFormSizePoint w(s, nullptr);
    QWidget main;
    main.setGeometry(200, 100, 800, 600);
    w.SetCentreOn(&main);
    w.show();
    // Both frames are taken while the window is shown, and the position is checked against them
    // with halves rounded as integers.
    const QRect m = main.frameGeometry(), f = w.frameGeometry();
    w.hide();
    EXPECT_EQ(f.x(), m.x() + (m.width() - f.width()) / 2);
    EXPECT_EQ(f.y(), m.y() + (m.height() - f.height()) / 2);
}

}  // namespace
