// The installer: port file, folder copy, data source, shortcut and the whole install sequence.
#include "setup/InstallSteps.h"
#include "setup/OdbcRegistration.h"
#include "setup/SetupMessages.h"
#include "setup/SetupWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace lv::setup;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray pattern(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) b[i] = char(i * 7 + 3);
    return b;
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& n : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + n, to + "/" + n);
}

// A private home and ODBC configuration, and the installer's messages taken instead of shown.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        home = root + "/home";
        // unixODBC keeps the first configuration folder it sees for the whole process: one for all tests.
        static QTemporaryDir odbcDir;
        odbc = odbcDir.path();
        QDir(odbc).removeRecursively();
        QDir().mkpath(home + "/Desktop");
        QDir().mkpath(odbc);
        setenv("HOME", qPrintable(home), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(home + "/.config"), 1);
        setenv("ODBCSYSINI", qPrintable(odbc), 1);
        setenv("ODBCINI", qPrintable(odbc + "/odbc.ini"), 1);
        writeBytes(odbc + "/odbcinst.ini", readAll("/etc/odbcinst.ini"));
        setMessageSink([this](const QString& text, const QString& caption) { messages.push_back(caption + ": " + text); });
    }
    void TearDown() override { setMessageSink({}); }

    // A distribution folder holding the shipped Work and Data.
    QString makeDistribution(bool withWork = true) {
        const QString bin = qEnvironmentVariable("LORVANE_BINARY_DIR");
        const QString dist = root + "/dist";
        if (withWork) copyTree(bin + "/Work", dist + "/Work");
        copyTree(bin + "/Data", dist + "/Data");
        return dist;
    }

    QTemporaryDir tmp;
    QString root, home, odbc;
    QStringList messages;
};

const QByteArray kLine1 = QByteArray::fromHex("cdeeece5f020efeef0f2e020e4ebff20efeeebedeee3ee20cbeef0e2e5e9ede0203d20");
const QByteArray kLine2 = QByteArray::fromHex("cdeeece5f020efeef0f2e020e4ebff20f1eeeaf0e0f9b8ededeee3ee20cbeef0e2e5e9ede0203d20");

QByteArray portFile(char d1, char d2) { return kLine1 + d1 + "\r\n" + kLine2 + d2 + "\r\n"; }

}  // namespace

TEST(PortFile, BytesForEachChoice) {
    struct Case {
        int item, spin;
        char digit;
    };
    for (const Case c : {Case{0, 1, '1'}, Case{1, 2, '2'}, Case{2, 3, '3'}, Case{3, 4, '4'}, Case{4, 7, '7'}, Case{4, 0, '0'}, Case{4, 9, '9'}}) {
        const QByteArray b = portFileBytes(c.item, c.spin);
        EXPECT_EQ(b.size(), 81);
        EXPECT_EQ(b, portFile(c.digit, c.digit)) << "item " << c.item << " spin " << c.spin;
    }
}

TEST_F(SetupTest, PortChoiceOfTheWindowAndBothFilesWritten) {
    TForm1 w({root, root + "/prog"});
    EXPECT_EQ(w.RadioGroup1->itemIndex(), 0);
    EXPECT_EQ(w.RadioGroup2->itemIndex(), 1);
    EXPECT_EQ(w.CSpinEdit1->value(), 1);
    EXPECT_FALSE(w.CSpinEdit1->isEnabled());
    w.RadioGroup1->item(2)->click();
    EXPECT_EQ(w.CSpinEdit1->value(), 3);
    EXPECT_FALSE(w.CSpinEdit1->isEnabled());
    w.RadioGroup1->item(4)->click();
    EXPECT_TRUE(w.CSpinEdit1->isEnabled());
    EXPECT_EQ(w.CSpinEdit1->value(), 3);
    // The field holds one digit.
    w.CSpinEdit1->setValue(12);
    EXPECT_EQ(w.CSpinEdit1->value(), 9);

    // An existing file and its backup are replaced whole.
    const QString prog = root + "/prog";
    QDir().mkpath(prog);
    writeBytes(prog + "/NumberComPort.cfg", QByteArray(200, 'x'));
    writePortFile(prog, portFileBytes(2, 3));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('3', '3'));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cpy"), portFile('3', '3'));
    EXPECT_EQ(QDir(prog).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(SetupTest, CopyInPiecesOverwritesAndKeepsOthers) {
    const QString src = root + "/src", dst = root + "/dst";
    QDir().mkpath(src + "/sub");
    QDir().mkpath(dst);
    const std::vector<std::pair<QString, qint64>> files = {{"a.bin", 0}, {"b.bin", 50000}, {"c.bin", 50001}, {"d.bin", 120000}};
    for (auto& [name, size] : files) writeBytes(src + "/" + name, pattern(size));
    writeBytes(src + "/sub/inner.cfg", "x");
    QFile::setPermissions(src + "/d.bin", QFile::permissions(src + "/d.bin") | QFileDevice::ExeOwner);
    writeBytes(dst + "/b.bin", "old");
    writeBytes(dst + "/mine.txt", "kept");

    std::map<QString, std::vector<qint64>> steps;
    ASSERT_TRUE(copyFolder(src, dst, [&](const QString& n, qint64 pos, qint64 size) {
        steps[n].push_back(pos);
        EXPECT_EQ(size, QFileInfo(src + "/" + n).size());
    }));
    EXPECT_EQ(steps["a.bin"], (std::vector<qint64>{0}));
    EXPECT_EQ(steps["b.bin"], (std::vector<qint64>{0, 50000}));
    EXPECT_EQ(steps["c.bin"], (std::vector<qint64>{0, 50000, 50001}));
    EXPECT_EQ(steps["d.bin"], (std::vector<qint64>{0, 50000, 100000, 120000}));
    for (auto& [name, size] : files) EXPECT_EQ(readAll(dst + "/" + name), pattern(size)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dst + "/a.bin"));
    EXPECT_TRUE(QFileInfo(dst + "/d.bin").isExecutable());
    EXPECT_EQ(readAll(dst + "/mine.txt"), "kept");
    EXPECT_FALSE(QFileInfo::exists(dst + "/sub"));
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(SetupTest, CopyNeverWritesThroughALinkOrLeavesAHalfFile) {
    const QString src = root + "/src", dst = root + "/dst";
    QDir().mkpath(src);
    QDir().mkpath(dst);
    writeBytes(src + "/a.cfg", "new a");
    writeBytes(src + "/b.cfg", "new b");
    writeBytes(src + "/c.cfg", "new c");
    // A link in the program folder to a file elsewhere: the link is replaced, its target stays.
    writeBytes(root + "/outside.txt", "outside");
    ASSERT_TRUE(QFile::link(root + "/outside.txt", dst + "/a.cfg"));
    // A folder in the way of b.cfg: the copy stops there with a message.
    QDir().mkpath(dst + "/b.cfg");

    std::optional<InstallError> error;
    try {
        copyFolder(src, dst);
    } catch (const InstallError& e) {
        error = e;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->message.contains("b.cfg")) << error->message.toStdString();
    EXPECT_EQ(readAll(root + "/outside.txt"), "outside");
    EXPECT_FALSE(QFileInfo(dst + "/a.cfg").isSymLink());
    EXPECT_EQ(readAll(dst + "/a.cfg"), "new a");
    EXPECT_FALSE(QFileInfo::exists(dst + "/c.cfg"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.cfg"});

    // A source folder that is not there copies nothing.
    EXPECT_FALSE(copyFolder(root + "/none", dst));
}

TEST(SetupFolders, CheckedFolders) {
    struct Case {
        QString raw, clean;
    };
    for (const Case& c : {Case{"/opt/lorvane", "/opt/lorvane"}, Case{"/opt/../opt/lorvane/", "/opt/lorvane"},
                          Case{"/opt/Лорвейн 7", "/opt/Лорвейн 7"}, Case{"", ""}, Case{"opt/lorvane", ""}, Case{"/", ""},
                          Case{"/..", ""}, Case{"/opt/lor\nvane", ""}, Case{QString("/opt/lor") + QChar(0x7f) + "vane", ""}}) {
        QString problem;
        EXPECT_EQ(checkFolder(c.raw, &problem), c.clean) << c.raw.toStdString();
        EXPECT_EQ(problem.isEmpty(), !c.clean.isEmpty()) << c.raw.toStdString();
    }
}

TEST_F(SetupTest, DataSourceRegisteredAndOpenedThroughQodbc) {
    const QString prog = root + "/prog";
    Folders folders{prog};
    ASSERT_TRUE(createFolders(folders));
    QString detail;
    // Twice, as the install asks, before and after the database is in place.
    ASSERT_TRUE(registerDataSource(kDataSourceName, kDataSourceDriver, folders.databaseFile(), &detail)) << detail.toStdString();
    copyTree(qEnvironmentVariable("LORVANE_BINARY_DIR") + "/Data", folders.data());
    ASSERT_TRUE(registerDataSource(kDataSourceName, kDataSourceDriver, folders.databaseFile(), &detail)) << detail.toStdString();

    const QString ini = QString::fromUtf8(readAll(odbc + "/odbc.ini"));
    EXPECT_EQ(ini.count("[Lorvane]"), 1) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Driver") && ini.contains("SQLite3")) << ini.toStdString();
    EXPECT_TRUE(ini.contains(folders.databaseFile())) << ini.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup-test");
        db.setDatabaseName("Lorvane");
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM LorvaneName")) << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("setup-test");
}

TEST_F(SetupTest, DataSourceForAMissingDriverIsRefused) {
    QString detail;
    EXPECT_FALSE(registerDataSource(kDataSourceName, "No Such Driver", root + "/Lorvane.db", &detail));
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_FALSE(readAll(odbc + "/odbc.ini").contains("[Lorvane]"));
}

TEST_F(SetupTest, ShortcutEntryAndDesktopFolder) {
    EXPECT_EQ(desktopEntry("/opt/lorvane"), QByteArray("[Desktop Entry]\n"
                                                       "Type=Application\n"
                                                       "Name=ЛОРВЕЙН\n"
                                                       "Exec=\"/opt/lorvane/lorvane\"\n"
                                                       "Path=/opt/lorvane\n"
                                                       "Terminal=false\n"));
    // Quoting of the Exec key, then the entry's own backslash escape.
    const QString odd = "/opt/Лор вейн $1 %u \"q\" a\\b";
    const QString entry = QString::fromUtf8(desktopEntry(odd));
    EXPECT_TRUE(entry.contains("Exec=\"/opt/Лор вейн \\\\$1 %%u \\\\\"q\\\\\" a\\\\\\\\b/lorvane\"\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("Path=/opt/Лор вейн $1 %u \"q\" a\\\\b\n")) << entry.toStdString();

    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(desktopFolder(), home + "/Desktop");
    QDir().mkpath(home + "/.config");
    writeBytes(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");
    EXPECT_EQ(desktopFolder(), home + "/Рабочий стол");
    setenv("HOME", "", 1);
    EXPECT_EQ(desktopFolder(), QString());

    writeShortcut(root, "/opt/lorvane");
    EXPECT_EQ(readAll(root + "/ЛОРВЕЙН.desktop"), desktopEntry("/opt/lorvane"));
    EXPECT_TRUE(QFileInfo(root + "/ЛОРВЕЙН.desktop").isExecutable());
}

TEST_F(SetupTest, WholeInstall) {
    const QString dist = makeDistribution();
    const QString prog = root + "/opt/lorvane";
    writeBytes(home + "/Desktop/ЛОРВЕЙН.desktop", "old");
    TForm1 w({dist, prog});
    std::vector<int> exits;
    QObject::connect(&w, &TForm1::exitRequested, [&](int code) { exits.push_back(code); });
    w.RadioGroup1->item(4)->click();
    w.CSpinEdit1->setValue(7);
    w.RadioGroup2->item(0)->click();
    w.SpeedButton1->click();

    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(w.CheckBox1->isChecked() && w.CheckBox2->isChecked() && w.CheckBox3->isChecked());
    EXPECT_EQ(w.SpeedButton1->text(), "Стоп");
    EXPECT_TRUE(QFileInfo(prog + "/Data/Recovery").isDir());
    for (const QString& n : QDir(dist + "/Work").entryList(QDir::Files)) {
        if (!n.startsWith("NumberComPort")) {
            EXPECT_EQ(readAll(prog + "/" + n), readAll(dist + "/Work/" + n)) << n.toStdString();
        }
    }
    EXPECT_EQ(readAll(prog + "/Data/Lorvane.db"), readAll(dist + "/Data/Lorvane.db"));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('7', '7'));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cpy"), portFile('7', '7'));
    EXPECT_EQ(readAll(home + "/Desktop/ЛОРВЕЙН.desktop"), desktopEntry(prog));
    EXPECT_TRUE(readAll(odbc + "/odbc.ini").contains(QFile::encodeName(prog + "/Data/Lorvane.db")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup-install");
        db.setDatabaseName("Lorvane");
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM MeasurmentMenu")) << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("setup-install");
}

TEST_F(SetupTest, AReinstallKeepsTheArchiveAndTheMenuThatNamesItsMethods) {
    const QString dist = makeDistribution();
    const QString prog = root + "/opt/lorvane";
    QDir().mkpath(prog + "/Data");
    writeBytes(prog + "/Data/Lorvane.db", "the clinic's examinations");
    writeBytes(prog + "/MenuMeasurment.cfg", "the clinic's menu");
    writeBytes(prog + "/ActivMeasurment.cfg", "the clinic's default");
    writeBytes(prog + "/TestLorvane.cfg", "old");
    TForm1 w({dist, prog});
    w.SpeedButton1->click();
    EXPECT_EQ(readAll(prog + "/Data/Lorvane.db"), QByteArray("the clinic's examinations"));
    EXPECT_EQ(readAll(prog + "/MenuMeasurment.cfg"), QByteArray("the clinic's menu"));
    EXPECT_EQ(readAll(prog + "/ActivMeasurment.cfg"), QByteArray("the clinic's default"));
    EXPECT_EQ(readAll(prog + "/MenuMeasurment.cpy"), readAll(dist + "/Work/MenuMeasurment.cpy")) << "none there before";
    EXPECT_EQ(readAll(prog + "/TestLorvane.cfg"), readAll(dist + "/Work/TestLorvane.cfg")) << "the other files are new";
    for (const QString& n : QDir(dist + "/Data").entryList(QDir::Files)) {
        if (n != "Lorvane.db") {
            EXPECT_TRUE(QFileInfo::exists(prog + "/Data/" + n)) << n.toStdString();
        }
    }
}

TEST_F(SetupTest, InstallWithoutWorkFolderAndRefusedDataSource) {
    const QString dist = makeDistribution(false);
    // A folder where the data sources' file should be: every registration is refused.
    ASSERT_TRUE(QDir().mkpath(odbc + "/odbc.ini"));
    const QString prog = root + "/prog";
    TForm1 w({dist, prog});
    std::vector<int> exits;
    QObject::connect(&w, &TForm1::exitRequested, [&](int code) { exits.push_back(code); });
    w.SpeedButton1->click();

    EXPECT_EQ(exits, std::vector<int>{1});
    const QString dsn = "Ошибка: Произошла ошибка во время создания DSN";
    EXPECT_EQ(messages.join("\n").toStdString(),
              QStringList({dsn, "Ошибка: Не найдена папка «" + dist + "/Work»: её файлы не скопированы", dsn}).join("\n").toStdString());
    EXPECT_TRUE(w.CheckBox1->isChecked() && w.CheckBox2->isChecked() && w.CheckBox3->isChecked());
    EXPECT_EQ(QDir(prog).entryList(QDir::Files), (QStringList{"NumberComPort.cfg", "NumberComPort.cpy"}));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('1', '1'));
    EXPECT_TRUE(QFileInfo::exists(prog + "/Data/Lorvane.db"));
    EXPECT_TRUE(QFileInfo::exists(home + "/Desktop/ЛОРВЕЙН.desktop"));
}

TEST_F(SetupTest, FailedInstallStopsAndStaysOpen) {
    const QString dist = makeDistribution();
    // A plain file where the program folder should go: no folder, no copy.
    writeBytes(root + "/blocked", "file");
    const QString prog = root + "/blocked/lorvane";
    TForm1 w({dist, prog});
    std::vector<int> exits;
    QObject::connect(&w, &TForm1::exitRequested, [&](int code) { exits.push_back(code); });
    w.SpeedButton1->click();

    EXPECT_TRUE(exits.empty());
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages[0].startsWith("Ошибка: Не удаётся создать файл «" + prog + "/")) << messages[0].toStdString();
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_FALSE(w.CheckBox2->isChecked());
    EXPECT_EQ(w.SpeedButton1->text(), "Стоп");
    EXPECT_FALSE(QFileInfo::exists(home + "/Desktop/ЛОРВЕЙН.desktop"));

    // A second press only changes the caption.
    w.SpeedButton1->click();
    EXPECT_EQ(w.SpeedButton1->text(), "Пуск");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(exits.empty());
    w.SpeedButton2->click();
    EXPECT_EQ(exits, std::vector<int>{1});
}

TEST_F(SetupTest, NoHomeEndsAfterThePortFile) {
    const QString dist = makeDistribution();
    setenv("HOME", "", 1);
    const QString prog = root + "/prog";
    TForm1 w({dist, prog});
    std::vector<int> exits;
    QObject::connect(&w, &TForm1::exitRequested, [&](int code) { exits.push_back(code); });
    w.SpeedButton1->click();

    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_EQ(messages.join("\n").toStdString(), "Выполните эту операцию вручную: Невожможно поместить иконку на рабочее поле");
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('1', '1'));
    EXPECT_FALSE(w.CheckBox2->isChecked());
}

TEST_F(SetupTest, CommandLineFoldersAreChecked) {
    const QString exe = qEnvironmentVariable("LORVANE_BINARY_DIR") + "/setup/lorvane-setup";
    struct Case {
        QStringList args;
        QString message;
    };
    for (const Case& c : {Case{{"--target", "opt/lorvane"}, "message: Ошибка: Недопустимая папка «opt/lorvane»: путь не от корня"},
                          Case{{"--target", "/"}, "message: Ошибка: Недопустимая папка «/»: корневая папка"},
                          Case{{"--target", root + "/prog", root + "/none"}, "message: Ошибка: Не найдена папка установки «" + root + "/none»"}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LORVANE_MESSAGES", "stderr");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(exe, c.args);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(" ").toStdString();
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(c.message)) << c.message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/prog"));
}
