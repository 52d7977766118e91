// From the built distribution folder to a working station: the installer's window installs into a
// temporary folder, then the installed workstation, started as its desktop entry says, talks to
// lorvane-sim and an examination is saved through the installed data source. As root also the
// shared install: root installs, an operator of the group works with it.
#include "tests/support/Wait.h"
#include "setup/InstallSteps.h"
#include "setup/SetupMessages.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lv::setup;

namespace {

QString bin() { return qEnvironmentVariable("LORVANE_BINARY_DIR"); }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using lvtest::waitFor;

// Exec and Path of a desktop entry, its escapes undone: the program and its working folder.
std::pair<QString, QString> entryCommand(const QByteArray& entry) {
    QString exec, path;
    for (const QString& line : QString::fromUtf8(entry).split('\n')) {
        auto value = [&](const QString& key) {
            QString v = line.mid(key.size()), out;
            for (int i = 0; i < v.size(); ++i) out += (v[i] == '\\' && i + 1 < v.size()) ? v[++i] : v[i];
            return out;
        };
        if (line.startsWith("Exec=")) exec = value("Exec=");
        if (line.startsWith("Path=")) path = value("Path=");
    }
    // One quoted argument: \" \` \$ \\ stand for the character, %% for %.
    QString program;
    if (exec.startsWith('"') && exec.endsWith('"'))
        for (int i = 1; i + 1 < exec.size(); ++i) {
            if (exec[i] == '\\' || (exec[i] == '%' && exec[i + 1] == '%')) ++i;
            program += exec[i];
        }
    return {program, path};
}

// Rows of the saved records, through the data source "Lorvane".
int records() {
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "e2e-records");
        db.setDatabaseName("Lorvane");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT COUNT(*) FROM LorvaneRecord") && q.next()) n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e-records");
    return n;
}

// A process, run as another user when `uid` is set (root's tests).
struct Proc {
    QProcess p;
    QByteArray err;
    void start(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& cwd,
               std::optional<uid_t> uid = std::nullopt) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cwd);
        if (uid) {
            const QString id = QString::number(*uid);
            p.start("setpriv", QStringList{"--reuid=" + id, "--regid=" + QString::number(::getpwuid(*uid)->pw_gid), "--init-groups", "--",
                                           program} +
                                   args);
        } else {
            p.start(program, args);
        }
        p.waitForStarted(5000);
    }
    QByteArray errors() {
        p.waitForReadyRead(20);
        err += p.readAllStandardError();
        return err;
    }
    ~Proc() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
};

class InstallEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        base = tmp.path();
        // Other users pass through to the installed folders.
        ::chmod(QFile::encodeName(base).constData(), 0755);
        home = base + "/home";
        QDir().mkpath(home + "/Desktop");
        // unixODBC keeps the first configuration folder it sees for the whole process.
        static QTemporaryDir odbcDir;
        odbc = odbcDir.path();
        ::chmod(QFile::encodeName(odbc).constData(), 0755);
        QFile::remove(odbc + "/odbc.ini");
        QFile::copy("/etc/odbcinst.ini", odbc + "/odbcinst.ini");
        setenv("HOME", qPrintable(home), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(home + "/.config"), 1);
        setenv("ODBCSYSINI", qPrintable(odbc), 1);
        setenv("ODBCINI", qPrintable(odbc + "/odbc.ini"), 1);
        setenv("XDG_DATA_DIRS", qPrintable(base + "/share"), 1);
        setMessageSink([this](const QString& text, const QString& caption) { messages.push_back(caption + ": " + text); });
    }
    void TearDown() override {
        setMessageSink({});
        unsetenv("SUDO_UID");
        unsetenv("XDG_DATA_DIRS");
    }

    // The installer's window over the build's distribution folder, started by its button.
    void install(const QString& prog, bool shared = false, const QString& group = {}) {
        TForm1 w({bin() + "/dist", prog, shared, group});
        std::vector<int> exits;
        QObject::connect(&w, &TForm1::exitRequested, [&](int code) { exits.push_back(code); });
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        ASSERT_EQ(exits, std::vector<int>{1}) << messages.join("\n").toStdString();
    }

    // The environment of a desktop session of the operator with `opHome`.
    QProcessEnvironment session(const QString& opHome, const QString& lock) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", opHome);
        env.insert("XDG_CONFIG_HOME", opHome + "/.config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LORVANE_MESSAGES", "stderr");
        env.insert("LORVANE_TRACE", "1");
        env.insert("LORVANE_LOCK_DIR", lock);
        env.insert("LORVANE_NO_SOUND", "1");
        return env;
    }

    // The simulated perimeter, the installed program on COM1 against it, an examination saved
    // through the data source "Lorvane", and the program's shut-down.
    void workWithIt(const QString& prog, const QString& program, const QString& folder, QProcessEnvironment env,
                    std::optional<uid_t> uid) {
        ASSERT_TRUE(readAll(odbc + "/odbc.ini").contains(QFile::encodeName(prog + "/Data/Lorvane.db")));
        const QString worker = bin() + "/tests/archive/archive_save_worker";
        if (!QFileInfo(worker).isExecutable()) GTEST_SKIP() << "archive_save_worker not built";
        Proc sim, app, save;
        sim.start(bin() + "/tools/simulator/lorvane-sim", {"--seed", "5", "--log", env.value("HOME") + "/sim.log"}, env, folder, uid);
        ASSERT_TRUE(waitFor([&] { return sim.p.canReadLine() || sim.p.waitForReadyRead(50); }, 30000)) << sim.errors().toStdString();
        env.insert("LORVANE_COM1", QString::fromLocal8Bit(sim.p.readLine()).trimmed());

        app.start(program, {}, env, folder, uid);
        ASSERT_TRUE(waitFor([&] { return app.errors().contains("trace: SpeedButton11 enabled"); }, 120000)) << app.err.toStdString();
        EXPECT_FALSE(app.errors().contains("message:")) << app.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(prog + "/Lorvane.oi"));

        const int before = records();
        save.start(worker, {"Lorvane", "1", "1"}, env, folder, uid);
        ASSERT_TRUE(save.p.waitForFinished(30000));
        EXPECT_EQ(save.p.exitCode(), 0) << save.errors().toStdString();
        EXPECT_EQ(records(), before + 1);

        const QDateTime written = QFileInfo(prog + "/Lorvane.cfg").lastModified();
        QThread::msleep(20);
        ::kill(pid_t(app.p.processId()), SIGTERM);
        ASSERT_TRUE(app.p.waitForFinished(10000));
        EXPECT_EQ(app.p.exitCode(), 1);
        EXPECT_FALSE(app.errors().contains("message:")) << app.err.toStdString();
        EXPECT_EQ(readAll(prog + "/Lorvane.cfg").size(), 13);
        EXPECT_GT(QFileInfo(prog + "/Lorvane.cfg").lastModified(), written) << "the options written at the shut-down";
    }

    QTemporaryDir tmp;
    QString base, home, odbc;
    QStringList messages;
};

TEST_F(InstallEndToEnd, InstalledFromTheDistributionTheWorkstationRunsThroughItsDataSource) {
    const QString prog = base + "/Лорвейн 7/lorvane";
    install(prog);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // Started as the desktop entry starts it.
    const auto [program, folder] = entryCommand(readAll(home + "/Desktop/ЛОРВЕЙН.desktop"));
    EXPECT_EQ(program, prog + "/lorvane");
    EXPECT_EQ(folder, prog);
    QProcessEnvironment env = session(home, base);
    env.insert("ODBCSYSINI", odbc);
    env.insert("ODBCINI", odbc + "/odbc.ini");
    workWithIt(prog, program, folder, env, std::nullopt);
}

TEST_F(InstallEndToEnd, RootInstallsAndAnOperatorOfTheGroupWorksWithIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const passwd* op = ::getpwnam("nobody");
    if (!op || QStandardPaths::findExecutable("setpriv").isEmpty() || QStandardPaths::findExecutable("groupadd", {"/usr/sbin", "/sbin"}).isEmpty())
        GTEST_SKIP() << "needs the user nobody, setpriv and groupadd";
    const uid_t uid = op->pw_uid;
    // A group of the test's own, removed with the membership it was given.
    const QString group = QString("lvt%1").arg(::getpid());
    ASSERT_EQ(::getgrnam(qPrintable(group)), nullptr);
    struct DropGroup {
        QString name;
        ~DropGroup() { QProcess::execute("groupdel", {name}); }
    } drop{group};

    // Root called through sudo by the operator; a root-owned program folder.
    const QString prog = base + "/opt/lorvane";
    setenv("SUDO_UID", qPrintable(QString::number(uid)), 1);
    install(prog, true, group);
    ASSERT_NE(::getgrnam(qPrintable(group)), nullptr);
    EXPECT_EQ(QFileInfo(prog).ownerId(), 0u);
    EXPECT_TRUE(QFileInfo::exists(base + "/share/applications/lorvane.desktop"));

    // The operator's own session: home and lock folder.
    const QString opHome = base + "/operator";
    QDir().mkpath(opHome);
    ASSERT_EQ(::chown(QFile::encodeName(opHome).constData(), uid, op->pw_gid), 0);
    QProcessEnvironment env = session(opHome, opHome);
    env.insert("ODBCSYSINI", odbc);
    env.insert("ODBCINI", opHome + "/.odbc.ini");
    const auto [program, folder] = entryCommand(readAll(base + "/share/applications/lorvane.desktop"));
    workWithIt(prog, program, folder, env, uid);

    // What the operator wrote stays the group's, for the next operator.
    const gid_t gid = ::getgrnam(qPrintable(group))->gr_gid;
    for (const QString& f : {QString("Lorvane.cfg"), QString("Lorvane.oi"), QString("Data/Lorvane.db")}) {
        EXPECT_EQ(QFileInfo(prog + "/" + f).groupId(), gid) << f.toStdString();
        EXPECT_TRUE(QFileInfo(prog + "/" + f).permissions() & QFileDevice::WriteGroup) << f.toStdString();
    }
}

}  // namespace
