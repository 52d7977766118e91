// One eye examined in real time by the workstation's own main window, offscreen, against
// lorvane-sim over a pseudo-terminal, with a small fixture method: from the start to the end
// signal, the chart's markers following the grades.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

#include "chart/ScreenChart.h"
#include "archive/ArchiveSave.h"
#include "archive/ArchiveSchema.h"
#include "main/windows/FormMain.h"
#include "main/windows/MethodButtons.h"
#include "platform/Db.h"
#include "tests/support/PointText.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"

namespace {

using lvtest::pointText;

QString bin() { return QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")); }

// Waits end on what they wait for; the bound only stops a broken run: the examination takes some
// ten seconds, a loaded machine only slows it down.
constexpr int kPatienceMs = 300000;

// The predicate is tested before events are pumped, so a condition that already holds returns at
// once. The window's timers and port notifications run on this thread, inside processEvents, so
// waiting any other way would stall the examination.
bool pumpUntil(const std::function<bool()>& pred, int ms = kPatienceMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (pred()) return true;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One last test, so that a condition met during the final pass still counts after the time is
    // up.
    return pred();
}


TEST(RealTime, OneEyeWithAFixtureMethodFromStartToTheEndSignal) {
    QTemporaryDir dir;
    for (const QString& f : QDir(bin() + "/Work").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(bin() + "/Work/" + f, dir.filePath(f)));
    const QString previous = QDir::currentPath();
    // Relative names such as TestLorvane.cfg below now resolve to the copies, leaving the build's
    // Work directory untouched.
    QDir::setCurrent(dir.path());
    {
        // ReadWrite does not truncate: only the first byte is replaced and the rest of the file
        // stays. The value 3 starts without the LED test.
        QFile t("TestLorvane.cfg");
        ASSERT_TRUE(t.open(QIODevice::ReadWrite));
        t.write(QByteArray(1, char(3)));
    }
    const std::set<int> method = {2, 80, 158, 236};
    const QString source = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000").arg(dir.filePath("Lorvane.db"));
    {
        // The block closes this connection before the window opens the same database.
        plat::Db db(source);
        ASSERT_TRUE(db.open());
        QString error;
        ASSERT_TRUE(lv::createArchiveSchema(db, &error)) << error.toStdString();
        plat::DbQuery q(db);
        // Row 1 holds the four points and row 2 none. The slot's refsOD and refsOS below name
        // these rows, so only the right eye has anything to examine.
        ASSERT_TRUE(q.exec("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)", {1, pointText(method)}));
        ASSERT_TRUE(q.exec("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)", {2, pointText({})}));
    }

    QProcess sim;
    sim.start(bin() + "/tools/simulator/lorvane-sim", {"--seed", "9", "--log", dir.filePath("sim.log")});
    ASSERT_TRUE(sim.waitForStarted(kPatienceMs));
    ASSERT_TRUE(sim.waitForReadyRead(kPatienceMs));
    // The simulator's first output line is the terminal's path. The window runs in this process,
    // so the variable has to be set here, before FormCreate.
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
    qputenv("LORVANE_COM1", pty.toLocal8Bit());

    plat::ScriptedMessages msgs;
    plat::setMessages(&msgs);
    plat::RecordingSound sound;
    plat::setSound(&sound);
    lv::records() = lv::Records{};
    {
        lv::TFormMain w;
        lv::FormMain = &w;
        w.Save->setDataSource(source);
        w.FormCreate();
        w.show();
        ASSERT_TRUE(pumpUntil([&] { return w.SpeedButton11->isEnabled(); })) << "the perimeter answered";
        // The method goes straight into slot 0 of the records in memory; the refresh then brings
        // the buttons in line before button 0 is clicked.
        auto& m = w.R.Slots;
        m.name[0] = QStringLiteral("Проба");
        m.inUse[0] = 1;
        m.methodId[0] = 7;
        m.refsOD[0][0] = 1;
        m.refsOS[0][0] = 2;
        w.Methods->RefreshMeasurementButtons();
        w.State.currentEye = lv::kEyeOD;
        for (QCheckBox* b : {w.CheckBox12, w.CheckBox13, w.CheckBox14, w.CheckBox15}) b->setChecked(false);
        w.btnSpeedButton[0]->click();
        w.SpeedButton11->click();

        auto colourAt = [&](int i) {
            // The mask drops the alpha byte: an opaque 0xFF00FF00 compares as 0x00FF00.
            const auto& p = w.Chart->screenPointPositions()[size_t(i)];
            return w.Chart->image().pixel(p.x, p.y) & 0xFFFFFF;
        };
        EXPECT_TRUE(pumpUntil(
            [&] {
                for (int i : method)
                    if (colourAt(i) == plat::kLime) return true;
                return false;
            }))
            << "a graded point's marker turns green while the examination runs";
        // The enabled button alone would not do, as it was already enabled before the start;
        // odComplete tells the finished eye from the idle window.
        ASSERT_TRUE(pumpUntil([&] { return w.State.odComplete == 1 && w.SpeedButton11->isEnabled(); }))
            << "the end of the examination";
        ASSERT_FALSE(sound.events.empty());
        EXPECT_EQ(sound.events.back().file, "Finished.wav") << "the end signal";
        for (int i : method) {
            const auto& r = w.R.Data.StoredResultsFullOD[size_t(i)];
            EXPECT_EQ(r.examined, 1) << i;
            // The grade depends on the simulated patient, so any class from normal to absolute
            // passes, both ends included.
            EXPECT_GE(r.resultClass, lv::kClassNormal) << i;
            EXPECT_LE(r.resultClass, lv::kClassAbsolute) << i;
            EXPECT_NE(colourAt(i), plat::kWhite) << i;
        }
        w.FormDeactivate();
        // Cleared while w still exists, so the global never points at a destroyed window.
        lv::FormMain = nullptr;
    }
    plat::setSound(nullptr);
    plat::setMessages(nullptr);
    sim.terminate();
    sim.waitForFinished(3000);
    // Moved back before dir's destructor deletes the directory the process was working in.
    QDir::setCurrent(previous);
}

}  // namespace
