// The workstation program itself, offscreen, against lorvane-sim over a pseudo-terminal: the
// greeting, the first answer opening the buttons, the single-instance lock and the shut-down.
#include <QDir>
#include <QThread>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/support/Wait.h"

namespace {

// Waits end on what they wait for; the bound only stops a broken run, far above the delays of a
// loaded machine.
constexpr int kPatienceMs = 60000;

QString bin() { return QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")); }
QString src() { return QString::fromLocal8Bit(qgetenv("LORVANE_SOURCE_DIR")); }

using lvtest::waitFor;

struct Station {
    QTemporaryDir dir;
    QProcess sim, app;
    QString simLog, ptyPath;
    QByteArray appErr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Station() {
        simLog = dir.filePath("sim.log");
        for (const QString& f : QDir(bin() + "/Work").entryList(QDir::Files))
            QFile::copy(bin() + "/Work/" + f, dir.filePath(f));
        QDir(dir.path()).mkpath("Data");
        QFile::copy(bin() + "/Data/Lorvane.db", dir.filePath("Data/Lorvane.db"));
        QProcess cfg;
        cfg.start("bash", {src() + "/tools/dbbuild/odbc-config.sh", dir.filePath("odbc"), dir.filePath("Data/Lorvane.db")});
        cfg.waitForFinished();
        for (const QString& line : QString::fromLocal8Bit(cfg.readAllStandardOutput()).split('\n')) {
            QRegularExpressionMatch m = QRegularExpression("^export (\\w+)='(.*)'$").match(line);
            if (m.hasMatch()) env.insert(m.captured(1), m.captured(2));
        }
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LORVANE_MESSAGES", "stderr");
        env.insert("LORVANE_TRACE", "1");
        env.insert("LORVANE_LOCK_DIR", dir.path());
        env.insert("LORVANE_NO_SOUND", "1");
    }
    ~Station() {
        for (QProcess* p : {&app, &sim})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }
    bool startSimulator() {
        sim.start(bin() + "/tools/simulator/lorvane-sim", {"--log", simLog, "--seed", "5"});
        if (!sim.waitForStarted(kPatienceMs)) return false;
        if (!waitFor([&] { return sim.canReadLine() || sim.waitForReadyRead(50); }, kPatienceMs)) return false;
        ptyPath = QString::fromLocal8Bit(sim.readLine()).trimmed();
        env.insert("LORVANE_COM1", ptyPath);
        return !ptyPath.isEmpty();
    }
    void startApp(QProcess& p) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(bin() + "/main/lorvane", {});
        p.waitForStarted(kPatienceMs);
    }
    QByteArray errOf(QProcess& p) {
        p.waitForReadyRead(20);  // QProcess reads its pipes only inside a wait or an event loop
        appErr += p.readAllStandardError();
        return appErr;
    }
    bool traced(const char* what) {
        return waitFor([&] { return errOf(app).contains(what); }, kPatienceMs);
    }
    QStringList logLines() {
        QFile f(simLog);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n');
    }
    QString lastRx() {
        QString last;
        for (const QString& l : logLines())
            if (l.contains(" rx ")) last = l;
        return last;
    }
    void setSchedule(uint8_t schedule) {
        QFile f(dir.filePath("TestLorvane.cfg"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(1, char(schedule)));
    }
};

double timeOf(const QString& line) { return line.trimmed().section(' ', 0, 0).toDouble(); }

TEST(EndToEnd, GreetingThenAPollTwoSecondsLaterAndTheButtonsOpenOnTheAnswer) {
    for (uint8_t schedule : {3, 0}) {  // without and with the LED test at start-up
        SCOPED_TRACE(int(schedule));
        Station st;
        st.setSchedule(schedule);
        ASSERT_TRUE(st.startSimulator());
        st.startApp(st.app);
        ASSERT_TRUE(st.traced("trace: SpeedButton11 enabled")) << st.appErr.toStdString();
        EXPECT_TRUE(st.traced("trace: SpeedButton1 enabled"));
        // The wait by the program's own clock: it must not end early.
        const QRegularExpressionMatch waited =
            QRegularExpression("trace: first poll (\\d+) ms after the greeting").match(QString::fromUtf8(st.appErr));
        ASSERT_TRUE(waited.hasMatch()) << st.appErr.toStdString();
        EXPECT_GE(waited.captured(1).toInt(), 2000);
        EXPECT_LT(waited.captured(1).toInt(), 3000);
        // On the perimeter's side the bytes come in that order, the poll about two seconds later: the
        // simulator notes a byte when it gets to read it, so only a generous upper bound holds there.
        const QStringList log = st.logLines();
        double greeting = -1, poll = -1;
        for (const QString& l : log) {
            if (greeting < 0 && l.contains("-- greeting")) greeting = timeOf(l);
            else if (greeting >= 0 && l.contains("rx 0x41")) {
                poll = timeOf(l);
                break;
            }
        }
        ASSERT_GE(greeting, 0) << log.join('\n').toStdString();
        ASSERT_GE(poll, 0);
        EXPECT_GT(poll - greeting, 0);
        EXPECT_LT(poll - greeting, 3.0);
        if (schedule == 0) {
            int lit = 0;
            for (const QString& l : log) lit += l.contains("-- lamp on") ? 1 : 0;
            EXPECT_GT(lit, 0) << "the LED test runs";
        }
    }
}

TEST(EndToEnd, ASecondCopyIsRefusedAndTheFirstShutsDownOnTermination) {
    Station st;
    st.setSchedule(3);
    ASSERT_TRUE(st.startSimulator());
    st.startApp(st.app);
    ASSERT_TRUE(st.traced("trace: SpeedButton11 enabled")) << st.appErr.toStdString();

    QProcess second;
    st.startApp(second);
    ASSERT_TRUE(second.waitForFinished(kPatienceMs));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("Другой экземпляр приложения уже работает!")));

    QFile::remove(st.dir.filePath("Lorvane.cfg"));
    ::kill(pid_t(st.app.processId()), SIGTERM);
    ASSERT_TRUE(st.app.waitForFinished(kPatienceMs));
    EXPECT_EQ(st.app.exitCode(), 1);
    QFile cfg(st.dir.filePath("Lorvane.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    EXPECT_EQ(cfg.size(), 13);
    // The simulator notes the bytes when it gets to read them.
    waitFor([&] { return st.lastRx().contains("rx 0x30"); }, kPatienceMs);
    QThread::msleep(100);
    EXPECT_TRUE(st.lastRx().contains("rx 0x30")) << st.lastRx().toStdString() << ": '0' is the last byte";
}

// A termination request at the program's first sign of life (its instance lock appearing, before
// its window system is up) ends it as any other: code 1, never the signal's default action.
TEST(EndToEnd, TerminationAtTheVeryStartEndsWithCodeOne) {
    Station st;
    st.setSchedule(3);
    ASSERT_TRUE(st.startSimulator());
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        QTemporaryDir lockDir;
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(lockDir.path()).constData(), IN_CREATE), 0);
        st.env.insert("LORVANE_LOCK_DIR", lockDir.path());
        QProcess app;
        st.startApp(app);
        pollfd created{watch, POLLIN, 0};
        const bool locked = ::poll(&created, 1, kPatienceMs) == 1;
        ::close(watch);
        ASSERT_TRUE(locked) << "the program takes its instance lock";
        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(kPatienceMs));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "not ended by the signal itself";
        EXPECT_EQ(app.exitCode(), 1);
    }
}

TEST(EndToEnd, StartedWithOnlyTheBackupsItRebuildsItsFilesAndRestartsOnce) {
    Station st;
    const QDir d(st.dir.path());
    QByteArray menuBackup;
    for (const QString& f : d.entryList({"*.cfg"}, QDir::Files))
        if (f != "NumberComPort.cfg") QFile::remove(d.filePath(f));
    {
        QFile b(d.filePath("MenuMeasurment.cpy"));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        menuBackup = b.readAll();
    }
    ASSERT_TRUE(st.startSimulator());
    st.startApp(st.app);
    ASSERT_TRUE(st.traced("trace: SpeedButton11 enabled")) << st.appErr.toStdString();
    const QString err = QString::fromUtf8(st.appErr);
    EXPECT_EQ(err.count(QStringLiteral("Система меню восстановлена после сбоя")), 1) << err.toStdString();

    auto bytes = [&](const char* name) {
        QFile f(d.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    auto backup = [&](const char* name) {
        QString n = QString::fromLatin1(name);
        n.replace(".cfg", ".cpy");
        QFile f(d.filePath(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes("MenuMeasurment.cfg"), menuBackup) << "restored from its backup, then read after the restart";
    EXPECT_EQ(bytes("TestLorvane.cfg"), backup("TestLorvane.cfg"));
    EXPECT_EQ(bytes("ScrInfo.cfg"), QByteArray("\x00\x01", 2)) << "defaults, file created";
    EXPECT_EQ(bytes("DefineEye.cfg"), QByteArray(1, '\0'));
    EXPECT_EQ(bytes("Lorvane.cfg").size(), 13);
    EXPECT_NE(bytes("CurrentDate.cfg"), QByteArray("missing")) << "today's date kept for the daily LED test";

    // The restarted program holds the lock: a second copy is refused.
    QProcess second;
    st.startApp(second);
    ASSERT_TRUE(second.waitForFinished(kPatienceMs));
    EXPECT_EQ(second.exitCode(), 1);
}

// A menu file cut short: put back from its backup with the message, and the program restarts once
// and runs with the restored menu.
TEST(EndToEnd, ACutMenuFileIsRestoredAndTheProgramRestartsOnce) {
    Station st;
    st.setSchedule(3);
    QByteArray backup;
    {
        QFile b(st.dir.filePath("MenuMeasurment.cpy"));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        backup = b.readAll();
        QFile m(st.dir.filePath("MenuMeasurment.cfg"));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
        m.write(backup.left(300));
    }
    ASSERT_TRUE(st.startSimulator());
    st.startApp(st.app);
    ASSERT_TRUE(st.traced("trace: SpeedButton11 enabled")) << st.appErr.toStdString();
    const QString err = QString::fromUtf8(st.appErr);
    EXPECT_EQ(err.count(QStringLiteral("Система меню восстановлена после сбоя")), 1) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Загрузите заново программу")));
    QFile m(st.dir.filePath("MenuMeasurment.cfg"));
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    EXPECT_EQ(m.readAll(), backup);
}

// A termination request while a modal window is open (here a start-up message box, shown as the
// operator would see it): the window goes, the shut-down runs and the process ends with code 1.
TEST(EndToEnd, TerminationWithAModalWindowOpenShutsDownAndEnds) {
    Station st;
    st.setSchedule(3);
    st.env.remove("LORVANE_MESSAGES");  // real message boxes
    QFile::remove(st.dir.filePath("ActivMeasurment.cfg"));
    const QString options = st.dir.filePath("Lorvane.cfg");
    {
        QFile f(options);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(st.startSimulator());
    st.startApp(st.app);
    ASSERT_TRUE(st.traced("message box: Необходимо заново установить тип измерения по умолчанию"))
        << st.appErr.toStdString();
    QThread::msleep(300);
    ASSERT_EQ(st.app.state(), QProcess::Running) << "the message box waits for the operator";

    QElapsedTimer t;
    t.start();
    ::kill(pid_t(st.app.processId()), SIGTERM);
    // It ends in tens of milliseconds; the bound leaves room for a loaded machine.
    ASSERT_TRUE(st.app.waitForFinished(10000)) << "the process ends on the signal";
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(st.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(st.app.exitCode(), 1);
    EXPECT_GT(QFileInfo(options).lastModified(), QDateTime::currentDateTime().addSecs(-60)) << "Lorvane.cfg written";
    EXPECT_EQ(QFileInfo(options).size(), 13);
    QThread::msleep(100);
    QString lastRx;
    for (const QString& l : st.logLines())
        if (l.contains(" rx ")) lastRx = l;
    EXPECT_TRUE(lastRx.contains("rx 0x30")) << lastRx.toStdString() << ": '0' is the last byte";
}

}  // namespace
