// The main window's set-up and shut-down in virtual time against the simulated perimeter, in a
// working folder made from the shipped one.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>
#include <gtest/gtest.h>

#include "config/ConfigFiles.h"
#include "main/windows/FormMain.h"
#include "main/windows/SettingsWindows.h"
#include "platform/windows/RadioGroup.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "tests/support/MainWindowRig.h"
#include "tools/simulator/SimSerialLine.h"

namespace {

// Drives the main window from creation to shut-down on a virtual clock, with the simulated
// perimeter at the other end of the serial line. The fixture prepares the folder and the perimeter
// but leaves the window unmade, because a test changes configuration files before create() reads
// them. A test then advances the clock, works widgets or calls handlers directly, and checks the
// window's state, the messages kept in msgs, the bytes the port received or the files left behind.
// Where windows follow one another in a test, each is deactivated and destroyed before the next.
class MainWindow : public lvtest::MainWindowRig {
public:
    void SetUp() override {
        // A fatal failure inside enterFolder leaves only that function; the macro makes SetUp
        // return as well, so no perimeter is connected to a folder that was not prepared.
        ASSERT_NO_FATAL_FAILURE(enterFolder({}));
        connectPerimeter();
    }
    // Returns a copy taken now: after advancing the clock, call it again to see the later
    // commands.
    std::vector<lv::sim::CommandRecord> commands() const { return sim->device().commands(); }
    // Reads the stored settings first and changes one field, so the write carries the other values
    // through instead of those of a new ExamState. It takes effect only for a window created
    // afterwards.
    void setSchedule(uint8_t schedule) {
        lv::ExamState s;
        ASSERT_TRUE(lv::cfg::readTestLorvane(s).valuesLoaded());
        s.ledTestSchedule = schedule;
        ASSERT_TRUE(lv::cfg::writeTestLorvane(s).ok);
    }
};

// The two commands are expected 2000 - 3 * 2.292 = 1993.1 ms apart, within 1 ms: the greeting
// counts from its fourth byte, so its three extra bytes shorten the gap.
TEST_F(MainWindow, GreetsThePerimeterAndOpensTheButtonsOnlyAfterItsAnswer) {
    for (uint8_t schedule : {3, 0}) {  // without and with the LED test at start-up
        SCOPED_TRACE(int(schedule));
        setSchedule(schedule);
        // Connected anew on each pass, since cmds[0] and cmds[1] are read as this window's first
        // commands and must not belong to the window before.
        connectPerimeter();
        create();
        EXPECT_FALSE(w->SpeedButton11->isEnabled()) << "no answer yet";
        EXPECT_FALSE(w->SpeedButton1->isEnabled());
        time.vc.advance(10);  // the last poll reaches the perimeter
        const auto cmds = commands();
        ASSERT_GE(cmds.size(), 2u);
        EXPECT_EQ(cmds[0].kind, lv::sim::Command::Greeting);
        EXPECT_EQ(cmds[1].kind, lv::sim::Command::Poll);
        // Each is recorded when its last byte has arrived: 'k' is the fourth of four, 'A' the only one.
        EXPECT_NEAR(double(cmds[1].atUs - cmds[0].atUs) / 1000.0, 2000.0 - 3 * 2.292, 1.0);
        EXPECT_EQ(w->State.deviceType, lv::kDeviceFull);
        EXPECT_EQ(w->State.brightness, 25);
        time.vc.advance(2500);
        EXPECT_TRUE(w->SpeedButton11->isEnabled()) << "start enabled after the answer";
        EXPECT_TRUE(w->SpeedButton1->isEnabled());
        EXPECT_EQ(w->State.link.ledTestRunning, schedule == 0 ? 1 : 0);
        // The link goes down while the window still exists; only then is the window destroyed,
        // ahead of the next pass.
        w->FormDeactivate();
        w.reset();
    }
}

// The exit click writes the file and sends the last byte; FormDestroy, called separately, is what
// ends the process.
TEST_F(MainWindow, ExitWritesTheOptionsSendsZeroLastAndEndsWithCodeOne) {
    create();
    time.vc.advance(1500);
    w->CheckBox15->setChecked(false);
    w->CheckBox14->setChecked(true);
    w->SpeedButtonExitClick();
    QFile f("Lorvane.cfg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // The size is asserted before the bytes are read by position. The casts to uint8_t keep a byte
    // above 127 from comparing as a negative number where char is signed.
    ASSERT_EQ(b.size(), 13);
    EXPECT_EQ(uint8_t(b[3]), 1) << "fluctuation mode";
    EXPECT_EQ(uint8_t(b[4]), 0) << "check mode";
    EXPECT_EQ(uint8_t(b[7]), 25) << "brightness";
    EXPECT_EQ(uint8_t(b[8]), 1) << "device type";
    const auto written = sim->port().written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '0');
    // Under test the end of the process arrives as a ProcessExit exception, so FAIL is reached
    // only if FormDestroy returns.
    try {
        w->FormDestroy();
        FAIL() << "the destruction ends the process";
    } catch (const plat::ProcessExit& e) {
        EXPECT_EQ(e.code, 1);
    }
}

TEST_F(MainWindow, WithoutAPortNumberTheConfigurationIsStillReadAndKept) {
    QFile::remove("NumberComPort.cfg");
    QFile cfg("Lorvane.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    const QByteArray before = cfg.readAll();
    // The same QFile is opened again after the shut-down, and an open QFile refuses a second open.
    cfg.close();
    create();
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Не определён порт")));
    EXPECT_TRUE(w->OptionsLoaded);
    w->FormDeactivate();
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    const QByteArray after = cfg.readAll();
    // Compares bytes 0 to 6 only: byte 7 is the brightness and byte 8 the device type, which this
    // test leaves open.
    EXPECT_EQ(after.mid(0, 7), before.mid(0, 7)) << "the stored modes are written back, not zeros";
}

TEST_F(MainWindow, TheStoredEyeOrderIsKept) {
    for (uint8_t order : {0, 1}) {
        QFile f("DefineEye.cfg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(1, char(order)));
        // Closing flushes the single byte to disk before create() reads the file.
        f.close();
        create();
        EXPECT_EQ(w->State.eyeOrder, order);
        EXPECT_EQ(w->State.currentEye, order == 0 ? lv::kEyeOD : lv::kEyeOS) << "0 is OD first";
        w->FormDeactivate();
        w.reset();
    }
}

TEST_F(MainWindow, LooksAsDesigned) {
    create();
    time.vc.advance(2500);
    const QString out = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/renders";
    QDir().mkpath(out);
    EXPECT_TRUE(w->grab().save(out + "/main_window.png"));
    // The sum is cut to a whole number at the end: 660.48 + 194 + 82 = 936.48 gives 936.
    EXPECT_EQ(w->width(), int(688 * 0.96 + 194 + 82));
    lv::TFormAdmin admin;
    EXPECT_TRUE(admin.grab().save(out + "/admin_window.png"));
    // The lower edge of each button, in the window's own coordinates, may not pass the window's
    // height; a button beyond it would be cut off.
    for (auto* b : {admin.SpeedButton4, admin.SpeedButton9, admin.SpeedButton10, admin.SpeedButton3,
                    admin.SpeedButton6, admin.SpeedButton5, admin.SpeedButton7})
        EXPECT_LE(b->mapTo(&admin, QPoint(0, b->height())).y(), admin.height()) << b->text().toStdString();
}

TEST_F(MainWindow, TheIdleExitShutsDownTenMinutesAfterAnExamination) {
    create();
    time.vc.advance(1500);
    // With the old file gone, its return marks the moment of the shut-down: absent at 599,999 ms,
    // present one millisecond later.
    QFile::remove("Lorvane.cfg");
    w->Timers.TimerBreak.setEnabled(true);  // as the end of an examination leaves it
    time.vc.advance(600000 - 1);
    EXPECT_FALSE(QFile::exists("Lorvane.cfg"));
    time.vc.advance(1);
    EXPECT_TRUE(QFile::exists("Lorvane.cfg"));
    EXPECT_EQ(sim->port().written().back(), '0');
    EXPECT_FALSE(w->Link.Port());
}

TEST_F(MainWindow, AnUnwritableOptionsFileIsReportedAndTheLinkStillGoesDown) {
    create();
    time.vc.advance(1500);
    QFile::remove("Lorvane.cfg");
    ASSERT_TRUE(QDir().mkdir("Lorvane.cfg"));  // in the way of the file
    // The failed write is returned as false, yet the rest of the shut-down must still run: '0'
    // sent, the port released and both timers stopped.
    EXPECT_FALSE(w->FormDeactivate());
    ASSERT_FALSE(msgs.texts().isEmpty());
    EXPECT_TRUE(msgs.texts().back().contains("Lorvane.cfg"));
    EXPECT_EQ(sim->port().written().back(), '0');
    EXPECT_FALSE(w->Link.Port());
    EXPECT_FALSE(w->Timers.AnswerLorvane.enabled() || w->Timers.TimerWorkLamp.enabled());
}

TEST_F(MainWindow, EveryStimulusItemLastsTheTimeItShows) {
    create();
    struct Case {
        int userMs;  // 0: no user item
        int item, durationMs, windowMs;
    };
    // Without a user time, item 3 lasts 800 ms and item 4 3500 ms. With 350 ms the long item moves
    // to 3 and the user's own takes 4. The response window is 2400 ms except for the long item,
    // where it equals the duration. The rows without a user time come first because
    // ShowUserStimulusItem changes the list and nothing here changes it back.
    const Case cases[] = {
        {0, 0, 100, 2400},   {0, 3, 800, 2400},   {0, 4, 3500, 3500},
        {350, 3, 3500, 3500}, {350, 4, 350, 2400}, {350, 2, 500, 2400},
    };
    for (const auto& c : cases) {
        w->State.userTimeMs = c.userMs;
        w->State.userTimeActive = c.userMs > 200;
        if (c.userMs) w->ShowUserStimulusItem(c.userMs);
        w->RadioGroupStimuls->setItemIndex(c.item);
        EXPECT_EQ(w->StimulusDurationMs(), c.durationMs) << c.userMs << "/" << c.item;
        EXPECT_EQ(w->ResponseWindowMs(), c.windowMs) << c.userMs << "/" << c.item;
    }
    EXPECT_EQ(w->RadioGroupStimuls->items().last(), QStringLiteral("0.350"));
    // The user time takes the interface's decimal separator, as the other figures with decimals.
    const QLocale before;
    // The default locale belongs to the whole process, so the text is taken first, the old locale
    // put back, and only then the text checked: 1250 ms reads 1,250.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    w->ShowUserStimulusItem(1250);
    const QString russian = w->RadioGroupStimuls->items().last();
    QLocale::setDefault(before);
    EXPECT_EQ(russian, QStringLiteral("1,250"));
}

// A menu file cut short is a failed read at start-up: its backup is put back, the operator is told
// and the program restarts to read it.
TEST_F(MainWindow, ACutMenuFileIsRestoredWithTheMessageAndARestart) {
    QFile backup("MenuMeasurment.cpy");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray shipped = backup.readAll();
    QFile menu("MenuMeasurment.cfg");
    ASSERT_TRUE(menu.open(QIODevice::WriteOnly | QIODevice::Truncate));
    menu.write(shipped.left(300));
    menu.close();
    bool restarted = false;
    // create() leaves by exception when the program is to restart; had it returned normally,
    // restarted would stay false and fail the check below.
    try {
        create();
    } catch (const plat::ProcessExit& e) {
        restarted = e.restart;
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Система меню восстановлена после сбоя"))) << msgs.texts().join('|').toStdString();
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    // The whole file is compared with the backup, so a file that is readable but still short would
    // not pass.
    EXPECT_EQ(menu.readAll(), shipped);
}

// A stored stimulus time that the stimulus time window cannot set is not taken: the items stay as
// designed and each lasts the time it shows.
TEST_F(MainWindow, AStimulusTimeTheWindowCannotSetLeavesTheItemsAsDesigned) {
    QFile f("TimeSizeStimuls.cfg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes of each number run from the lowest up: 80 c6 8e 2a is 0x2A8EC680.
    f.write(QByteArray::fromHex("02000000" "80c68e2a"));  // 714,000,000 ms
    f.close();
    create();
    EXPECT_EQ(w->RadioGroupStimuls->items(), (QStringList{" 0.1", " 0.2 ", " 0.5", " 0.8", " 10"}));
    EXPECT_EQ(w->RadioGroupStimuls->itemIndex(), 2);
    EXPECT_EQ(w->StimulusDurationMs(), 500);
    w->show();
    // Item 4 tells whether the stored time was refused: as designed it is the long item of 3500
    // ms, while an accepted user time would have taken its place.
    QTest::mouseClick(w->RadioGroupStimuls->button(4), Qt::LeftButton);
    EXPECT_EQ(w->RadioGroupStimuls->itemIndex(), 4);
    EXPECT_EQ(w->StimulusDurationMs(), 3500);
}

TEST_F(MainWindow, BothPrintButtonsAskForThePrinter) {
    create();
    for (QToolButton* b : {w->SpeedButton3, w->SpeedButtonPrinting}) {
        // Cleared for each button, so the count of one belongs to this click alone.
        msgs.modalTitles.clear();
        b->click();  // the dialog is declined: nothing is printed
        EXPECT_EQ(msgs.modalTitles.size(), 1u) << b->objectName().toStdString();
    }
}

TEST_F(MainWindow, CtrlYTogglesTheDiagnosticStrip) {
    create();
    const int h = w->height();
    w->FormKeyDown(Qt::Key_Y, Qt::NoModifier);
    EXPECT_EQ(w->height(), h);
    w->FormKeyDown(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w->height(), h + 24);
    EXPECT_EQ(w->Button3->width(), w->width());
    // Shift held along with Ctrl does not stop the toggle, while Y without Ctrl does nothing. The
    // strip adds 24 to the height and gives it back when hidden.
    w->FormKeyDown(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->height(), h);
}

// The mouse resting on a tool-bar button shows what the button does.
TEST_F(MainWindow, TheToolBarButtonsHint) {
    create();
    w->show();
    const std::pair<QToolButton*, const char*> hints[] = {
        {w->SpeedButton2, "Очистить информацию о пациенте и исследовании"},
        {w->SpeedButton9, "Сохранить данные в архиве"},
        {w->SpeedButton3, "Печать отчета"},
        {w->SpeedButton10, "Открыть архив"},
        {w->SpeedButton5, "Администрирование"},
        {w->SpeedButton17, "Завершение работы"}};
    for (const auto& [b, hint] : hints) {
        SCOPED_TRACE(b->text().toStdString());
        const QPoint at = b->rect().center();
        QTest::mouseMove(b, at);
        // The tool tip event is sent straight to the button, so the test need not wait for the
        // delay Qt keeps before showing a tip.
        QHelpEvent hover(QEvent::ToolTip, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &hover);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text().toStdString(), hint);
        QToolTip::hideText();
    }
}

}  // namespace
