// The installer: port file, folder copy, data source, shortcut and the whole install sequence.
#include "setup/InstallSteps.h"
#include "setup/OdbcRegistration.h"
#include "setup/SetupMessages.h"
#include "setup/SetupWindow.h"
#include "tests/support/TextFit.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sql.h>
#include <odbcinst.h>

#include <cstdlib>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace lv::setup;

namespace {

// A file that cannot be opened and an empty file both give an empty array. A comparison with
// expected content therefore also catches a missing file, but an empty result alone does not prove
// that the file exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content, since WriteOnly truncates. The ASSERT can stand here only because
// the function returns void; on failure it leaves this helper and marks the test as failed, but
// the calling test goes on with its next line.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The bytes repeat only every 256, as 7 and 256 have no common factor. Offset 0 holds 3 and offset
// 50000 holds 51 (50000 mod 256 is 80, and 80 * 7 + 3 wraps to 51), so a 50000-byte piece that is
// dropped, doubled or put in the wrong place changes the comparison.
QByteArray pattern(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) b[i] = char(i * 7 + 3);
    return b;
}

// Takes only the files directly in the folder, not its subfolders. QFile::copy refuses to
// overwrite, so a file already in the target stays as it is; a test that needs a fresh copy has to
// remove the old one first.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& n : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + n, to + "/" + n);
}

// Uses lstat, so a symbolic link is judged itself and not the file it names. The mask keeps the
// setgid bit besides the nine permission bits, which the shared install needs (02775). A missing
// file gives 0, which equals none of the modes expected in the tests.
mode_t modeOfFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Like modeOfFile it does not follow links; a file that cannot be examined gives gid_t(-1).
gid_t groupOfFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// Rows of a table in an SQLite file, through the SQLite3 ODBC driver; -1 when it cannot be asked.
int rowsIn(const QString& file, const QString& table) {
    // Stays -1 if the driver, the file or the table fails, so callers can tell a table without
    // rows (0) from a table that is not there (-1).
    int n = -1;
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase or QSqlQuery left on
        // a connection when removeDatabase() is called. The query sits one block deeper still, so
        // it is gone before close().
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup-rows");
        db.setDatabaseName("DRIVER={SQLite3};Database=" + file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT COUNT(*) FROM " + table) && q.next()) n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("setup-rows");
    return n;
}

// Runs one statement over a connection of its own and closes it again, so no lock on the archive
// is left when the installer is started next. The result is false both when the file does not open
// and when the statement fails.
bool execIn(const QString& file, const QString& sql) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup-exec");
        db.setDatabaseName("DRIVER={SQLite3};Database=" + file);
        // The temporary query ends with this statement, before the connection is closed and
        // removed below.
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase("setup-exec");
    return ok;
}

// unixODBC keeps what it has read for 20 s and forgets it on any write of its own. Tests change
// the configuration behind its back, and then have it write a scratch file.
void forgetOdbcReads(const QString& scratch) {
    // With a null key the call asks for the whole section to be removed, so the scratch file
    // gathers no entries. What matters is that it goes through unixODBC's own write function.
    SQLWritePrivateProfileString("Scratch", nullptr, nullptr, QFile::encodeName(scratch).constData());
}

// Sends a real press and release to the middle of the button rather than calling its slot, so a
// disabled button does not react, just as for a user.
void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

// A private home and ODBC configuration, and the installer's messages taken instead of shown.
class SetupTest : public ::testing::Test {
protected:
    // Order matters here: the folders and variables come first, then the driver list, then the
    // dropping of what unixODBC has read, so that the first ODBC call of the test sees this test's
    // configuration and not that of the test before.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        home = root + "/home";
        // unixODBC keeps the first configuration folder it sees for the whole process: one for all tests.
        static QTemporaryDir odbcDir;
        odbc = odbcDir.path();
        // The path stays the same for all tests, so its content is cleared instead: each test
        // starts without an odbc.ini, whatever the previous one registered.
        QDir(odbc).removeRecursively();
        QDir().mkpath(home + "/Desktop");
        QDir().mkpath(odbc);
        // The installer finds the desktop and the data sources through these variables. Pointing
        // them into temporary folders keeps the tests away from the real user's desktop and
        // configuration.
        setenv("HOME", qPrintable(home), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(home + "/.config"), 1);
        setenv("ODBCSYSINI", qPrintable(odbc), 1);
        setenv("ODBCINI", qPrintable(odbc + "/odbc.ini"), 1);
        // The driver list is copied from the system, since ODBCSYSINI now hides the real one.
        // Tests may change the copy freely; without a "SQLite3" entry in it the archive could not
        // be opened.
        writeBytes(odbc + "/odbcinst.ini", readAll("/etc/odbcinst.ini"));
        forgetOdbcReads(root + "/scratch.ini");
        // Each message is kept as "caption: text", the form all expectations on `messages` use.
        setMessageSink([this](const QString& text, const QString& caption) { messages.push_back(caption + ": " + text); });
    }
    // The sink holds a pointer to this fixture, which is destroyed after the test, so it has to be
    // taken out before that.
    void TearDown() override { setMessageSink({}); }

    // A copy of the build's distribution folder (Work with the program, Data with the archive).
    QString makeDistribution(bool withWork = true, bool withData = true) {
        // Always builds the same folder, root + "/dist", and copyTree leaves existing files alone.
        // A second call in one test therefore restores only what is missing and does not undo
        // changed or added files.
        const QString built = qEnvironmentVariable("LORVANE_BINARY_DIR") + "/dist";
        const QString dist = root + "/dist";
        QDir().mkpath(dist);
        if (withWork) copyTree(built + "/Work", dist + "/Work");
        if (withData) copyTree(built + "/Data", dist + "/Data");
        return dist;
    }

    // The window of an install into `prog`, shown, with its end codes collected in `exits`.
    std::unique_ptr<TForm1> window(const QString& dist, const QString& prog, bool shared = false, const QString& group = {}) {
        auto w = std::make_unique<TForm1>(SetupOptions{dist, prog, shared, group});
        // The exit code is recorded and the window stays open, so a test can still look at its
        // boxes and captions. Tests read `exits` right after the click returns, as the whole
        // install runs inside it.
        QObject::connect(w.get(), &TForm1::exitRequested, [this](int code) { exits.push_back(code); });
        w->show();
        // Waiting until the window is exposed makes sure that its layout is done before any click
        // is aimed at the middle of a button.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // Removes the whole tree when the fixture goes. Tests that take write permission from a folder
    // give it back afterwards, as otherwise its files could not be deleted.
    QTemporaryDir tmp;
    QString root, home, odbc;
    QStringList messages;
    std::vector<int> exits;
};

const QByteArray kLine1 = QByteArray::fromHex("cdeeece5f020efeef0f2e020e4ebff20efeeebedeee3ee20cbeef0e2e5e9ede0203d20");
const QByteArray kLine2 = QByteArray::fromHex("cdeeece5f020efeef0f2e020e4ebff20f1eeeaf0e0f9b8ededeee3ee20cbeef0e2e5e9ede0203d20");

// The expected content of both port files: two lines ending in CR LF, each closed by one digit.
// The lengths are 35 + 1 + 2 and 40 + 1 + 2, which makes the 81 bytes checked in PortFile.
QByteArray portFile(char d1, char d2) { return kLine1 + d1 + "\r\n" + kLine2 + d2 + "\r\n"; }

// `prog` is the new program folder, to which the archive's place is added here, while `left` is
// already the full path of the archive that the data source named before.
QString movedMessage(const QString& prog, const QString& left) {
    return "Установка: Источник данных «Lorvane» теперь указывает на архив «" + prog +
           "/Data/Lorvane.db», его открывает и программа прежней установки; архив «" + left + "» больше не используется";
}

}  // namespace

// Items 0 to 3 stand for the digits 1 to 4. Item 4 takes the digit from the spin value, tried with
// both ends of its range, 0 and 9, and one value between. Both lines of the file carry the same
// digit.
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
    auto w = window(root, root + "/prog");
    EXPECT_EQ(w->RadioGroup1->itemIndex(), 0);
    EXPECT_EQ(w->RadioGroup2->itemIndex(), 1);
    EXPECT_EQ(w->CSpinEdit1->value(), 1);
    EXPECT_FALSE(w->CSpinEdit1->isEnabled());
    click(w->RadioGroup1->item(2));
    EXPECT_EQ(w->CSpinEdit1->value(), 3);
    EXPECT_FALSE(w->CSpinEdit1->isEnabled());
    click(w->RadioGroup1->item(4));
    // Only the last item opens the field for input. It starts from the digit of the item chosen
    // before, here 3, and not from a default.
    EXPECT_TRUE(w->CSpinEdit1->isEnabled());
    EXPECT_EQ(w->CSpinEdit1->value(), 3);
    // The field holds one digit.
    w->CSpinEdit1->setValue(12);
    // A value set by code is brought to the nearest end of the range without a message. Typed
    // input behaves otherwise: it is refused and reported.
    EXPECT_EQ(w->CSpinEdit1->value(), 9);
    EXPECT_TRUE(messages.isEmpty());

    // Port 0 may be chosen; the operator is told what it leads to.
    w->CSpinEdit1->setValue(1);
    // One step down from 1 reaches 0 by the keyboard, the way an operator would get there.
    QTest::keyClick(w->CSpinEdit1, Qt::Key_Down);
    EXPECT_EQ(w->CSpinEdit1->value(), 0);
    EXPECT_EQ(messages.join("\n").toStdString(),
              "Внимание: Порт 0 не существует: с ним программа при каждом запуске будет сообщать «Не определён порт»");
    QTest::keyClick(w->CSpinEdit1, Qt::Key_Up);
    click(w->RadioGroup1->item(0));
    // Leaving 0 again, by the key or by choosing another item, gives no second message.
    EXPECT_EQ(messages.size(), 1);

    // An existing file and its backup are replaced whole.
    const QString prog = root + "/prog";
    QDir().mkpath(prog);
    // The old file is longer than the 81 bytes that replace it, so any remainder left by writing
    // over it in place would show in the comparison.
    writeBytes(prog + "/NumberComPort.cfg", QByteArray(200, 'x'));
    writePortFile(prog, portFileBytes(2, 3));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('3', '3'));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cpy"), portFile('3', '3'));
    // Hidden files are counted too, so a temporary file left by the writing would make it three.
    EXPECT_EQ(QDir(prog).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// "Другой" takes one digit, as the port file holds one: anything else typed or pasted is refused
// with a message and the digit stays; an emptied field does not start the install.
TEST_F(SetupTest, ThePortFieldRefusesWhatThePortFileCannotHold) {
    const QString dist = makeDistribution();
    const QString prog = root + "/prog";
    auto w = window(dist, prog);
    click(w->RadioGroup1->item(4));
    PortField* field = w->CSpinEdit1;
    auto* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Lets queued events run before the field and the messages are read. The further rounds pick
    // up what the handlers of an earlier round have queued.
    auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    const QString r = "Внимание: ";
    struct Case {
        const char* what;
        QString keys, pasted;
        QString shown;
        QStringList said;
    };
    // The message quotes the text the field would have held. Typing 255 over the selected 1 first
    // gives 2; the next 5 would make 25 and is refused, and so is the last one, hence two equal
    // messages and a 2 in the field. A letter is quoted alone, as it would replace the selected
    // digit. A pasted 256 is refused whole and not shortened to 2.
    for (const Case& c : {Case{"255 typed over the digit", "255", {}, "2",
                               {r + portRefusedMessage("25", "2"), r + portRefusedMessage("25", "2")}},
                          Case{"letters typed", "abc", {}, "1",
                               {r + portRefusedMessage("a", "1"), r + portRefusedMessage("b", "1"), r + portRefusedMessage("c", "1")}},
                          Case{"256 pasted", {}, "256", "1", {r + portRefusedMessage("256", "1")}},
                          Case{"a digit typed", "7", {}, "7", {}}}) {
        SCOPED_TRACE(c.what);
        // Every case starts from the digit 1. The messages are cleared only after the events have
        // run, so nothing from the previous case is counted in this one.
        field->setValue(1);
        settle();
        messages.clear();
        // The click comes before the selection, since a click in the text drops what is selected.
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTest::keySequence(edit, QKeySequence::SelectAll);
        if (!c.keys.isEmpty()) QTest::keyClicks(edit, c.keys);
        if (!c.pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(c.pasted);
            QTest::keySequence(edit, QKeySequence::Paste);
        }
        settle();
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(field->value(), c.shown.toInt());
        EXPECT_EQ(messages.join("\n").toStdString(), c.said.join("\n").toStdString());
    }

    // Emptied, the field keeps no port: the start asks for one and nothing is installed.
    messages.clear();
    // The last case left a single 7 with the cursor behind it, so one Backspace empties the field.
    QTest::keyClick(edit, Qt::Key_Backspace);
    click(w->SpeedButton1);
    settle();
    EXPECT_EQ(messages.join("\n").toStdString(), (r + portMissingMessage()).toStdString());
    EXPECT_TRUE(exits.empty());
    // The check of the port comes before the first step of the install: no box is ticked and the
    // program folder is not even created.
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_FALSE(QFileInfo::exists(prog));
    // Given a digit, the same start installs with it.
    messages.clear();
    // A start refused for a missing port does not use up the button: the next press installs at
    // once. After a failed install it is different, as FailedInstallStopsAndStaysOpen shows.
    QTest::keyClicks(edit, "5");
    click(w->SpeedButton1);
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('5', '5'));
}

// The window as the installer shows it: every caption has its room, and the radio buttons lie
// clear of their groups' frames and titles. LORVANE_TEXTFIT_SHOTS=folder keeps a PNG of it.
TEST_F(SetupTest, EveryCaptionOfTheWindowFits) {
    auto w = window(root, root + "/prog");
    // Chooses the item that enables the number field, so the window is measured with the field in
    // use.
    click(w->RadioGroup1->item(4));
    const QString shots = qEnvironmentVariable("LORVANE_TEXTFIT_SHOTS");
    if (!shots.isEmpty()) w->grab().save(QDir(shots).filePath("setup.png"));
    const QStringList cuts = lvtest::TextFit(w.get(), true).check();
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();
    // Each item is where a click on it chooses it.
    for (RadioGroup* g : {w->RadioGroup1, w->RadioGroup2})
        for (int i = 0; g->item(i); ++i) {
            // The loop ends at the first index without a button, so it covers groups of any length
            // and needs no change when an item is added.
            click(g->item(i));
            EXPECT_EQ(g->itemIndex(), i);
        }
}

TEST_F(SetupTest, CopyInPiecesWithTheModesOfNewFiles) {
    const QString src = root + "/src", dst = root + "/dst";
    QDir().mkpath(src + "/sub");
    QDir().mkpath(dst);
    // The sizes lie around the copying step of 50000 bytes: nothing, exactly one piece, one byte
    // more, and two pieces with a remainder. The last file bears the program's name, which decides
    // its mode.
    const std::vector<std::pair<QString, qint64>> files = {{"a.bin", 0}, {"b.bin", 50000}, {"c.bin", 50001}, {"d.bin", 120000}, {"lorvane", 10}};
    for (auto& [name, size] : files) writeBytes(src + "/" + name, pattern(size));
    // Three things beside the plain copy: a subfolder, which is not to be copied, an older b.bin,
    // which is to be replaced, and a file of the user's own, which is to stay.
    writeBytes(src + "/sub/inner.cfg", "x");
    writeBytes(dst + "/b.bin", "old");
    writeBytes(dst + "/mine.txt", "kept");
    // A read-only distribution, as on a CD: its modes are not taken over.
    for (auto& [name, size] : files) ::chmod(QFile::encodeName(src + "/" + name).constData(), 0444);
    ::chmod(QFile::encodeName(src + "/d.bin").constData(), 0555);
    ::chmod(QFile::encodeName(src).constData(), 0555);
    // Under this mask a newly created file would get at most 0600. The expected 0644 and 0755
    // therefore show that the modes are set explicitly and do not depend on the umask of whoever
    // runs the installer.
    const mode_t oldMask = ::umask(077);

    std::map<QString, std::vector<qint64>> steps;
    // The callback gets the file's name, the bytes copied so far and the full size. It is called
    // once at position 0 and then after each piece.
    ASSERT_TRUE(copyFolder(src, dst, [&](const QString& n, qint64 pos, qint64 size) {
        steps[n].push_back(pos);
        EXPECT_EQ(size, QFileInfo(src + "/" + n).size());
    }));
    ::umask(oldMask);
    ::chmod(QFile::encodeName(src).constData(), 0755);
    // An empty file is still reported once, at 0, and has no second call for its end.
    EXPECT_EQ(steps["a.bin"], (std::vector<qint64>{0}));
    EXPECT_EQ(steps["b.bin"], (std::vector<qint64>{0, 50000}));
    // The last piece is a single byte; for b.bin, which ends exactly on the step, there must be no
    // extra empty piece.
    EXPECT_EQ(steps["c.bin"], (std::vector<qint64>{0, 50000, 50001}));
    EXPECT_EQ(steps["d.bin"], (std::vector<qint64>{0, 50000, 100000, 120000}));
    for (auto& [name, size] : files) {
        EXPECT_EQ(readAll(dst + "/" + name), pattern(size)) << name.toStdString();
        // Only the file named "lorvane" becomes executable. The source's modes play no part: d.bin
        // was 0555 there and still ends as 0644.
        EXPECT_EQ(modeOfFile(dst + "/" + name), name == "lorvane" ? 0755u : 0644u) << name.toStdString();
    }
    EXPECT_EQ(readAll(dst + "/mine.txt"), "kept");
    EXPECT_FALSE(QFileInfo::exists(dst + "/sub"));
    // The five copied files and mine.txt. Hidden names are included so that a leftover temporary
    // file would be noticed.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

TEST_F(SetupTest, CopyIsAllOrNoneAndNeverWritesThroughALink) {
    const QString src = root + "/src", dst = root + "/dst";
    QDir().mkpath(src);
    QDir().mkpath(dst);
    writeBytes(src + "/a.cfg", "new a");
    writeBytes(src + "/b.cfg", "new b");
    writeBytes(src + "/c.cfg", "new c");
    // A link in the program folder to a file elsewhere.
    writeBytes(root + "/outside.txt", "outside");
    // Opening a.cfg for writing would follow this link and change outside.txt; the copy has to put
    // a new file in the link's place instead.
    ASSERT_TRUE(QFile::link(root + "/outside.txt", dst + "/a.cfg"));
    // A folder in the way of b.cfg: the copy stops there, and nothing is replaced.
    QDir().mkpath(dst + "/b.cfg");

    // The exception is carried out of the catch block so that a copy that does not throw fails the
    // test at the ASSERT below instead of passing unnoticed.
    std::optional<InstallError> error;
    try {
        copyFolder(src, dst);
    } catch (const InstallError& e) {
        error = e;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "Не удаётся заменить файл «" + dst + "/b.cfg»: на этом месте находится папка");
    // Nothing stood in the way of a.cfg, yet it is not replaced either: one file that cannot be
    // replaced keeps all the others from changing.
    EXPECT_TRUE(QFileInfo(dst + "/a.cfg").isSymLink());
    EXPECT_EQ(readAll(root + "/outside.txt"), "outside");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.cfg"});

    // Without the folder in the way the link itself is replaced; its target stays.
    QDir(dst + "/b.cfg").removeRecursively();
    ASSERT_TRUE(copyFolder(src, dst));
    EXPECT_FALSE(QFileInfo(dst + "/a.cfg").isSymLink());
    EXPECT_EQ(readAll(dst + "/a.cfg"), "new a");
    EXPECT_EQ(readAll(root + "/outside.txt"), "outside");

    // A source folder that is not there copies nothing.
    EXPECT_FALSE(copyFolder(root + "/none", dst));
}

TEST(SetupFolders, CheckedFolders) {
    struct Case {
        QString raw, clean;
    };
    // The lengths add up to the limit exactly: 1 + 200 + 1 + 200 + 1 + 85 = 488 bytes, with each
    // name well under the 255 bytes that a single name may have.
    const QString name255(255, 'n'), path488 = "/" + QString(200, 'p') + "/" + QString(200, 'p') + "/" + QString(85, 'p');
    // An empty result means refused. "/.." is cleaned to "/" first and then refused as the root
    // folder, and control characters are refused wherever they stand. The last case has only 245
    // characters, but 244 of them take two bytes, which makes 489 bytes, and its single name is
    // over 255 bytes as well.
    for (const Case& c : {Case{"/opt/lorvane", "/opt/lorvane"}, Case{"/opt/../opt/lorvane/", "/opt/lorvane"},
                          Case{"/opt/Лорвейн 7", "/opt/Лорвейн 7"}, Case{"", ""}, Case{"opt/lorvane", ""}, Case{"/", ""},
                          Case{"/..", ""}, Case{"/opt/lor\nvane", ""}, Case{QString("/opt/lor") + QChar(0x7f) + "vane", ""},
                          Case{"/opt/" + name255, "/opt/" + name255}, Case{"/opt/" + name255 + "n", ""}, Case{path488, path488},
                          Case{path488 + "p", ""}, Case{"/" + QString(244, QChar(0x044F)), ""}}) {
        QString problem;
        EXPECT_EQ(checkProgramFolder(c.raw, &problem), c.clean) << c.raw.toStdString();
        // A reason is given exactly when the folder is refused, so a caller may rely on either
        // sign.
        EXPECT_EQ(problem.isEmpty(), !c.clean.isEmpty()) << c.raw.toStdString();
    }
    QString problem;
    checkProgramFolder(path488 + "p", &problem);
    EXPECT_EQ(problem, "Недопустимая папка «" + path488 + "p»: путь длиннее 488 байт (буква кириллицы занимает два байта)");
    // The distribution's folder need not fit the data source.
    EXPECT_EQ(checkFolder(path488 + "p", nullptr), path488 + "p");
}

TEST_F(SetupTest, DataSourceRegisteredAndOpenedThroughQodbc) {
    const QString prog = root + "/prog";
    Folders folders{prog};
    createFolders(folders);
    QString detail;
    // Twice, as a reinstall asks again.
    ASSERT_TRUE(registerDataSource(kDataSourceName, kDataSourceDriver, folders.databaseFile(), &detail)) << detail.toStdString();
    // The archive arrives only after the first registration, which has to succeed without it:
    // registering writes the configuration and does not need the file to exist yet.
    copyTree(qEnvironmentVariable("LORVANE_BINARY_DIR") + "/Data", folders.data());
    ASSERT_TRUE(registerDataSource(kDataSourceName, kDataSourceDriver, folders.databaseFile(), &detail)) << detail.toStdString();

    const QString ini = QString::fromUtf8(readAll(odbc + "/odbc.ini"));
    // The second registration has to replace the section, not add another of the same name.
    EXPECT_EQ(ini.count("[Lorvane]"), 1) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Driver") && ini.contains("SQLite3")) << ini.toStdString();
    EXPECT_TRUE(ini.contains(folders.databaseFile())) << ini.toStdString();
    // Saves of two operators wait for each other, and a save is on the disk when it ends.
    EXPECT_TRUE(ini.contains(QRegularExpression("Timeout\\s*=\\s*10000"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QRegularExpression("SyncPragma\\s*=\\s*FULL"))) << ini.toStdString();
    EXPECT_EQ(existingDriver(kDataSourceName), "SQLite3");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup-test");
        // Connects by the data source's name alone, so the driver and the path must come from the
        // registered section. The rowsIn and execIn helpers go around it by naming the driver and
        // file directly.
        db.setDatabaseName("Lorvane");
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        {
            QSqlQuery q(db);
            // Asking for a table matters, because SQLite opens a missing file as a new empty
            // database: a wrong path would still pass the open() above and fail only here.
            EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM LorvaneName")) << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("setup-test");
}

TEST_F(SetupTest, DataSourceForAMissingDriverIsRefused) {
    QString detail;
    EXPECT_FALSE(registerDataSource(kDataSourceName, "No Such Driver", root + "/Lorvane.db", &detail));
    // The caller gets a reason along with the refusal, and nothing is written: a half-made section
    // would name a driver that cannot be loaded.
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_FALSE(readAll(odbc + "/odbc.ini").contains("[Lorvane]"));
    EXPECT_EQ(existingDriver(kDataSourceName), "");
}

TEST_F(SetupTest, ADataSourceOfAnotherDriverIsKeptAndOneOfSqliteFollowsTheInstall) {
    const QString dist = makeDistribution();
    const QString prog = root + "/opt/lorvane";
    struct Case {
        QByteArray ini;
        bool kept;
    };
    // The driver may be given by its registered name or by the path of its library; both forms of
    // a foreign driver have to be recognised. The third source uses SQLite, so the install may
    // point it at its own archive.
    for (const Case& c : {Case{"[Lorvane]\nDriver=PostgreSQL Unicode\nServername=archive.clinic\nDatabase=lorvane\n", true},
                          Case{"[Lorvane]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\nServername=archive.clinic\n", true},
                          Case{"[Lorvane]\nDriver=SQLite3\nDatabase=/elsewhere/Data/Lorvane.db\n", false}}) {
        SCOPED_TRACE(c.ini.toStdString());
        writeBytes(odbc + "/odbc.ini", c.ini);
        // The file was just written past unixODBC, which could otherwise answer with the section
        // of the previous case.
        forgetOdbcReads(root + "/scratch.ini");
        messages.clear();
        exits.clear();
        auto w = window(dist, prog);
        click(w->SpeedButton1);
        EXPECT_EQ(exits, std::vector<int>{1});
        // The box is ticked in all three cases: leaving a foreign source as it is counts as a
        // finished step and does not stop the install.
        EXPECT_TRUE(w->CheckBox3->isChecked());
        if (c.kept) {
            // Compared byte for byte, so even a rewrite with the same meaning but other spacing
            // would fail.
            EXPECT_EQ(readAll(odbc + "/odbc.ini"), c.ini);
            ASSERT_EQ(messages.size(), 1);
            // Only the two ends of the message are compared, as the driver's name between them
            // differs from case to case.
            EXPECT_TRUE(messages[0].startsWith("Установка: Источник данных «Lorvane» уже настроен для драйвера «"))
                << messages[0].toStdString();
            EXPECT_TRUE(messages[0].endsWith("» и оставлен как есть; установленный архив «" + prog + "/Data/Lorvane.db» он не использует"))
                << messages[0].toStdString();
        } else {
            EXPECT_EQ(messages.join("\n").toStdString(), movedMessage(prog, "/elsewhere/Data/Lorvane.db").toStdString());
            EXPECT_TRUE(readAll(odbc + "/odbc.ini").contains(QFile::encodeName(prog + "/Data/Lorvane.db")));
            EXPECT_FALSE(readAll(odbc + "/odbc.ini").contains("elsewhere"));
        }
    }
}

// A second installation elsewhere takes the data source over: the operator learns which archive
// the programs now open and which one is left. A reinstall in the same folder says nothing.
TEST_F(SetupTest, AnInstallIntoAnotherFolderSaysWhichArchiveTheDataSourceLeaves) {
    const QString dist = makeDistribution();
    const QString first = root + "/opt/lorvane", second = root + "/srv/Лорвейн";
    struct Step {
        QString prog;
        QStringList said;
    };
    // Each step starts from the state the previous one left. The first finds no source and is
    // silent, the second moves it and names the archive left behind, the third repeats the same
    // folder and is silent, and the fourth moves it back.
    for (const Step& s : {Step{first, {}}, Step{second, {movedMessage(second, first + "/Data/Lorvane.db")}}, Step{second, {}},
                          Step{first + "/", {movedMessage(first, second + "/Data/Lorvane.db")}}}) {
        SCOPED_TRACE(s.prog.toStdString());
        messages.clear();
        exits.clear();
        // The window is a temporary that lives until the end of this statement, long enough for
        // the install, which runs inside the click.
        click(window(dist, QDir::cleanPath(s.prog))->SpeedButton1);
        EXPECT_EQ(exits, std::vector<int>{1});
        EXPECT_EQ(messages.join("\n").toStdString(), s.said.join("\n").toStdString());
        EXPECT_EQ(existingDatabase(kDataSourceName), QDir::cleanPath(s.prog) + "/Data/Lorvane.db");
    }
    // The same folder reached through a link is no other archive.
    ASSERT_TRUE(QFile::link(first, root + "/linked"));
    messages.clear();
    // The path differs as text but leads to the same file, so comparing the strings alone would
    // wrongly announce a move.
    click(window(dist, root + "/linked")->SpeedButton1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // Both archives are still there: nothing of the first installation is removed.
    EXPECT_TRUE(QFileInfo::exists(first + "/Data/Lorvane.db") && QFileInfo::exists(second + "/Data/Lorvane.db"));
}

TEST_F(SetupTest, ShortcutEntryMenuEntryAndDesktopFolder) {
    EXPECT_EQ(desktopEntry("/opt/lorvane"), QByteArray("[Desktop Entry]\n"
                                                       "Type=Application\n"
                                                       "Name=ЛОРВЕЙН\n"
                                                       "Exec=\"/opt/lorvane/lorvane\"\n"
                                                       "Path=/opt/lorvane\n"
                                                       "Terminal=false\n"));
    EXPECT_EQ(menuEntry("/opt/lorvane"), desktopEntry("/opt/lorvane") + "Categories=Science;MedicalSoftware;\n");
    // Quoting of the Exec key, then the entry's own backslash escape.
    const QString odd = "/opt/Лор вейн $1 %u \"q\" a\\b";
    const QString entry = QString::fromUtf8(desktopEntry(odd));
    // Two layers of escaping, applied in order. Quoting for Exec turns $ into \$, and the entry's
    // own escape then doubles the backslash to \\$. A quote becomes \\" the same way, and a single
    // backslash ends as four. The percent sign is doubled, since Exec would otherwise read %u as a
    // field code.
    EXPECT_TRUE(entry.contains("Exec=\"/opt/Лор вейн \\\\$1 %%u \\\\\"q\\\\\" a\\\\\\\\b/lorvane\"\n")) << entry.toStdString();
    // Path is no command line and gets only the second layer: one backslash becomes two, and $, %
    // and quotes stay as they are.
    EXPECT_TRUE(entry.contains("Path=/opt/Лор вейн $1 %u \"q\" a\\\\b\n")) << entry.toStdString();

    // Without this variable the settings are looked for in .config under HOME. As no
    // user-dirs.dirs exists there yet, the first answer is the plain Desktop folder.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(desktopFolder(), home + "/Desktop");
    QDir().mkpath(home + "/.config");
    writeBytes(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");
    // $HOME inside the value is expanded. The folder itself does not exist, so the answer comes
    // from the settings alone.
    EXPECT_EQ(desktopFolder(), home + "/Рабочий стол");
    // Another user's folders, as root reads them for the user who called it.
    EXPECT_EQ(desktopFolder(root + "/other", QString()), root + "/other/Desktop");
    setenv("HOME", "", 1);
    // Without a home there is no desktop to name; the install takes the empty answer as the case
    // tested in NoHomeGetsNoDesktopEntryButTheDataSource.
    EXPECT_EQ(desktopFolder(), QString());

    writeShortcut(root, "/opt/lorvane");
    EXPECT_EQ(readAll(root + "/ЛОРВЕЙН.desktop"), desktopEntry("/opt/lorvane"));
    // The desktop entry is executable, while the menu entry checked further down is an ordinary
    // 0644 file.
    EXPECT_EQ(modeOfFile(root + "/ЛОРВЕЙН.desktop"), 0755u);

    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(applicationsFolder(), "/usr/local/share/applications");
    // The first usable folder of the list is taken: the empty and the relative entries are passed
    // over, the slash at the end of the third is dropped, and /usr/share is not reached.
    setenv("XDG_DATA_DIRS", qPrintable(":relative:" + root + "/share/:/usr/share"), 1);
    EXPECT_EQ(applicationsFolder(), root + "/share/applications");
    writeMenuEntry(applicationsFolder(), "/opt/lorvane");
    EXPECT_EQ(readAll(root + "/share/applications/lorvane.desktop"), menuEntry("/opt/lorvane"));
    EXPECT_EQ(modeOfFile(root + "/share/applications/lorvane.desktop"), 0644u);
    // SetUp does not set this variable, so it has to be cleared here, or later tests in the
    // process would inherit it.
    unsetenv("XDG_DATA_DIRS");

    if (::geteuid() == 0) {
        // Root gives the entry to the user whose desktop it is.
        QDir().mkpath(root + "/theirs");
        ASSERT_EQ(::chown(QFile::encodeName(root + "/theirs").constData(), 65534, 65534), 0);
        // The pair is the user and the group the entry is given to. Changing the owner takes
        // root's rights, so this part runs only for root.
        writeShortcut(root + "/theirs", "/opt/lorvane", {65534, 65534});
        QFileInfo fi(root + "/theirs/ЛОРВЕЙН.desktop");
        EXPECT_EQ(fi.ownerId(), 65534u);
        EXPECT_EQ(fi.groupId(), 65534u);
    }
}

TEST_F(SetupTest, WholeInstallFromAReadOnlyDistribution) {
    const QString dist = makeDistribution();
    // As on a CD: nothing writable, and the modes of the copy are not taken from it.
    for (const QString& sub : {QString("/Work"), QString("/Data")}) {
        for (const QString& n : QDir(dist + sub).entryList(QDir::Files))
            ::chmod(QFile::encodeName(dist + sub + "/" + n).constData(), n == "lorvane" ? 0555 : 0444);
        ::chmod(QFile::encodeName(dist + sub).constData(), 0555);
    }
    const QString prog = root + "/opt/lorvane";
    // An older entry on the desktop has to be replaced, not kept.
    writeBytes(home + "/Desktop/ЛОРВЕЙН.desktop", "old");
    auto w = window(dist, prog);
    click(w->RadioGroup1->item(4));
    w->CSpinEdit1->setValue(7);
    click(w->RadioGroup2->item(0));
    // As in the copy test, a strict mask shows that every mode checked below is set by the
    // installer itself.
    const mode_t oldMask = ::umask(077);
    click(w->SpeedButton1);
    ::umask(oldMask);
    // Write permission has to come back, or the temporary folder could not be removed at the end.
    for (const QString& sub : {QString("/Work"), QString("/Data")}) ::chmod(QFile::encodeName(dist + sub).constData(), 0755);

    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(w->CheckBox1->isChecked() && w->CheckBox2->isChecked() && w->CheckBox3->isChecked());
    EXPECT_EQ(w->SpeedButton1->text(), "Стоп");
    for (const QString& f : {prog, prog + "/Data", prog + "/Data/Recovery"}) EXPECT_EQ(modeOfFile(f), 0755u) << f.toStdString();
    const QStringList work = QDir(dist + "/Work").entryList(QDir::Files);
    ASSERT_TRUE(work.contains("lorvane"));
    for (const QString& n : work) {
        // The port files of the distribution are written over with the chosen digit, so their
        // content is compared separately below; their modes follow the general rule.
        if (!n.startsWith("NumberComPort")) {
            EXPECT_EQ(readAll(prog + "/" + n), readAll(dist + "/Work/" + n)) << n.toStdString();
        }
        EXPECT_EQ(modeOfFile(prog + "/" + n), n == "lorvane" ? 0755u : 0644u) << n.toStdString();
    }
    EXPECT_EQ(readAll(prog + "/Data/Lorvane.db"), readAll(dist + "/Data/Lorvane.db"));
    EXPECT_EQ(modeOfFile(prog + "/Data/Lorvane.db"), 0644u);
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('7', '7'));
    EXPECT_EQ(readAll(prog + "/NumberComPort.cpy"), portFile('7', '7'));
    EXPECT_EQ(readAll(home + "/Desktop/ЛОРВЕЙН.desktop"), desktopEntry(prog));
    EXPECT_TRUE(readAll(odbc + "/odbc.ini").contains(QFile::encodeName(prog + "/Data/Lorvane.db")));
    // Not a shared install: no menu entry, no marker file.
    EXPECT_FALSE(QFileInfo::exists(prog + "/Lorvane.oi"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup-install");
        db.setDatabaseName("Lorvane");
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        {
            QSqlQuery q(db);
            // The query proves that the source leads to the delivered archive: a wrong path would
            // open as an empty database without this table.
            EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM MeasurmentMenu")) << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("setup-install");
}

TEST_F(SetupTest, AReinstallKeepsARealArchiveAndMovesADamagedOneAside) {
    const QString dist = makeDistribution();
    const QString prog = root + "/opt/lorvane";
    const QString db = prog + "/Data/Lorvane.db";
    const QByteArray shipped = readAll(dist + "/Data/Lorvane.db");
    click(window(dist, prog)->SpeedButton1);
    // The empty table marks this archive: it is in no shipped copy, so its presence later shows
    // that the file was kept and not replaced by an equal-looking one.
    ASSERT_TRUE(execIn(db, "CREATE TABLE Kept (x INTEGER)"));
    click(window(dist, prog)->SpeedButton1);
    // 0 means that the table is there without rows; a replaced archive would give -1.
    EXPECT_EQ(rowsIn(db, "Kept"), 0) << "the clinic's archive stays";
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    struct Case {
        const char* what;
        QByteArray bytes;
        bool journal = true;
    };
    // Whole pages that SQLite itself finds malformed: the first pages only, or a page overwritten.
    const int page = (uchar(shipped[16]) << 8 | uchar(shipped[17])) == 1 ? 65536 : uchar(shipped[16]) << 8 | uchar(shipped[17]);
    // With at least four pages, keeping two loses half the file or more, and the page overwritten
    // below is neither the first nor the last.
    ASSERT_GE(shipped.size(), 4 * page);
    QByteArray overwritten = shipped;
    // Only the second page is spoiled. The header and the file's length stay right, so a check of
    // the first bytes or of the size alone would take this file for a good archive.
    overwritten.replace(page, page, QByteArray(page, 'Z'));
    // The first three are no usable database at all and also get a journal file, which has to
    // leave together with the archive. The last two keep a valid header and come without a
    // journal, so just one file is moved.
    for (const Case& c : {Case{"empty", ""}, Case{"text", "the clinic's examinations"}, Case{"cut short", shipped.left(5000)},
                          Case{"whole pages cut", shipped.left(2 * page), false}, Case{"a page overwritten", overwritten, false}}) {
        SCOPED_TRACE(c.what);
        // Recovery is emptied for each case, so that the files counted below are those of this
        // install alone.
        QDir(prog + "/Data/Recovery").removeRecursively();
        QDir().mkpath(prog + "/Data/Recovery");
        writeBytes(db, c.bytes);
        QFile::remove(db + "-journal");
        if (c.journal) writeBytes(db + "-journal", "journal");
        messages.clear();
        exits.clear();
        auto w = window(dist, prog);
        click(w->SpeedButton1);
        EXPECT_EQ(exits, std::vector<int>{1});
        EXPECT_EQ(readAll(db), shipped);
        // A journal of the old archive must not remain beside the new one, as SQLite could take it
        // for the new file's own and try to roll it back.
        EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
        // Sorted by name, the archive comes before its journal, whose name is the same with an
        // ending added.
        const QStringList moved = QDir(prog + "/Data/Recovery").entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(moved.size(), c.journal ? 2 : 1) << moved.join(" ").toStdString();
        EXPECT_TRUE(moved[0].startsWith("Lorvane-") && moved[0].endsWith(".db")) << moved[0].toStdString();
        if (c.journal) {
            EXPECT_EQ(moved[1], moved[0] + "-journal");
        }
        // The damaged file is moved unchanged, so whatever can still be saved from it is not lost.
        EXPECT_EQ(readAll(prog + "/Data/Recovery/" + moved[0]), c.bytes);
        EXPECT_EQ(messages.join("\n"), "Установка: Файл «" + db + "» не является архивом: он перенесён в «" + prog + "/Data/Recovery/" +
                                           moved[0] + "», установлен новый архив");
    }

    // An archive a workstation is writing at that moment cannot be judged: it is kept untouched.
    writeBytes(db, shipped);
    {
        QSqlDatabase held = QSqlDatabase::addDatabase("QODBC", "setup-held");
        held.setDatabaseName("DRIVER={SQLite3};Database=" + db);
        ASSERT_TRUE(held.open());
        // An exclusive transaction keeps other connections from reading, so the check cannot look
        // inside the file. It has to answer "archive" here, because the other answer would move a
        // working archive aside.
        ASSERT_TRUE(QSqlQuery(held).exec("BEGIN EXCLUSIVE"));
        EXPECT_TRUE(isArchiveFile(db));
        QSqlQuery(held).exec("ROLLBACK");
        held.close();
    }
    QSqlDatabase::removeDatabase("setup-held");
    EXPECT_EQ(readAll(db), shipped);
}

TEST_F(SetupTest, AReinstallKeepsTheMenuThatNamesTheKeptArchivesMethods) {
    const QString dist = makeDistribution();
    const QString prog = root + "/opt/lorvane";
    click(window(dist, prog)->SpeedButton1);
    writeBytes(prog + "/MenuMeasurment.cfg", "the clinic's menu");
    writeBytes(prog + "/ActivMeasurment.cfg", "the clinic's default");
    writeBytes(prog + "/TestLorvane.cfg", "old");
    // The backup is removed while the main menu file stays, which shows that each file is judged
    // separately: existing ones are kept and a missing one is supplied.
    QFile::remove(prog + "/MenuMeasurment.cpy");
    click(window(dist, prog)->SpeedButton1);
    EXPECT_EQ(readAll(prog + "/MenuMeasurment.cfg"), QByteArray("the clinic's menu"));
    EXPECT_EQ(readAll(prog + "/ActivMeasurment.cfg"), QByteArray("the clinic's default"));
    EXPECT_EQ(readAll(prog + "/MenuMeasurment.cpy"), readAll(dist + "/Work/MenuMeasurment.cpy")) << "none there before";
    EXPECT_EQ(readAll(prog + "/TestLorvane.cfg"), readAll(dist + "/Work/TestLorvane.cfg")) << "the other files are new";

    // An archive that is no database gives way to the shipped one, and the shipped menu comes with it.
    writeBytes(prog + "/Data/Lorvane.db", "the clinic's examinations");
    click(window(dist, prog)->SpeedButton1);
    EXPECT_EQ(readAll(prog + "/MenuMeasurment.cfg"), readAll(dist + "/Work/MenuMeasurment.cfg"));
    EXPECT_EQ(readAll(prog + "/ActivMeasurment.cfg"), readAll(dist + "/Work/ActivMeasurment.cfg"));
}

TEST_F(SetupTest, AFailedInstallLeavesTheWorkingOneAsItWas) {
    const QString prog = root + "/opt/lorvane";
    {
        auto w = window(makeDistribution(), prog);
        // The working install gets port 3, while the failing ones below choose port 1. A port file
        // written too early would thus be seen by its digit.
        click(w->RadioGroup1->item(2));
        click(w->SpeedButton1);
        ASSERT_EQ(exits, std::vector<int>{1});
        // Marks the archive, so that its survival can be checked by content and not only by its
        // existence.
        ASSERT_TRUE(execIn(prog + "/Data/Lorvane.db", "CREATE TABLE Kept (x INTEGER)"));
    }
    const QStringList kept = {odbc + "/odbc.ini", prog + "/NumberComPort.cfg", prog + "/NumberComPort.cpy", prog + "/Data/Lorvane.db",
                              prog + "/lorvane", prog + "/Lorvane.cfg", home + "/Desktop/ЛОРВЕЙН.desktop"};
    std::map<QString, QByteArray> before;
    // A snapshot of the data source, the port files, the archive, the program, its settings and
    // the shortcut, one or more from each step of the install. All of them must be the same after
    // each failure.
    for (const QString& f : kept) before[f] = readAll(f);
    ASSERT_EQ(before[prog + "/NumberComPort.cfg"], portFile('3', '3'));

    struct Case {
        const char* what;
        std::function<QString()> prepare;  // the distribution
        QString message;
    };
    // Named before it is built, because the expected messages need the path; makeDistribution
    // returns the same one.
    const QString dist = root + "/dist";
    // 254 bytes, one under the usual limit of 255 for a name. The distribution can therefore hold
    // the file, but a temporary name for it in the program folder has room for only one byte more.
    const QString longName = QString(250, 'z') + ".wav";
    std::vector<Case> cases = {
        {"no Work", [&] { return makeDistribution(false, true); }, "Ошибка: В папке установки «" + dist + "» нет папки «Work»"},
        {"no Data", [&] { return makeDistribution(true, false); }, "Ошибка: В папке установки «" + dist + "» нет папки «Data»"},
        {"no program",
         [&] {
             makeDistribution();
             QFile::remove(dist + "/Work/lorvane");
             return dist;
         },
         "Ошибка: В папке «" + dist + "/Work» нет программы «lorvane»"},
        {"a file that cannot be written",
         [&] {
             makeDistribution();
             writeBytes(dist + "/Work/" + longName, "x");
             return dist;
         },
         "Ошибка: Не удаётся создать файл «" + prog + "/" + longName + "»: слишком длинное имя"},
    };
    // Root may write into a folder whatever its mode, so this case could not fail for root and is
    // left out.
    if (::geteuid() != 0)
        cases.push_back({"a folder it may not write",
                         [&] {
                             ::chmod(QFile::encodeName(prog).constData(), 0555);
                             return makeDistribution();
                         },
                         "Ошибка: Не удаётся создать файл «" + prog + "/ActivMeasurment.cfg»: нет прав на запись в папку «" + prog + "»"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a distribution built anew: makeDistribution would not remove the
        // overlong file or a folder that should be missing.
        QDir(dist).removeRecursively();
        const QString d = c.prepare();
        messages.clear();
        exits.clear();
        auto w = window(d, prog);
        click(w->RadioGroup1->item(0));
        click(w->SpeedButton1);
        ::chmod(QFile::encodeName(prog).constData(), 0755);
        EXPECT_TRUE(exits.empty());
        EXPECT_EQ(messages.join("\n"), c.message);
        // Neither the shortcut nor the data source is reached after a failure in the files.
        EXPECT_FALSE(w->CheckBox2->isChecked() || w->CheckBox3->isChecked());
        for (const QString& f : kept) EXPECT_EQ(readAll(f), before[f]) << f.toStdString();
        // Asked through the driver as well: the archive is not only equal in bytes but still opens
        // and holds the marked table.
        EXPECT_EQ(rowsIn(prog + "/Data/Lorvane.db", "Kept"), 0);
        // No temporary file is left behind.
        for (const QString& f : {prog, prog + "/Data"})
            EXPECT_TRUE(QDir(f).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty()) << f.toStdString();
    }
}

// A refused registration names its cause, and the rest of the install is done all the same.
TEST_F(SetupTest, ARefusedDataSourceIsReportedWithItsCauseAndTheInstallCompletes) {
    const QString dist = makeDistribution();
    const QByteArray systemDrivers = readAll(odbc + "/odbcinst.ini");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString cause;
    };
    const Case cases[] = {
        // The SQLite ODBC driver not installed: only PostgreSQL's is registered.
        {"no SQLite driver", [&] { writeBytes(odbc + "/odbcinst.ini", "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n"); },
         "Драйвер ODBC «SQLite3» не зарегистрирован в «" + odbc + "/odbcinst.ini»; его устанавливает пакет Debian libsqliteodbc"},
        // A folder where the data sources' file should be.
        {"no data source file", [&] { ASSERT_TRUE(QDir().mkpath(odbc + "/odbc.ini")); },
         "Не удаётся записать источник данных в «" + odbc + "/odbc.ini»: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left odbc.ini as a file or as a folder. Each of the two calls
        // removes one kind and does nothing to the other.
        QDir(odbc + "/odbc.ini").removeRecursively();
        QFile::remove(odbc + "/odbc.ini");
        // The full driver list is put back before `arrange` spoils one thing, so each case has a
        // single cause of failure.
        writeBytes(odbc + "/odbcinst.ini", systemDrivers);
        c.arrange();
        forgetOdbcReads(root + "/scratch.ini");
        messages.clear();
        exits.clear();
        // The position in the array gives the folders prog-0 and prog-1, so no case finds an
        // install of the other. This works because the loop takes `c` by reference; a copy would
        // have an address outside the array.
        const QString prog = root + "/prog-" + QString::number(&c - cases);
        auto w = window(dist, prog);
        click(w->SpeedButton1);

        EXPECT_EQ(exits, std::vector<int>{1});
        ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
        // Only the beginning is compared, as the second cause goes on with a reason that is not
        // fixed here.
        EXPECT_TRUE(messages[0].startsWith("Ошибка: Произошла ошибка во время создания DSN\n" + c.cause)) << messages[0].toStdString();
        // The third box is ticked even though the registration was refused: the failure is told by
        // the message and not by the box.
        EXPECT_TRUE(w->CheckBox1->isChecked() && w->CheckBox2->isChecked() && w->CheckBox3->isChecked());
        EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('1', '1'));
        EXPECT_TRUE(QFileInfo::exists(prog + "/Data/Lorvane.db"));
        EXPECT_TRUE(QFileInfo::exists(home + "/Desktop/ЛОРВЕЙН.desktop"));
        EXPECT_FALSE(readAll(odbc + "/odbc.ini").contains("[Lorvane]"));
    }
    writeBytes(odbc + "/odbcinst.ini", systemDrivers);
}

TEST_F(SetupTest, FailedInstallStopsAndStaysOpen) {
    const QString dist = makeDistribution();
    // A plain file where the program folder should go: no folder, no copy.
    writeBytes(root + "/blocked", "file");
    const QString prog = root + "/blocked/lorvane";
    auto w = window(dist, prog);
    click(w->SpeedButton1);

    EXPECT_TRUE(exits.empty());
    // The message names the place that is really blocked, not the deeper program folder that was
    // asked for.
    EXPECT_EQ(messages.join("\n"), "Ошибка: Не удаётся создать папку «" + root + "/blocked»: на этом месте находится файл");
    EXPECT_FALSE(w->CheckBox1->isChecked() || w->CheckBox2->isChecked() || w->CheckBox3->isChecked());
    EXPECT_EQ(w->SpeedButton1->text(), "Стоп");
    EXPECT_FALSE(QFileInfo::exists(home + "/Desktop/ЛОРВЕЙН.desktop"));
    EXPECT_FALSE(readAll(odbc + "/odbc.ini").contains("[Lorvane]"));

    // A second press only changes the caption.
    click(w->SpeedButton1);
    // After a failure the button shows "Стоп", and this press only brings back "Пуск". The install
    // is not tried again, so no second message appears.
    EXPECT_EQ(w->SpeedButton1->text(), "Пуск");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(exits.empty());
    click(w->SpeedButton2);
    // The second button ends the window with the same code 1 that a finished install gives.
    EXPECT_EQ(exits, std::vector<int>{1});

    // A folder the user may not write is named as the cause (root may write any).
    if (::geteuid() != 0) {
        QDir().mkpath(root + "/locked");
        ::chmod(QFile::encodeName(root + "/locked").constData(), 0555);
        messages.clear();
        click(window(dist, root + "/locked/opt/lorvane")->SpeedButton1);
        ::chmod(QFile::encodeName(root + "/locked").constData(), 0755);
        // Of the two missing folders the message names the upper one, which is the first that has
        // to be created, and gives the existing folder above it as the cause.
        EXPECT_EQ(messages.join("\n"),
                  "Ошибка: Не удаётся создать папку «" + root + "/locked/opt»: нет прав на запись в папку «" + root + "/locked»");
    }
}

TEST_F(SetupTest, NoHomeGetsNoDesktopEntryButTheDataSource) {
    const QString dist = makeDistribution();
    // Set after SetUp has made the home, so the Desktop folder exists but cannot be found by the
    // installer.
    setenv("HOME", "", 1);
    const QString prog = root + "/prog";
    auto w = window(dist, prog);
    click(w->SpeedButton1);

    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_EQ(messages.join("\n").toStdString(), "Выполните эту операцию вручную: Невожможно поместить иконку на рабочее поле");
    EXPECT_EQ(readAll(prog + "/NumberComPort.cfg"), portFile('1', '1'));
    // The box stays empty because the shortcut was not made, yet the data source step after it is
    // still carried out and the install ends normally.
    EXPECT_FALSE(w->CheckBox2->isChecked());
    EXPECT_TRUE(w->CheckBox3->isChecked());
    EXPECT_TRUE(readAll(odbc + "/odbc.ini").contains(QFile::encodeName(prog + "/Data/Lorvane.db")));
}

TEST_F(SetupTest, SharedInstallGivesTheWorkstationsFilesToTheGroup) {
    // Root makes a group of its own for the test and removes it; another user takes its own group.
    QString group;
    // This local flag hides the fixture's `root` path for the rest of the test, which is why the
    // path is written this->root below.
    const bool root = ::geteuid() == 0;
    if (root) {
        // The process number keeps the name apart from that of another run on the same machine.
        group = QString("lvt%1").arg(::getpid());
    } else if (const struct group* g = ::getgrgid(::getgid())) {
        group = QString::fromLocal8Bit(g->gr_name);
    }
    ASSERT_FALSE(group.isEmpty());
    // Removal is left to a destructor so that it also happens when an ASSERT leaves the test
    // early. For an ordinary user the name is empty, and the user's own group is not touched.
    struct DropGroup {
        QString name;
        ~DropGroup() {
            if (!name.isEmpty()) QProcess::execute("groupdel", {name});
        }
    } drop{root ? group : QString()};
    if (root) {
        // The group must not exist beforehand: the installer itself has to create it, as the
        // lookup after the install shows.
        ASSERT_EQ(::getgrnam(qPrintable(group)), nullptr);
        // Called through sudo by a user whose desktop is not there.
        setenv("SUDO_UID", "65534", 1);
    }
    // Leads the system-wide menu entry into the temporary folder, so that the real menu of the
    // machine is not changed.
    setenv("XDG_DATA_DIRS", qPrintable(this->root + "/share"), 1);

    const QString dist = makeDistribution();
    const QString prog = this->root + "/opt/lorvane";
    // An archive from an earlier install, and a link an operator put into the Data folder.
    QDir().mkpath(prog + "/Data");
    // The kept archive starts closed to everybody but its owner. The install has to open it to the
    // group although it does not replace it.
    QFile::copy(dist + "/Data/Lorvane.db", prog + "/Data/Lorvane.db");
    ::chmod(QFile::encodeName(prog + "/Data/Lorvane.db").constData(), 0600);
    writeBytes(this->root + "/outside", "x");
    ::chmod(QFile::encodeName(this->root + "/outside").constData(), 0600);
    // Remembered in order to show later that neither the mode nor the group of the file behind the
    // link was changed.
    const gid_t outsideGroup = groupOfFile(this->root + "/outside");
    ASSERT_TRUE(QFile::link(this->root + "/outside", prog + "/Data/Lorvane.db-journal"));

    auto w = window(dist, prog, true, group);
    click(w->SpeedButton1);
    // Both variables hold for the whole process, so they are cleared before the first check that
    // could leave the test.
    unsetenv("SUDO_UID");
    unsetenv("XDG_DATA_DIRS");
    // Looked up only now, since for root the group comes into being during the install.
    const struct group* g = ::getgrnam(qPrintable(group));
    ASSERT_NE(g, nullptr);
    const gid_t gid = g->gr_gid;

    EXPECT_EQ(exits, std::vector<int>{1});
    if (root) {
        bool member = false;
        // The member list ends with a null pointer. "nobody" is the account of the number 65534
        // given as the calling user above.
        for (char** m = g->gr_mem; m && *m; ++m) member = member || QString(*m) == "nobody";
        EXPECT_TRUE(member);
        EXPECT_EQ(messages.join("\n"), "Установка: Пользователь «nobody» включён в группу операторов «" + group +
                                           "»: право работать с программой он получит, войдя в систему заново");
    } else {
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    }
    EXPECT_EQ(modeOfFile(prog), 0755u);
    for (const QString& f : {prog + "/Data", prog + "/Data/Recovery"}) {
        // The setgid bit makes files created in these folders later, a journal for example, belong
        // to the operators' group whoever creates them. The program folder itself stays at 0755,
        // so the group cannot add or replace files there.
        EXPECT_EQ(modeOfFile(f), 02775u) << f.toStdString();
        EXPECT_EQ(groupOfFile(f), gid) << f.toStdString();
    }
    QStringList written = {"Lorvane.oi", "Data/Lorvane.db"};
    for (const QString& n : QDir(prog).entryList({"*.cfg", "*.cpy"}, QDir::Files)) written << n;
    // The two files named above and 28 settings files with their backups. The fixed number makes
    // sure that the loop below does not pass merely because the list came out short.
    EXPECT_EQ(written.size(), 30);
    for (const QString& n : written) {
        EXPECT_EQ(modeOfFile(prog + "/" + n), 0664u) << n.toStdString();
        EXPECT_EQ(groupOfFile(prog + "/" + n), gid) << n.toStdString();
    }
    // An empty result alone would also fit a missing file; that the marker exists is shown by its
    // mode in the loop above.
    EXPECT_EQ(readAll(prog + "/Lorvane.oi"), QByteArray());
    // The program and its sounds are read by the group but not written, unlike the settings and
    // the archive.
    EXPECT_EQ(modeOfFile(prog + "/lorvane"), 0755u);
    EXPECT_EQ(modeOfFile(prog + "/Starting.wav"), 0644u);
    // The link is left, and the file it names untouched.
    EXPECT_TRUE(QFileInfo(prog + "/Data/Lorvane.db-journal").isSymLink());
    EXPECT_EQ(modeOfFile(this->root + "/outside"), 0600u);
    EXPECT_EQ(groupOfFile(this->root + "/outside"), outsideGroup);
    // The system's menu, and no entry on a desktop that is not there.
    EXPECT_EQ(readAll(this->root + "/share/applications/lorvane.desktop"), menuEntry(prog));
    // An ordinary user gets the desktop entry as well. For root the desktop is looked up for the
    // user behind SUDO_UID, so this home's desktop gets nothing.
    EXPECT_EQ(QFileInfo::exists(home + "/Desktop/ЛОРВЕЙН.desktop"), !root);
}

TEST_F(SetupTest, CommandLineFoldersAreChecked) {
    const QString exe = qEnvironmentVariable("LORVANE_BINARY_DIR") + "/setup/lorvane-setup";
    struct Case {
        QStringList args;
        QString message;
    };
    // The three slashes and the two names of 200 come to 403 characters, and the last name takes
    // up the rest of the limit less root's length plus one, so the whole is exactly one character
    // too long whatever the temporary folder is called.
    const QString tooLong = root + "/" + QString(200, 'p') + "/" + QString(200, 'p') + "/" + QString(kMaxProgramFolderBytes - root.size() - 402, 'p');
    ASSERT_EQ(tooLong.size(), kMaxProgramFolderBytes + 1);
    // The first three are refused for the target itself. The fourth has a good target, but the
    // distribution folder given after it does not exist.
    for (const Case& c : {Case{{"--target", "opt/lorvane"}, "message: Ошибка: Недопустимая папка «opt/lorvane»: путь не от корня"},
                          Case{{"--target", "/"}, "message: Ошибка: Недопустимая папка «/»: корневая папка"},
                          Case{{"--target", tooLong}, "message: Ошибка: Недопустимая папка «" + tooLong + "»: путь длиннее 488 байт"},
                          Case{{"--target", root + "/prog", root + "/none"}, "message: Ошибка: Не найдена папка установки «" + root + "/none»"}}) {
        QProcess p;
        // Takes over the variables set by SetUp, so the started installer also works in the
        // private home and ODBC configuration.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The message sink of the fixture works only inside this process. The separate program is
        // told to write its messages to its error output instead, where each begins with "message:
        // ".
        env.insert("LORVANE_MESSAGES", "stderr");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(exe, c.args);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(" ").toStdString();
        // Refused arguments end with code 2, distinct from the 1 that the window gives.
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(c.message)) << c.message.toStdString();
    }
    // The refusal comes before any step of the install: no folder is made and no data source is
    // registered.
    EXPECT_FALSE(QFileInfo::exists(root + "/prog"));
    EXPECT_FALSE(QFileInfo::exists(tooLong));
    EXPECT_FALSE(readAll(odbc + "/odbc.ini").contains("[Lorvane]"));
}
