// The workstation as the operator uses it: only mouse clicks and key presses on the real windows,
// in virtual time against the simulated perimeter, with a private archive. Each step checks what
// the operator sees or what the perimeter receives.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>

#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSave.h"
#include "archive/windows/ArchiveWindows.h"
#include "chart/ScreenChart.h"
#include "chart/windows/ChartView.h"
#include "device/Protocol.h"
#include "main/Startup.h"
#include "config/ConfigFiles.h"
#include "main/windows/FormMain.h"
#include "main/windows/SettingsWindows.h"
#include "methods/windows/MethodWindows.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "tests/support/PointText.h"
#include "tests/support/MainWindowRig.h"
#include "tools/simulator/SimSerialLine.h"

namespace {

using lv::sim::Command;
using lvtest::pointText;

// Method "Проба" (id 7) sits on the first quick button; "Центр 30" (id 8) is in the catalogue only.
const std::set<int> kProbaOD = {2, 4, 19, 80, 82, 97, 158, 175, 236, 253};
const std::set<int> kCentreOD = {3, 5, 20, 81};

class OperatorRoad : public lvtest::MainWindowRig {
public:
    // What the operator does in a window shown modally; without a script it is closed at once.
    std::map<QDialog*, std::function<void(QDialog&)>> inWindow;

    virtual void configure(lv::sim::PatientConfig&) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterFolder({.archive = lvtest::MainWindowOptions::EmptyArchive, .ledTestAtStart = false}));
        {
            plat::Db db(source);
            ASSERT_TRUE(db.open());
            plat::DbQuery q(db);
            for (const auto& [ref, points] : std::vector<std::pair<int, std::set<int>>>{
                     {1, kProbaOD}, {2, {1, 79}}, {3, kCentreOD}, {4, {1}}})
                ASSERT_TRUE(q.exec("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)", {ref, pointText(points)}));
            for (const auto& [id, name, od, os] : std::vector<std::tuple<int, QString, int, int>>{
                     {7, QStringLiteral("Проба"), 1, 2}, {8, QStringLiteral("Центр 30"), 3, 4}})
                ASSERT_TRUE(q.exec("insert into MeasurmentMenu (NAME_MENU, MEASUR_ID, Q_TY_SUB, CREATEDATE, M0_OD, M0_OS, "
                                   "TYPEMEASUR) values (?, ?, 0, '01.02.2026', ?, ?, ?)",
                                   {name, id, od, os, QStringLiteral("П")}))
                    << q.lastError().toStdString();
        }
        lv::MethodMenuSlots m;
        m.name[0] = QStringLiteral("Проба");
        m.inUse[0] = 1;
        m.methodId[0] = 7;
        m.refsOD[0][0] = 1;
        m.refsOS[0][0] = 2;
        ASSERT_TRUE(lv::cfg::writeMenuMeasurment(m).ok);

        lv::sim::PatientConfig pc;
        pc.seed = 11;
        configure(pc);
        connectPerimeter(pc);

        create();
        lv::FormAdmin = new lv::TFormAdmin(w.get());
        lv::FormColveMenu = new lv::TFormColveMenu();
        lv::FormColveMenu->DataSource = source;
        lv::FormArc = new lv::TFormArc();
        lv::FormArc->setDataSource(source);
        lv::FormPatientData = new lv::TFormPatientData();
        lv::FormPatientData->setDataSource(source);
        w->show();
        msgs.onModal = [this](QDialog& d) {
            d.show();
            if (auto it = inWindow.find(&d); it != inWindow.end()) it->second(d);
            if (d.isVisible()) d.reject();
            return d.result();
        };
        time.vc.advance(2500);
        ASSERT_TRUE(w->SpeedButton11->isVisible() && w->SpeedButton11->isEnabled()) << "the perimeter answered";
    }
    void TearDown() override {
        for (QDialog* d : std::initializer_list<QDialog*>{lv::FormColveMenu, lv::FormArc, lv::FormPatientData}) delete d;
        lv::FormColveMenu = nullptr;
        lv::FormArc = nullptr;
        lv::FormPatientData = nullptr;
        MainWindowRig::TearDown();
        lv::FormAdmin = nullptr;
    }

    // The operator clicks only what is on screen.
    void click(QWidget* b) {
        ASSERT_TRUE(b->isVisible()) << b->objectName().toStdString() << " is not on screen";
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Key presses carrying the typed text (Cyrillic has no key code of its own here).
    void type(QWidget* e, const QString& text) {
        for (QChar c : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void enterMalePatient(const QString& family, const QString& name, const QString& birthYear) {
        click(w->Family);
        type(w->Family, family);
        click(w->Name);
        type(w->Name, name);
        click(w->Birthday);
        type(w->Birthday, birthYear);
        click(w->CheckBox1);
    }
    void doubleClickRow(QAbstractItemView* t, int row) {
        const QRect r = t->visualRect(t->model()->index(row, 0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }
    void tick(QCheckBox* box, bool on) {
        if (box->isChecked() != on) click(box);
        ASSERT_EQ(box->isChecked(), on);
    }
    void onlyPhaseBoxes(bool initial, bool blindSpot, bool fluctuation, bool check) {
        tick(w->CheckBox12, initial);
        tick(w->CheckBox13, blindSpot);
        tick(w->CheckBox14, fluctuation);
        tick(w->CheckBox15, check);
    }
    int stimuli() const {
        int n = 0;
        for (const auto& c : sim->device().commands()) n += c.kind == Command::Stimulus;
        return n;
    }
    int64_t lastCommandUs(Command kind) const {
        int64_t at = -1;
        for (const auto& c : sim->device().commands())
            if (c.kind == kind) at = c.atUs;
        return at;
    }
    bool examEnded() const { return w->State.link.examRunning == 0 && w->SpeedButton11->isVisible() && w->SpeedButton11->isEnabled(); }
    qint64 rows(const char* table) {
        plat::Db db(source);
        if (!db.open()) return -1;
        plat::DbQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) as n from %1").arg(table), {}) || !q.next()) return -1;
        return q.integer("n");
    }
};

TEST_F(OperatorRoad, PatientExaminationWithPauseAndStopThenSaveAndTheArchive) {
    enterMalePatient(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("1950"));
    EXPECT_TRUE(w->CheckBox1->isChecked());
    onlyPhaseBoxes(false, false, false, false);

    // The quick button and the start.
    EXPECT_EQ(w->btnSpeedButton[0]->text(), QStringLiteral("Проба"));
    click(w->btnSpeedButton[0]);
    click(w->SpeedButton11);
    EXPECT_FALSE(w->SpeedButton11->isVisible());
    EXPECT_FALSE(w->PanelPerson->isEnabled());
    EXPECT_TRUE(w->SpeedButton12->isVisible() && w->SpeedButton12->isEnabled()) << "pause is there to be pressed";
    EXPECT_TRUE(w->SpeedButton13->isVisible() && w->SpeedButton13->isEnabled()) << "stop is there to be pressed";
    ASSERT_TRUE(time.vc.advanceUntil([&] { return stimuli() >= 3; }, 30000));

    // Pause: no stimulus while it lasts, stop hidden until the resume.
    click(w->SpeedButton12);
    const int atPause = stimuli();
    time.vc.advance(10000);
    EXPECT_EQ(stimuli(), atPause) << "no stimulus while paused";
    EXPECT_FALSE(w->SpeedButton13->isVisible());
    EXPECT_TRUE(w->SpeedButton12->isVisible() && w->SpeedButton12->isEnabled());
    click(w->SpeedButton12);
    EXPECT_TRUE(w->SpeedButton13->isVisible() && w->SpeedButton13->isEnabled());
    EXPECT_TRUE(time.vc.advanceUntil([&] { return stimuli() > atPause; }, 5000)) << "the examination goes on";

    // Stop: the lamp off at once, nothing shown after it, the start back.
    ASSERT_TRUE(time.vc.advanceUntil([&] { return sim->device().lampLit(); }, 5000));
    const int64_t stoppedUs = time.vc.nowUs();
    click(w->SpeedButton13);
    time.vc.advance(20);
    EXPECT_GE(lastCommandUs(Command::LampOff), stoppedUs) << "'Z' sent";
    EXPECT_FALSE(sim->device().lampLit());
    const int atStop = stimuli();
    time.vc.advance(10000);
    EXPECT_EQ(stimuli(), atStop) << "no stimulus after the stop";
    EXPECT_TRUE(w->SpeedButton11->isVisible() && w->SpeedButton11->isEnabled());
    EXPECT_FALSE(w->SpeedButton12->isVisible());
    EXPECT_FALSE(w->SpeedButton13->isVisible());
    EXPECT_TRUE(w->PanelPerson->isEnabled());

    // Again, to the end.
    click(w->SpeedButton11);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return examEnded(); }, 10 * 60 * 1000));
    EXPECT_EQ(w->State.odComplete + w->State.osComplete, 1);
    EXPECT_EQ(sound.events.back().file, "Finished.wav");

    // Save, then the archive shows the stored examination.
    click(w->SpeedButton19);
    time.vc.advance(100);
    EXPECT_EQ(rows("LorvaneRecord"), 1) << msgs.texts().join(" | ").toStdString();
    bool shown = false;
    inWindow[lv::FormArc] = [&](QDialog&) {
        ASSERT_EQ(lv::FormArc->DBGrid1->model()->rowCount(), 1);
        doubleClickRow(lv::FormArc->DBGrid1, 0);
        click(lv::FormArc->SpeedButton1);  // "Закрыть"
    };
    inWindow[lv::FormPatientData] = [&](QDialog&) {
        auto* p = lv::FormPatientData;
        EXPECT_EQ(p->Family->text(), QStringLiteral("Иванов"));
        ASSERT_EQ(p->DBGrid1->rowCount(), 1);
        doubleClickRow(p->DBGrid1, 0);
        QLabel* method = w->State.currentEye == lv::kEyeOD ? p->TypeMeasurmentRight : p->TypeMeasurmentLeft;
        EXPECT_TRUE(method->text().contains(QStringLiteral("Проба"))) << method->text().toStdString();
        shown = true;
        click(p->SpeedButtonClose);  // "ЗАКРЫТЬ"
        EXPECT_FALSE(p->isVisible());
    };
    click(w->SpeedButton20);
    EXPECT_TRUE(shown) << "the stored examination was opened";
    EXPECT_FALSE(lv::FormArc->isVisible());
}

// The method menu closed by Escape or by its title bar's close: the slots, the button and the
// menu file stay as they were; "Закрыть" then keeps a change.
TEST_F(OperatorRoad, MethodMenuClosedWithoutItsCloseButtonChangesNothing) {
    QFile menu("MenuMeasurment.cfg");
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    const QByteArray before = menu.readAll();
    menu.close();
    std::function<void(QDialog&)> closeMenu;
    inWindow[lv::FormAdmin] = [&](QDialog& admin) {
        click(lv::FormAdmin->SpeedButton6);  // "Меню типов исследования"
        QTest::keyClick(&admin, Qt::Key_Escape);
    };
    inWindow[lv::FormColveMenu] = [&](QDialog& d) {
        auto* grid = lv::FormColveMenu->DBGridMenu->table;
        int centre = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == QStringLiteral("Центр 30")) centre = r;
        ASSERT_GE(centre, 0);
        doubleClickRow(grid, centre);  // fills the selected first slot
        EXPECT_EQ(lv::FormColveMenu->Edit[0]->text(), QStringLiteral("Центр 30"));
        closeMenu(d);
        EXPECT_FALSE(d.isVisible());
    };
    auto buttonRuns = [&](const QString& caption, int methodId, const std::set<int>& points) {
        EXPECT_EQ(w->btnSpeedButton[0]->text(), caption);
        click(w->btnSpeedButton[0]);
        EXPECT_EQ(w->State.currentMethodId, methodId) << "the button runs the method it shows";
        std::set<int> loaded;
        for (int i = 0; i < lv::kPoints; ++i)
            if (w->R.Data.MethodMaskOD[size_t(i)].included) loaded.insert(i);
        EXPECT_EQ(loaded, points);
    };
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"title bar", [](QDialog& d) { d.close(); }},  // what the window manager's close sends
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        closeMenu = close;
        click(w->SpeedButton5);  // "Адм."
        EXPECT_FALSE(lv::FormAdmin->isVisible());
        buttonRuns(QStringLiteral("Проба"), 7, kProbaOD);
        ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
        EXPECT_EQ(menu.readAll(), before) << "the menu file is untouched";
        menu.close();
    }
    closeMenu = [&](QDialog&) { click(lv::FormColveMenu->SpeedButton1); };  // "Закрыть"
    click(w->SpeedButton5);
    buttonRuns(QStringLiteral("Центр 30"), 8, kCentreOD);
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    EXPECT_NE(menu.readAll(), before);
}

// A patient who sees the start level everywhere: every cycle of the fluctuation phase is one
// level dimmer, each quadrant keeps the level of its first miss, one that is never missed keeps
// the dimmest level, and the examination goes on to its end.
class OperatorRoadExactPatient : public OperatorRoad {
    void configure(lv::sim::PatientConfig& pc) override { pc.fosSigma = 0; }  // seen exactly below the threshold
};

TEST_F(OperatorRoadExactPatient, FluctuationPhaseEndsForAPatientWhoSeesTheStartLevel) {
    // The first miss per quadrant, in the workstation's levels; 0 for never.
    const std::map<int, int> firstMiss = {{1, 28}, {79, 30}, {157, 26}, {235, 0}};
    for (const auto& [index, level] : firstMiss)
        sim->patient().setThreshold(index, level ? lv::CorrectedLevel(lv::slotOf(index), uint8_t(level)) - 0.5 : 100);
    onlyPhaseBoxes(false, false, true, false);
    ASSERT_EQ(w->State.currentEye, lv::kEyeOD);
    click(w->btnSpeedButton[0]);
    ASSERT_EQ(w->TrackBarBright->value(), 25);
    click(w->SpeedButton11);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return examEnded(); }, 30 * 60 * 1000)) << "the phase ends";
    EXPECT_EQ(w->State.odComplete, 1);
    EXPECT_EQ(w->State.fluctuation[5], 28);
    EXPECT_EQ(w->State.fluctuation[6], 30);
    EXPECT_EQ(w->State.fluctuation[7], 26);
    EXPECT_EQ(w->State.fluctuation[8], 40);
    // The levels shown at 235, the quadrant never missed: one cycle per level from the start up.
    std::vector<int> levels;
    for (const auto& h : sim->patient().history())
        if (h.index == 235) levels.push_back(h.level);
    ASSERT_EQ(levels.size(), 16u);
    for (size_t k = 0; k < levels.size(); ++k) EXPECT_EQ(levels[k], lv::CorrectedLevel(1, uint8_t(25 + k))) << k;
}

// The perimeter unplugged in the middle of an examination and plugged in again: the buttons come
// back by themselves and a new examination runs to its end.
TEST_F(OperatorRoad, LinkComesBackAfterAnUnplugDuringAnExamination) {
    onlyPhaseBoxes(false, false, false, false);
    click(w->btnSpeedButton[0]);
    click(w->SpeedButton11);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return stimuli() >= 2; }, 30000));
    sim->port().unplug();
    ASSERT_TRUE(time.vc.advanceUntil([&] { return msgs.texts().contains(QStringLiteral("Нет связи с Лорвейном")); }, 5000));
    time.vc.advance(1500);
    EXPECT_FALSE(w->SpeedButton11->isEnabled()) << "no start without the perimeter";
    EXPECT_EQ(w->State.odComplete + w->State.osComplete, 0) << "the lost examination stays incomplete";
    time.vc.advance(5000);
    const size_t messages = msgs.shown.size();
    sim->port().replug();
    const int64_t backUs = time.vc.nowUs();
    ASSERT_TRUE(time.vc.advanceUntil([&] { return w->SpeedButton11->isVisible() && w->SpeedButton11->isEnabled(); }, 5000));
    EXPECT_LE(time.vc.nowUs() - backUs, 2000000) << "the buttons are back within 2 s";
    EXPECT_TRUE(w->SpeedButton1->isEnabled());
    EXPECT_EQ(msgs.shown.size(), messages) << "the retries are silent: " << msgs.texts().join(" | ").toStdString();

    const int before = stimuli();
    click(w->SpeedButton11);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return examEnded(); }, 10 * 60 * 1000));
    EXPECT_EQ(w->State.odComplete + w->State.osComplete, 1);
    EXPECT_GE(stimuli() - before, int(kProbaOD.size()));
}

// A termination request while the archive window is open: the window closed, the shut-down
// routine run (options written, '0' sent), exit code 1.
TEST_F(OperatorRoad, TerminationWithTheArchiveWindowOpen) {
    QFile::remove("Lorvane.cfg");
    int code = -1;
    inWindow[lv::FormArc] = [&](QDialog& d) {
        ASSERT_TRUE(d.isVisible());
        try {
            lv::ShutDownOnTermination();
        } catch (const plat::ProcessExit& e) {
            code = e.code;
        }
        EXPECT_FALSE(d.isVisible()) << "the archive window is closed";
    };
    click(w->SpeedButton20);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(QFile("Lorvane.cfg").size(), 13);
    const std::vector<uint8_t> written = sim->port().written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '0') << "'0' is the last byte to the perimeter";
}

// A finished examination that was not saved is never lost to the idle exit, whether the operator
// types the conclusions or leaves it alone; once it is saved, the workstation left alone ends ten
// minutes after the last key or click. A conclusion typed after the save waits for its own save.
// An examination run to its end and saved, as the operator does it.
class OperatorRoadSaving : public OperatorRoad {
public:
    int64_t savedUs = -1;  // the click on "Сохранить"
    int tenMinutes() const { return w->Timers.TimerBreak.interval(); }
    void examineToTheEnd() {
        onlyPhaseBoxes(false, false, false, false);
        click(w->btnSpeedButton[0]);
        click(w->SpeedButton11);
        ASSERT_TRUE(time.vc.advanceUntil([&] { return examEnded(); }, 10 * 60 * 1000));
        ASSERT_EQ(w->State.odComplete, 1);
        ASSERT_TRUE(w->Timers.TimerBreak.enabled()) << "the idle count runs from the end";
    }
    void saveWithThePatient(qint64 recordsAfter) {
        if (w->Family->text().isEmpty())
            enterMalePatient(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("1961"));
        savedUs = time.vc.nowUs();
        click(w->SpeedButton19);
        time.vc.advance(100);
        ASSERT_EQ(rows("LorvaneRecord"), recordsAfter) << msgs.texts().join(" | ").toStdString();
        time.vc.advance(10000);  // the save buttons come back
    }
    // Still running, with nothing of the shut-down done.
    void stillThere() {
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(QFile::exists("Lorvane.cfg")) << "no shut-down";
        EXPECT_TRUE(w->Link.Port());
    }
    // Ends exactly ten minutes after the last click at lastClickUs.
    void endsTenMinutesAfter(int64_t lastClickUs) {
        time.vc.advance(int((lastClickUs - time.vc.nowUs()) / 1000) + tenMinutes() - 1000);
        stillThere();
        time.vc.advance(1010);
        EXPECT_FALSE(w->isVisible()) << "left alone with nothing unsaved";
        EXPECT_EQ(QFile("Lorvane.cfg").size(), 13);
        EXPECT_EQ(sim->port().written().back(), '0');
    }
};

class OperatorRoadIdle : public OperatorRoadSaving, public ::testing::WithParamInterface<bool> {};

TEST_P(OperatorRoadIdle, AnUnsavedExaminationOutlivesTheIdleExit) {
    const bool typing = GetParam();
    QFile::remove("Lorvane.cfg");
    ASSERT_NO_FATAL_FAILURE(examineToTheEnd());
    if (typing) {
        // Nine minutes on, a word a letter every twenty seconds, across the tenth minute.
        time.vc.advance(9 * 60000);
        click(w->DopolnenieOD);
        for (QChar c : QStringLiteral("Норма")) {
            type(w->DopolnenieOD, QString(c));
            time.vc.advance(20000);
        }
        time.vc.advance(2 * 60000 - 5 * 20000);
        EXPECT_EQ(w->DopolnenieOD->text(), QStringLiteral("Норма"));
    } else {
        time.vc.advance(11 * 60000);
    }
    stillThere();
    EXPECT_EQ(w->State.odComplete, 1) << "the examination is still on screen";
    time.vc.advance(tenMinutes());
    stillThere();

    ASSERT_NO_FATAL_FAILURE(saveWithThePatient(1));
    endsTenMinutesAfter(savedUs);
}

INSTANTIATE_TEST_SUITE_P(LeftAloneOrTyping, OperatorRoadIdle, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TypingTheConclusion" : "LeftAlone"; });

// The idle exit never ends the program under a window open over the main one: the archive
// window stays open past the ten minutes, and the count starts again with the click that closes it.
TEST_F(OperatorRoadIdle, IdleExitWaitsForTheWindowOpenOverTheMainOne) {
    QFile::remove("Lorvane.cfg");
    w->Timers.TimerBreak.setEnabled(true);  // as after an examination, with nothing left to save
    int64_t closedUs = -1;
    inWindow[lv::FormArc] = [&](QDialog& d) {
        time.vc.advance(tenMinutes() + 60000);
        EXPECT_TRUE(d.isVisible()) << "the archive window stays open";
        stillThere();
        closedUs = time.vc.nowUs();
        click(lv::FormArc->SpeedButton1);  // "Закрыть"
    };
    click(w->SpeedButton20);
    ASSERT_FALSE(lv::FormArc->isVisible());
    endsTenMinutesAfter(closedUs);
}

TEST_F(OperatorRoadIdle, AConclusionTypedAfterTheSaveWaitsForItsSave) {
    QFile::remove("Lorvane.cfg");
    ASSERT_NO_FATAL_FAILURE(examineToTheEnd());
    ASSERT_NO_FATAL_FAILURE(saveWithThePatient(1));
    click(w->DopolnenieOD);
    type(w->DopolnenieOD, QStringLiteral("Норма"));
    time.vc.advance(tenMinutes() + 60000);
    stillThere();
    ASSERT_NO_FATAL_FAILURE(saveWithThePatient(2));
    endsTenMinutesAfter(savedUs);
}

// A second press of "Тест" during the LED test stops it at once: the lamp off, no LED after it,
// the panels and the start back. During the test the start waits with the panels.
TEST_F(OperatorRoad, TestPressedTwiceStopsTheLedTest) {
    ASSERT_EQ(w->State.link.ledTestRunning, 0);
    click(w->SpeedButton1);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return stimuli() >= 5; }, 5000)) << "the LEDs are lit one by one";
    EXPECT_FALSE(w->PanelPerson->isEnabled());
    EXPECT_FALSE(w->SpeedButton11->isEnabled()) << "the start waits with the panels";
    ASSERT_TRUE(w->SpeedButton1->isVisible() && w->SpeedButton1->isEnabled()) << "Тест is there to be pressed";
    const int64_t pressedUs = time.vc.nowUs();
    click(w->SpeedButton1);
    time.vc.advance(20);
    EXPECT_GE(lastCommandUs(Command::LampOff), pressedUs) << "'Z' sent";
    EXPECT_LE(lastCommandUs(Command::LampOff) - pressedUs, 20000) << "at once";
    EXPECT_FALSE(sim->device().lampLit());
    const int atStop = stimuli();
    time.vc.advance(5000);
    EXPECT_EQ(stimuli(), atStop) << "no LED after the stop";
    EXPECT_EQ(w->State.link.ledTestRunning, 0);
    EXPECT_TRUE(w->PanelPerson->isEnabled());
    EXPECT_TRUE(w->SpeedButton1->isVisible() && w->SpeedButton1->isEnabled());
    ASSERT_TRUE(w->SpeedButton11->isVisible() && w->SpeedButton11->isEnabled());
    click(w->btnSpeedButton[0]);
    click(w->SpeedButton11);
    EXPECT_FALSE(msgs.texts().contains(QStringLiteral("Нельзя запускать измерение при работающей калибровке")));
    EXPECT_TRUE(w->SpeedButton13->isVisible()) << "an examination runs";
}

// LORVANE_TRACE: a line for every change of the run buttons, also those an examination makes when
// it hides ▶ and "Тест" at its start and shows them at its end. The trace reads the variable once per
// process (each CTest case is a process of its own), so it is set before the window is made.
class OperatorRoadTraced : public OperatorRoad {
public:
    OperatorRoadTraced() { qputenv("LORVANE_TRACE", "1"); }
    ~OperatorRoadTraced() override { qunsetenv("LORVANE_TRACE"); }
};

TEST_F(OperatorRoadTraced, EveryChangeOfTheRunButtonsOverAnExaminationIsTraced) {
    onlyPhaseBoxes(false, false, false, false);
    testing::internal::CaptureStderr();
    click(w->btnSpeedButton[0]);
    click(w->SpeedButton11);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return examEnded(); }, 10 * 60 * 1000));
    QStringList lines;
    for (const QString& l : QString::fromStdString(testing::internal::GetCapturedStderr()).split('\n'))
        if (l.startsWith("trace: SpeedButton")) lines << l.mid(7);
    // Each button's lines in their order. ▶ sits in the command panel, which the examination disables
    // first: it is only hidden then, and enabled again before it is shown.
    const std::vector<std::pair<QString, QString>> expected = {
        {"SpeedButton11", "hidden enabled shown"},            // ▶
        {"SpeedButton1", "disabled hidden enabled shown"},    // Тест
        {"SpeedButton12", "enabled shown disabled hidden"},   // pause
        {"SpeedButton13", "enabled shown disabled hidden"},   // stop
    };
    for (const auto& [button, want] : expected) {
        QStringList got;
        for (const QString& l : lines)
            if (l.section(' ', 0, 0) == button) got << l.section(' ', 1);
        EXPECT_EQ(got.join(' ').toStdString(), want.toStdString()) << button.toStdString() << " in " << lines.join(" | ").toStdString();
    }
}

// "Тест" after an examination shows the empty chart on screen at once: none of the examination's
// markers stays under the LEDs being lit. The screen is what the chart view has painted.
TEST_F(OperatorRoadSaving, TestAfterAnExaminationShowsTheEmptyChart) {
    ASSERT_NO_FATAL_FAILURE(examineToTheEnd());
    QImage screen(w->Image1->size(), QImage::Format_RGB32);
    screen.fill(Qt::gray);
    struct Painted : QObject {
        QImage& screen;
        const QImage& image;
        Painted(QImage& s, const QImage& i) : screen(s), image(i) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                const QRect r = static_cast<QPaintEvent*>(e)->rect();
                QPainter(&screen).drawImage(r, image, r);
            }
            return false;
        }
    } painted(screen, w->Chart->image());
    w->Image1->installEventFilter(&painted);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->Image1->repaint();
    const auto shown = [&](int index) {
        const auto& p = w->Chart->screenPointPositions()[size_t(index)];
        return screen.pixel(p.x, p.y) & 0xFFFFFF;
    };
    ASSERT_EQ(shown(19), plat::kLime) << "the examination's result is on screen";

    const int before = stimuli();
    click(w->SpeedButton1);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return stimuli() >= before + 5; }, 5000)) << "LEDs 0 to 4 lit";
    QApplication::processEvents();
    EXPECT_TRUE(screen == w->Chart->image().convertToFormat(QImage::Format_RGB32)) << "the chart on screen as drawn";
    for (int i : kProbaOD) {
        if (i > 4) {
            EXPECT_NE(shown(i), plat::kLime) << "no result at " << i << " while the LEDs are lit";
        }
    }
    EXPECT_EQ(shown(4), plat::kLime) << "a lit LED is marked";
    w->Image1->removeEventFilter(&painted);
}

// Every exit the operator asks for while an examination runs, or while a finished one is unsaved,
// asks first; the answer by default (No, the Enter key) keeps the program and the examination.
// With nothing unsaved it ends at once. "Выход" lies in the command panel, which a running
// examination disables; "Вых." and the window's close stay.
enum class ExitBy { ToolBar, CommandPanel, WindowClose };
class OperatorRoadExit : public OperatorRoadSaving {
public:
    ExitBy by = ExitBy::ToolBar;
    void exit() {
        switch (by) {
            case ExitBy::ToolBar: click(w->SpeedButton17); break;
            case ExitBy::CommandPanel: click(w->SpeedButtonExit); break;
            case ExitBy::WindowClose: w->close(); break;
        }
    }
    // Asked once with No the default, and still running.
    void askedAndKept(const QString& question) {
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, question);
        EXPECT_EQ(msgs.shown[0].buttons, plat::Buttons::NoYes);
        msgs.shown.clear();
        stillThere();
    }
    void ended() {
        EXPECT_FALSE(w->isVisible());
        if (by == ExitBy::WindowClose) return;  // its shut-down comes with the window's destruction
        EXPECT_EQ(QFile("Lorvane.cfg").size(), 13);
        EXPECT_EQ(sim->port().written().back(), '0');
    }
};

class OperatorRoadExitEach : public OperatorRoadExit, public ::testing::WithParamInterface<ExitBy> {
    void SetUp() override {
        by = GetParam();
        OperatorRoadExit::SetUp();
    }
};

TEST_P(OperatorRoadExitEach, AsksWhileAnExaminationIsAtStake) {
    QFile::remove("Lorvane.cfg");
    onlyPhaseBoxes(false, false, false, false);
    click(w->btnSpeedButton[0]);
    click(w->SpeedButton11);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return stimuli() >= 3; }, 30000));
    EXPECT_FALSE(w->SpeedButton5->isEnabled()) << "\"Адм.\" waits for the examination";
    if (by != ExitBy::CommandPanel) {
        exit();
        ASSERT_NO_FATAL_FAILURE(askedAndKept(QStringLiteral("Идёт исследование. Прервать его и завершить работу программы?")));
        const int asked = stimuli();
        EXPECT_TRUE(time.vc.advanceUntil([&] { return stimuli() > asked; }, 5000)) << "the examination goes on";
    }
    ASSERT_TRUE(time.vc.advanceUntil([&] { return examEnded(); }, 10 * 60 * 1000));
    ASSERT_EQ(w->State.odComplete, 1);
    EXPECT_TRUE(w->SpeedButton5->isEnabled());

    exit();
    ASSERT_NO_FATAL_FAILURE(
        askedAndKept(QStringLiteral("Результаты исследования не сохранены в архиве. Завершить работу без сохранения?")));
    EXPECT_EQ(w->State.odComplete, 1) << "the examination is still on screen";

    msgs.answers = {plat::Answer::Yes};
    exit();
    EXPECT_EQ(msgs.shown.size(), 1u);
    ended();
}

TEST_P(OperatorRoadExitEach, EndsAtOnceWithNothingUnsaved) {
    QFile::remove("Lorvane.cfg");
    ASSERT_NO_FATAL_FAILURE(examineToTheEnd());
    ASSERT_NO_FATAL_FAILURE(saveWithThePatient(1));
    msgs.shown.clear();
    exit();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join(" | ").toStdString();
    ended();
}

// The real question box: Enter, its default, keeps the program.
TEST_F(OperatorRoadExit, EnterAtTheQuestionKeepsTheProgram) {
    QFile::remove("Lorvane.cfg");
    ASSERT_NO_FATAL_FAILURE(examineToTheEnd());
    plat::setMessages(nullptr);
    QString asked;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        asked = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    click(w->SpeedButton17);
    plat::setMessages(&msgs);
    EXPECT_EQ(asked, QStringLiteral("Результаты исследования не сохранены в архиве. Завершить работу без сохранения?"));
    stillThere();
}

INSTANTIATE_TEST_SUITE_P(EveryExit, OperatorRoadExitEach,
                         ::testing::Values(ExitBy::ToolBar, ExitBy::CommandPanel, ExitBy::WindowClose),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ExitBy::ToolBar: return "ToolBar";
                                 case ExitBy::CommandPanel: return "CommandPanel";
                                 case ExitBy::WindowClose: return "WindowClose";
                             }
                             return "";
                         });

// A patient who keeps the button down when the perimeter is unplugged: "ОТПУСТИТЕ КНОПКУ" goes
// with the examination the lost link ends, and does not come back with the perimeter.
class OperatorRoadHoldingPatient : public OperatorRoad {
    void configure(lv::sim::PatientConfig& pc) override { pc.holdMinMs = pc.holdMaxMs = 120000; }
};

TEST_F(OperatorRoadHoldingPatient, TheLostLinkClearsTheReleaseWarning) {
    onlyPhaseBoxes(false, false, false, false);
    click(w->btnSpeedButton[0]);
    click(w->SpeedButton11);
    ASSERT_TRUE(time.vc.advanceUntil([&] { return !w->Panel1->isHidden(); }, 30000)) << "the button is held";
    // What the operator sees behind the message, while it waits for OK.
    struct Behind : plat::ScriptedMessages {
        QWidget* prompt = nullptr;
        bool promptBehindLostLink = true;
        plat::Answer message(const QString& text, const QString& caption, plat::Buttons buttons, plat::Icon icon) override {
            if (text == QStringLiteral("Нет связи с Лорвейном")) promptBehindLostLink = !prompt->isHidden();
            return ScriptedMessages::message(text, caption, buttons, icon);
        }
    } behind;
    behind.prompt = w->Panel1;
    plat::setMessages(&behind);
    sim->port().unplug();
    const bool lost = time.vc.advanceUntil([&] { return behind.texts().contains(QStringLiteral("Нет связи с Лорвейном")); }, 5000);
    plat::setMessages(&msgs);
    ASSERT_TRUE(lost);
    EXPECT_FALSE(behind.promptBehindLostLink) << "the warning goes before the message";
    EXPECT_TRUE(w->Panel1->isHidden()) << "the warning goes with the examination";
    time.vc.advance(3000);
    sim->port().replug();
    ASSERT_TRUE(time.vc.advanceUntil([&] { return w->SpeedButton11->isVisible() && w->SpeedButton11->isEnabled(); }, 5000));
    time.vc.advance(3000);
    EXPECT_TRUE(w->Panel1->isHidden());
}

}  // namespace
