// Saving an examination on SQLite and on PostgreSQL: what is stored and read back, the patient
// lookup, texts, failures at every step, the guard timers, and two workstations at once.
#include "tests/support/archive_env.h"

#include "archive/ArchiveSchema.h"
#include "archive/ResultText.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QProcess>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lv;
using namespace lvtest;

namespace {

// Runs whole saves through ArchiveSave against a real archive, once for each database engine, and
// judges them by the rows, keys and messages they leave. The fixture makes the archive, collects
// the message boxes in a list and fills a sample examination; a test then changes that
// examination, calls SaveToArchive and reads the result back through archive->admin(). Failures
// come from the beforeStep hook, which is handed the save's own connection, from renamed tables or
// from a changed data source. Saves that must overlap run in worker processes or from inside
// another save's hook. Two tests at the end stand outside the fixture.
class ArchiveSaveTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        std::string skip;
        archive = TestArchive::create(GetParam(), &skip);
        // GTEST_SKIP returns from SetUp at once, so neither the message hook nor the examination
        // is set. GoogleTest then leaves out the test body but still calls TearDown, which
        // therefore must not touch archive.
        if (!archive) GTEST_SKIP() << skip;
        plat::setMessages(&messages);
        exam.fill();
    }
    // The hook was given the address of this fixture's messages member, so it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override { plat::setMessages(nullptr); }

    std::unique_ptr<ArchiveSave> makeSave() {
        auto s = std::make_unique<ArchiveSave>(exam.bindings(), archive->dataSource());
        // A fixed clock lets the stored SAVEDATA be compared as an exact string. The one-digit
        // hour is useful: day and month are stored with a leading zero, the hour without, as in
        // "07.03.2026 9:05:03".
        s->now = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)); };
        return s;
    }

    // deleted starts as true so that a row whose flag was not read cannot pass a check that
    // expects false. Patient does the same.
    struct Record {
        qint64 patient = 0, od = 0, os = 0;
        QString saveData, type;
        bool deleted = true;
    };
    std::vector<Record> records() {
        std::vector<Record> out;
        // A failed query is reported but does not stop the test; the list then comes back empty.
        // Callers must therefore check the size before indexing, or use at(0).
        plat::DbQuery q(archive->admin());
        EXPECT_TRUE(q.exec(QStringLiteral("select * from LorvaneRecord order by RECORDOD"), {})) << q.lastError().toStdString();
        while (q.next())
            out.push_back({q.integer(QStringLiteral("lorvanenam")), q.integer(QStringLiteral("RecordOD")),
                           q.integer(QStringLiteral("RECORDOS")), q.text(QStringLiteral("SAVEDATA")),
                           q.text(QStringLiteral("TYPELOR")), q.boolean(QStringLiteral("ISDELETED"))});
        return out;
    }
    struct Patient {
        QString family, first, last, sex, card, type;
        qint64 year = 0;
        bool deleted = true;
    };
    Patient patient(qint64 id) {
        Patient p;
        plat::DbQuery q(archive->admin());
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros can only be used in functions
        // returning void. After a missing row the test goes on, and the fields it then compares
        // mean nothing.
        EXPECT_TRUE(q.exec(QStringLiteral("select * from LorvaneName where LORVANENAM=?"), {id}));
        EXPECT_TRUE(q.next()) << id;
        p.family = q.text(QStringLiteral("FAMILY"));
        p.first = q.text(QStringLiteral("FIRSTNAME"));
        p.last = q.text(QStringLiteral("LASTNAME"));
        p.sex = q.text(QStringLiteral("SEX"));
        p.card = q.text(QStringLiteral("NUMBERCART"));
        p.type = q.text(QStringLiteral("TYPELOR"));
        p.year = q.integer(QStringLiteral("BIRTHDAY"));
        p.deleted = q.boolean(QStringLiteral("ISDELETED"));
        return p;
    }
    // key belongs to the table of the given eye: a record's RecordOD for kEyeOD, its RECORDOS for
    // kEyeOS. The two are numbered separately, so swapping them may read another examination's
    // row.
    StoredEyeRow eyeRow(uint8_t eye, qint64 key) {
        StoredEyeRow row;
        QString error;
        EXPECT_TRUE(readEyeRow(archive->admin(), eye, key, row, &error)) << error.toStdString();
        EXPECT_TRUE(row.found);
        return row;
    }

    // Runs archive_save_worker (built beside this test) once for each argument list, all at once.
    void runWorkers(const std::vector<QStringList>& workers) {
        const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/archive_save_worker");
        std::vector<std::unique_ptr<QProcess>> procs;
        // All workers are started before the first is waited for; waiting inside this loop would
        // run them one after another and nothing would overlap. An ASSERT here leaves only this
        // helper, not the test that called it.
        for (const QStringList& args : workers) {
            auto p = std::make_unique<QProcess>();
            // The workers' error output goes to the test's own, so a failing worker's text is seen
            // beside the exit code checked below.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(worker, QStringList{archive->dataSource()} + args);
            ASSERT_TRUE(p->waitForStarted(10000));
            procs.push_back(std::move(p));
        }
        for (auto& p : procs) {
            // The bound only ends a broken run.
            ASSERT_TRUE(p->waitForFinished(300000));
            EXPECT_EQ(p->exitCode(), 0);
        }
    }

    // Declared first and so destroyed last, after the examination and the messages. Null when
    // SetUp skipped the test.
    std::unique_ptr<TestArchive> archive;
    plat::ScriptedMessages messages;
    ExamFixture exam;
};

// The connection layer reads NULLs, booleans and column names alike from both drivers.
TEST_P(ArchiveSaveTest, NullsBooleansAndColumnNamesReadAlike) {
    ASSERT_TRUE(archive->exec(QStringLiteral(
        "insert into LorvaneName (FAMILY, ISDELETED) values ('a', true), ('b', false), ('c', null)")));
    plat::DbQuery q(archive->admin());
    ASSERT_TRUE(q.exec(QStringLiteral("select * from LorvaneName where BIRTHDAY is null order by LORVANENAM"), {}));
    // One entry for each row inserted above, in key order. The third row holds NULL in ISDELETED,
    // and boolean() must read that as false.
    const bool expect[] = {true, false, false};
    for (bool deleted : expect) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.boolean(QStringLiteral("isdeleted")), deleted);
        EXPECT_EQ(q.boolean(QStringLiteral("IsDeleted")), deleted);
        EXPECT_TRUE(q.isNull(QStringLiteral("NUMBERCART")));
        // QString's comparison does not tell a null string from an empty one, so this only says
        // that NULL reads as no text. The isNull check above is what tells NULL from a stored
        // empty text.
        EXPECT_EQ(q.text(QStringLiteral("NUMBERCART")), QString());
        EXPECT_EQ(q.integer(QStringLiteral("BIRTHDAY")), 0);
        EXPECT_GT(q.integer(QStringLiteral("LorvaneNam")), 0);
        // A column the result does not have reads as NULL and is not an error, so a misspelt name
        // in a test shows up only as a wrong value.
        EXPECT_TRUE(q.isNull(QStringLiteral("NOSUCHCOLUMN")));
    }
    EXPECT_FALSE(q.next());
    // The literal and a bound false select the same rows.
    plat::DbQuery b(archive->admin());
    ASSERT_TRUE(b.exec(QStringLiteral("select count(*) as n from LorvaneName where ISDELETED=?"), {false}));
    ASSERT_TRUE(b.next());
    // Of the three rows only 'b' counts. In SQL a comparison of NULL with false is neither true
    // nor false, so 'c' is left out although boolean() reads it as false.
    EXPECT_EQ(b.integer(QStringLiteral("N")), 1);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName where ISDELETED=false")), 1);
    // The forms in which a boolean may arrive from a driver: a number other than zero, here 1 and
    // -1, or the text 1, t or TRUE.
    for (const QVariant& v : {QVariant(true), QVariant(1), QVariant(QStringLiteral("1")), QVariant(QStringLiteral("t")),
                              QVariant(QStringLiteral("TRUE")), QVariant(-1)})
        EXPECT_TRUE(plat::variantToBool(v)) << v.toString().toStdString();
    for (const QVariant& v : {QVariant(), QVariant(false), QVariant(0), QVariant(QStringLiteral("0")),
                              QVariant(QStringLiteral("f")), QVariant(QStringLiteral(""))})
        EXPECT_FALSE(plat::variantToBool(v)) << v.toString().toStdString();
}

TEST_P(ArchiveSaveTest, KeysAreNotHandedOutAgainAfterADeletion) {
    auto save = makeSave();
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    // A copy, since the next save gives lastKeys() new values.
    const auto first = save->lastKeys();
    // LorvaneRecord goes first because its rows hold the keys of the rows in the other three
    // tables.
    for (const char* t : {"LorvaneRecord", "LorvaneDataOD", "LorvaneDataOS", "LorvaneName"})
        ASSERT_TRUE(archive->exec(QStringLiteral("delete from ") + QLatin1String(t)));
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    // A plain SQLite integer key takes the largest key present plus one, so an emptied table would
    // begin at 1 again and these checks would compare 1 with 1. A key handed out twice could tie
    // an old reference to a new patient or examination.
    EXPECT_GT(save->lastKeys().patient, first.patient);
    EXPECT_GT(save->lastKeys().od, first.od);
    EXPECT_GT(save->lastKeys().os, first.os);
}

TEST_P(ArchiveSaveTest, BothEyesSavedAndReadBackFieldForField) {
    auto save = makeSave();
    // The right eye was examined with another method than the left one.
    exam.state.currentMethodCaption = QStringLiteral("Макула");
    // The method is taken from currentMethodCaption at the moment of this call, so the caption has
    // to be set before it. The second call, for the left eye, must not change what was remembered
    // for the right one.
    save->rememberEyeMethod(kEyeOD);
    exam.state.currentMethodCaption = QStringLiteral("Глаукома");
    save->rememberEyeMethod(kEyeOS);
    exam.fullOD[pointIndex(0, 60)].examined = 1;  // a point the save never stores as examined
    // These are copies, taken before the save because the save clears such points in the
    // examination's own arrays as well, as the last check of the test shows. clearUnsavedPoints
    // puts the copies into the state the stored text is expected to have.
    ResultSet expectOD = exam.fullOD, expectOS = exam.fullOS;
    clearUnsavedPoints(kDeviceFull, expectOD, expectOS);

    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
    // A save that succeeds is silent.
    EXPECT_TRUE(messages.shown.empty());

    const auto recs = records();
    ASSERT_EQ(recs.size(), 1u);
    const Record& r = recs[0];
    EXPECT_EQ(r.patient, save->lastKeys().patient);
    EXPECT_EQ(r.od, save->lastKeys().od);
    EXPECT_EQ(r.os, save->lastKeys().os);
    EXPECT_EQ(r.saveData, QStringLiteral("07.03.2026 9:05:03"));
    // The full device gives the record this type; the next test expects "С" for the short one. The
    // patient's row has "П" in both.
    EXPECT_EQ(r.type, QStringLiteral("П"));
    EXPECT_FALSE(r.deleted);

    const Patient p = patient(r.patient);
    EXPECT_EQ(p.family, QStringLiteral("Иванов"));
    EXPECT_EQ(p.first, QStringLiteral("Иван"));
    EXPECT_EQ(p.last, QStringLiteral("Петрович"));
    EXPECT_EQ(p.year, 1950);
    EXPECT_EQ(p.sex, QStringLiteral("М"));
    EXPECT_EQ(p.card, QStringLiteral("К-17"));
    EXPECT_EQ(p.type, QStringLiteral("П"));
    EXPECT_FALSE(p.deleted);

    // One line of expected values for each eye. f0 is the index in state.fluctuation of the first
    // of the eye's four values, and expect refers to the cleared copies above, not to the
    // examination.
    const struct { uint8_t eye; qint64 key; const ResultSet& expect; int bright, f0, losses, checks; const char* method; const char* comment; } eyes[] = {
        {kEyeOD, r.od, expectOD, 17, 5, 3, 12, "Макула", "Норма OD"},
        {kEyeOS, r.os, expectOS, 21, 1, 1, 9, "Глаукома", "Скотома OS"},
    };
    for (const auto& e : eyes) {
        SCOPED_TRACE(e.eye == kEyeOD ? "OD" : "OS");
        const StoredEyeRow row = eyeRow(e.eye, e.key);
        EXPECT_EQ(row.resultText.size(), 2809);
        EXPECT_EQ(row.bright, e.bright);
        // For the right eye f0 is 5, so bright1 to bright4 must equal fluctuation[5] to
        // fluctuation[8]; for the left eye f0 is 1 and they are elements 1 to 4. The two ranges do
        // not overlap, so values written to the wrong eye are noticed if they differ.
        EXPECT_EQ(row.bright1, exam.state.fluctuation[e.f0]);
        EXPECT_EQ(row.bright2, exam.state.fluctuation[e.f0 + 1]);
        EXPECT_EQ(row.bright3, exam.state.fluctuation[e.f0 + 2]);
        EXPECT_EQ(row.bright4, exam.state.fluctuation[e.f0 + 3]);
        EXPECT_EQ(row.blindsz, e.losses);
        EXPECT_EQ(row.blind, e.checks);
        EXPECT_EQ(row.typeMeas, QString::fromUtf8(e.method));
        EXPECT_EQ(row.comment, QString::fromUtf8(e.comment));
        // Zeroed before decoding, so the points compared below come from the stored text and not
        // from leftover memory.
        ResultSet back{};
        const DecodeOutcome d = decodeResultText(row.resultText, back);
        EXPECT_TRUE(d.ok);
        EXPECT_TRUE(d.complete);
        for (int i = 0; i < kPoints; ++i) {
            EXPECT_EQ(back[i].examined, e.expect[i].examined) << i;
            EXPECT_EQ(back[i].resultClass, e.expect[i].resultClass) << i;
            EXPECT_EQ(back[i].reactionTime, e.expect[i].reactionTime) << i;
        }
    }
    // The stored arrays carry what was saved.
    EXPECT_EQ(exam.fullOD[pointIndex(0, 60)].examined, 0);
}

TEST_P(ArchiveSaveTest, OneEyeShortDeviceBlanksAndLongTexts) {
    exam.state.deviceType = kDeviceShort;
    // The left eye counts as not completed. Its row is still written, but without result classes.
    exam.state.osComplete = 0;
    exam.state.initialLevelOD[0] = 0;  // no initial phase: no start level is stored
    exam.state.currentMethodCaption.clear();
    // With the short device the save works on the short arrays, so they are given the same points
    // as the full ones.
    exam.shortOD = exam.fullOD;
    exam.shortOS = exam.fullOS;
    exam.setPatient(QStringLiteral("  О'Брайен \"Ёж\"  "), QStringLiteral("Д'Артаньян"), 1984, QStringLiteral("Ж"));
    // The emptied boxes, and the method caption cleared above, are each stored as a single blank,
    // as the checks on LASTNAME, NUMBERCART, TYPEMEAS and COMMENTOS expect.
    exam.boxes.parent.clear();
    exam.boxes.card.clear();
    exam.boxes.conclusionOS.clear();
    // 100 characters too many: the first kConclusionWidth must be stored and the rest cut off,
    // without the save failing.
    exam.boxes.conclusionOD = QString(kConclusionWidth + 100, QChar(0x0416));  // longer than its column
    auto save = makeSave();
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();

    const Record r = records().at(0);
    EXPECT_EQ(r.type, QStringLiteral("С"));
    const Patient p = patient(r.patient);
    EXPECT_EQ(p.family, QStringLiteral("О'Брайен \"Ёж\""));
    EXPECT_EQ(p.first, QStringLiteral("Д'Артаньян"));
    EXPECT_EQ(p.last, QStringLiteral(" "));
    EXPECT_EQ(p.card, QStringLiteral(" "));
    EXPECT_EQ(p.type, QStringLiteral("П"));  // the patient row is always "П"
    const StoredEyeRow od = eyeRow(kEyeOD, r.od), os = eyeRow(kEyeOS, r.os);
    // initialLevelOD[0] was set to 0 above, so the row holds 0 where the test before this one
    // expects a start level of 17.
    EXPECT_EQ(od.bright, 0);
    EXPECT_EQ(od.typeMeas, QStringLiteral(" "));
    EXPECT_EQ(od.comment, QString(kConclusionWidth, QChar(0x0416)));
    EXPECT_EQ(os.comment, QStringLiteral(" "));
    ResultSet back{};
    const DecodeOutcome d = decodeResultText(os.resultText, back);
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(d.complete);  // its points were examined, only their classes are not kept
    for (int i = 0; i < kPoints; ++i) ASSERT_EQ(back[i].resultClass, 0) << i;
    // The classes of the uncompleted eye are cleared in the examination too, so what the program
    // holds agrees with what it stored.
    for (const PointResult& x : exam.shortOS) ASSERT_EQ(x.resultClass, 0);

    // Typed again exactly as stored, the quoted patient is found, not stored twice.
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    // The boxes still hold the surname with blanks around it. The lookup has to compare the same
    // trimmed text that the first save stored, otherwise there would be two rows here.
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), 1);
    EXPECT_FALSE(save->lastKeys().newPatient);
}

// Quotes, apostrophes and SQL-looking text are only characters of the value, in every field.
TEST_P(ArchiveSaveTest, QuotesInEveryTextFieldStoredAsTyped) {
    // Each text would do harm if it were pasted into a statement: an apostrophe ends a literal,
    // "?" is a parameter marker, and "%_" is a pattern that matches other texts under LIKE. Read
    // back unchanged, they show that values reach the database as values.
    const QString tricky[] = {QStringLiteral("Д'Арк"), QStringLiteral("\"Ёлка\""), QStringLiteral("'; drop table LorvaneName; --"),
                              QStringLiteral("№ 5 \\ 'x' \"y\""), QStringLiteral("?"), QStringLiteral("%_")};
    exam.setPatient(tricky[0], tricky[1], 1990, QStringLiteral("Ж"));
    exam.boxes.parent = tricky[2];
    exam.boxes.card = tricky[3];
    exam.boxes.conclusionOD = tricky[4];
    exam.boxes.conclusionOS = tricky[5];
    // rememberEyeMethod is not called in this test, and the caption still reaches the eye's row,
    // as the TYPEMEAS check below shows.
    exam.state.currentMethodCaption = tricky[2];
    auto save = makeSave();
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
    const Record r = records().at(0);
    const Patient p = patient(r.patient);
    EXPECT_EQ(p.family, tricky[0]);
    EXPECT_EQ(p.first, tricky[1]);
    EXPECT_EQ(p.last, tricky[2]);
    EXPECT_EQ(p.card, tricky[3]);
    EXPECT_EQ(eyeRow(kEyeOD, r.od).comment, tricky[4]);
    EXPECT_EQ(eyeRow(kEyeOS, r.os).comment, tricky[5]);
    EXPECT_EQ(eyeRow(kEyeOS, r.os).typeMeas, tricky[2]);
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    // The lookup has to handle the quoted names as well as the insert did: a false result means
    // the stored patient was found.
    EXPECT_FALSE(save->lastKeys().newPatient);
}

TEST_P(ArchiveSaveTest, ExistingPatientFoundIgnoringCyrillicCase) {
    // Stored: Иванов Иван 1950 М (key 1), a deleted twin, and a second match (key 3).
    ASSERT_TRUE(archive->exec(QStringLiteral(
        "insert into LorvaneName (FAMILY, FIRSTNAME, LASTNAME, BIRTHDAY, SEX, NUMBERCART, TYPELOR, ISDELETED) values "
        "('Иванов', 'Иван', 'Старое', 1950, 'М', '111', 'П', false), "
        "('ИВАНОВ', 'ИВАН', ' ', 1950, 'М', ' ', 'П', true), "
        "('ИВАНОВ', 'иван', ' ', 1950, 'М', ' ', 'П', false)")));
    auto save = makeSave();
    struct Case { const char* surname; const char* first; int year; const char* sex; bool found; };
    // The first two cases differ from the stored patient only in letter case and outer blanks and
    // must find him. Each of the other four changes one of first name, birth year, sex and
    // surname, and one difference must be enough for a new patient.
    const Case cases[] = {
        {"иванов", "иван", 1950, "М", true},
        {" ИваНОВ ", "ИВАН", 1950, "М", true},
        {"Иванов", "Пётр", 1950, "М", false},
        {"Иванов", "Иван", 1951, "М", false},
        {"Иванов", "Иван", 1950, "Ж", false},
        {"Иванова", "Иван", 1950, "М", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surname + std::string(" ") + c.first + " " + c.sex);
        // Counted again for each case, because every case that finds nobody adds a row: the table
        // grows from 3 rows to 7 over the loop.
        const qint64 before = archive->count(QStringLiteral("LorvaneName"));
        exam.setPatient(QString::fromUtf8(c.surname), QString::fromUtf8(c.first), c.year, QString::fromUtf8(c.sex));
        // Patronymic and card number differ from those stored under key 1. They must neither stop
        // the match nor be written over the stored ones, which is checked after the loop.
        exam.boxes.parent = QStringLiteral("Новое");
        exam.boxes.card = QStringLiteral("999");
        ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
        if (c.found) {
            // Rows 1 and 3 both match and row 2 is marked as deleted. The choice must be the same
            // each time, or one patient's examinations would be spread over two rows.
            EXPECT_EQ(save->lastKeys().patient, 1);  // the first match
            EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), before);
        } else {
            EXPECT_TRUE(save->lastKeys().newPatient);
            EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), before + 1);
        }
    }
    const Patient first = patient(1);
    EXPECT_EQ(first.last, QStringLiteral("Старое"));  // an existing patient is not changed
    EXPECT_EQ(first.card, QStringLiteral("111"));
    // Each of the six cases adds one record, whether its patient was found or new.
    EXPECT_EQ(records().size(), std::size(cases));

    // A letter outside the basic plane is one character to the database, two in the program.
    exam.setPatient(QStringLiteral("Ли\U0001D538"), QStringLiteral("Ан"), 1977, QStringLiteral("Ж"));
    // The surname is 3 characters to the database but 4 UTF-16 units in a QString. If the lookup
    // compared lengths counted in these two ways, the second save would miss the patient and the
    // count would grow by 2 instead of 1.
    const qint64 before = archive->count(QStringLiteral("LorvaneName"));
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    EXPECT_FALSE(save->lastKeys().newPatient);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), before + 1);
}

// Blanks at either end of the names are dropped alike before the lookup and the save, so a name
// typed with a trailing blank is neither stored with it nor a second patient.
TEST_P(ArchiveSaveTest, NamesWithoutTheirBlanksForTheLookupAndTheSave) {
    // Stored before names were trimmed: a first name with a trailing blank.
    ASSERT_TRUE(archive->exec(QStringLiteral(
        "insert into LorvaneName (FAMILY, FIRSTNAME, LASTNAME, BIRTHDAY, SEX, NUMBERCART, TYPELOR, ISDELETED) values "
        "('Смирнова', 'Анна ', ' ', 1960, 'Ж', ' ', 'П', false)")));
    auto save = makeSave();
    // A tab here, and in the patronymic below a no-break space: trimming has to cover more than
    // the ordinary blank.
    exam.setPatient(QStringLiteral(" Иванова\t"), QStringLiteral("Вера "), 1950, QStringLiteral("Ж"));
    exam.boxes.parent = QStringLiteral("\u00A0Петровна ");
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
    const qint64 vera = save->lastKeys().patient;
    const Patient p = patient(vera);
    EXPECT_EQ(p.family, QStringLiteral("Иванова"));
    EXPECT_EQ(p.first, QStringLiteral("Вера"));
    EXPECT_EQ(p.last, QStringLiteral("Петровна"));

    // patient is the key that must be found: vera is the row stored by the save above, 1 the row
    // inserted directly. With the last two cases the blank is on the stored side, in "Анна ", so
    // trimming only what is typed would not find her.
    struct Case { QString surname, first; qint64 patient; };
    const Case cases[] = {
        {QStringLiteral("Иванова"), QStringLiteral("Вера"), vera},
        {QStringLiteral("иванова  "), QStringLiteral(" вера"), vera},
        {QStringLiteral("Иванова\u3000"), QStringLiteral("Вера\u00A0\r\n"), vera},
        {QStringLiteral("Смирнова"), QStringLiteral("Анна"), 1},
        {QStringLiteral(" Смирнова"), QStringLiteral("Анна  "), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.surname + "|" + c.first).toStdString());
        // The birth year takes part in the lookup, so it has to follow the patient: "Анна"
        // contains "нн" and gets 1960, "Вера" does not and gets 1950.
        exam.setPatient(c.surname, c.first, c.first.contains(QStringLiteral("нн")) ? 1960 : 1950, QStringLiteral("Ж"));
        ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
        EXPECT_FALSE(save->lastKeys().newPatient);
        EXPECT_EQ(save->lastKeys().patient, c.patient);
    }
    // One row inserted directly and one from the first save; the five cases add none.
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), 2);
    EXPECT_EQ(patient(1).first, QStringLiteral("Анна ")) << "a stored patient is not changed";
}

// Conclusions are kept whole up to their column's width, also in an archive made when the columns
// were 255 characters wide: the schema tool widens them and keeps what is stored.
TEST_P(ArchiveSaveTest, ConclusionsKeptWholeAndANarrowerColumnWidened) {
    // The test needs a column well over 255 characters, or the conclusion of 300 below would not
    // show that the widening took effect.
    static_assert(kConclusionWidth >= 2000);
    const plat::DbEngine engine = archive->admin().engine();
    // The data tables as they were first made.
    for (const char* t : {"LorvaneDataOD", "LorvaneDataOS"}) ASSERT_TRUE(archive->exec(QStringLiteral("drop table %1").arg(t)));
    // The old tables are made from today's statements with only the width changed, so they follow
    // other changes to the schema. Statements for the remaining tables are skipped, as those
    // tables were not dropped.
    for (QString sql : archiveSchemaStatements(engine)) {
        if (!sql.contains(QStringLiteral("table if not exists LorvaneData"))) continue;
        sql.replace(QStringLiteral("varchar(%1)").arg(kConclusionWidth), QStringLiteral("varchar(255)"));
        ASSERT_TRUE(archive->exec(sql)) << sql.toStdString();
    }
    ASSERT_TRUE(archive->exec(QStringLiteral("insert into LorvaneDataOD (COMMENTOD, TYPEMEAS) values ('старое', 'Макула')")));
    // Makes sure the narrow columns are really there first. If the replacement above had matched
    // nothing, the tables would already be wide and the rest of the test would prove nothing.
    for (const ArchiveColumn& c : widenedArchiveColumns())
        EXPECT_EQ(declaredColumnWidth(archive->admin(), c.table, c.column), 255) << c.column.toStdString();
    const QString before = archive->dump();

    // The first run widens the columns, the second finds them wide already. It has to succeed all
    // the same and leave the width and the stored rows alone.
    for (int run = 0; run < 2; ++run) {
        QString error;
        ASSERT_TRUE(createArchiveSchema(archive->admin(), &error)) << error.toStdString();
        for (const ArchiveColumn& c : widenedArchiveColumns())
            EXPECT_EQ(declaredColumnWidth(archive->admin(), c.table, c.column), kConclusionWidth) << run;
        EXPECT_EQ(archive->dump(), before) << "nothing stored changes";
    }
    // The widening is limited to the listed columns: FAMILY keeps its own width. A column that
    // does not exist is reported as width 0.
    EXPECT_EQ(declaredColumnWidth(archive->admin(), QStringLiteral("LorvaneName"), QStringLiteral("FAMILY")), kTextWidth);
    EXPECT_EQ(declaredColumnWidth(archive->admin(), QStringLiteral("LorvaneName"), QStringLiteral("NOSUCH")), 0);

    // A conclusion of 300 characters, and one as long as the column with a letter outside the
    // basic plane (one character to the database, two in the program).
    exam.boxes.conclusionOS = QString(300, QChar(0x0448));
    // In the program the text is 2 + (kConclusionWidth - 2) units, exactly the limit; to the
    // database it is one character fewer. It must therefore come back whole, with neither its end
    // nor half of the first letter lost.
    exam.boxes.conclusionOD = QStringLiteral("😀") + QString(kConclusionWidth - 2, QChar(0x0436));
    auto save = makeSave();
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
    EXPECT_EQ(eyeRow(kEyeOD, save->lastKeys().od).comment, exam.boxes.conclusionOD);
    EXPECT_EQ(eyeRow(kEyeOS, save->lastKeys().os).comment, exam.boxes.conclusionOS);
}

TEST_P(ArchiveSaveTest, MissingPatientDataStopsBeforeTheDatabase) {
    auto save = makeSave();
    const QString before = archive->dump();
    // fill() restores everything before each round, so exactly one item is missing at a time and
    // each is shown to be required by itself. Surname and first name are judged by their boxes,
    // birth year and sex by the patient record.
    for (int field = 0; field < 4; ++field) {
        exam.fill();
        if (field == 0) exam.boxes.family.clear();  // the record keeps its surname, the box decides
        if (field == 1) exam.boxes.name.clear();
        if (field == 2) exam.patient.birthYear = 0;
        if (field == 3) exam.patient.sex.clear();
        messages.shown.clear();
        EXPECT_EQ(save->SaveToArchive(), SaveOutcome::NoPatientData) << field;
        EXPECT_EQ(messages.texts(), QStringList{save_msg::kNoPatient}) << field;
    }
    EXPECT_EQ(archive->dump(), before);

    // A surname box holding only blanks is not empty: the patient is stored with a blank surname
    // and found again.
    exam.fill();
    exam.setPatient(QStringLiteral("   "), QStringLiteral("Иван"), 1950, QStringLiteral("М"));
    messages.shown.clear();
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
    // The box passes the check for missing data since it is not empty. Trimming then leaves
    // nothing, and the text is stored as one blank, like the other empty texts.
    EXPECT_EQ(patient(save->lastKeys().patient).family, QStringLiteral(" "));
    ASSERT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    EXPECT_FALSE(save->lastKeys().newPatient);
    // The four refused saves stored nobody, and the second save of this patient found the first
    // one's row.
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), 1);
}

// A failure at any step leaves the archive exactly as it was and shows that step's message.
TEST_P(ArchiveSaveTest, FailureAtEachStepLeavesTheArchiveUnchanged) {
    {
        // An earlier examination has to be in the archive, as comparing two empty archives would
        // not notice a failed save that damaged existing rows. It also stores the patient that the
        // case without a new patient relies on.
        auto first = makeSave();
        ASSERT_EQ(first->SaveToArchive(), SaveOutcome::Saved);  // some rows to keep
    }
    // The step's message, and its cause on a second line.
    struct Case { const char* what; SaveStep at; bool drop; const char* table; bool newPatient; QString message; QString cause; };
    const QString lost = QStringLiteral("связь с архивом прервалась");
    const QString noTable = QStringLiteral("в архиве нет таблицы %1");
    // A connection that cannot be made shows the lookup's message, so the first two cases differ
    // only in their cause. The case before the record uses the patient already stored, which means
    // the save fails there without having added a patient; the others use a new one.
    const Case cases[] = {
        {"unreachable data source", SaveStep::Connect, false, nullptr, true, save_msg::kLookup,
         QStringLiteral("не настроен источник данных «NoSuchLorvaneSource»")},
        {"no LorvaneName", SaveStep::Lookup, false, "LorvaneName", true, save_msg::kLookup, noTable.arg("LorvaneName")},
        {"no LorvaneDataOD", SaveStep::WriteOD, false, "LorvaneDataOD", true, save_msg::kWriteOD, noTable.arg("LorvaneDataOD")},
        {"no LorvaneDataOS", SaveStep::WriteOS, false, "LorvaneDataOS", true, save_msg::kWriteOS, noTable.arg("LorvaneDataOS")},
        {"no LorvaneRecord", SaveStep::InsertRecord, false, "LorvaneRecord", true, save_msg::kInsertRecord,
         noTable.arg("LorvaneRecord")},
        {"link lost before the lookup", SaveStep::Lookup, true, nullptr, true, save_msg::kLookup, lost},
        {"link lost before OD", SaveStep::WriteOD, true, nullptr, true, save_msg::kWriteOD, lost},
        {"link lost before OS", SaveStep::WriteOS, true, nullptr, true, save_msg::kWriteOS, lost},
        {"link lost before the patient", SaveStep::InsertPatient, true, nullptr, true, save_msg::kInsertPatient, lost},
        {"link lost before the record", SaveStep::InsertRecord, true, nullptr, false, save_msg::kInsertRecord, lost},
        {"link lost before the commit", SaveStep::Commit, true, nullptr, true, save_msg::kCommit, lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newPatient) exam.setPatient(QStringLiteral("Сидоров"), QStringLiteral("Олег"), 1971, QStringLiteral("М"));
        else exam.fill();
        // Taken before the table is hidden and compared after it is back, so that the renaming
        // itself is not seen as a change.
        const QString before = archive->dump();
        if (c.table) {
            // Renamed and not dropped: the statement fails for lack of the table just the same,
            // but the rows survive for the comparison.
            ASSERT_TRUE(archive->exec(QStringLiteral("alter table %1 rename to Hidden").arg(QLatin1String(c.table))));
        }
        auto save = makeSave();
        if (c.at == SaveStep::Connect) save->setDataSource(QStringLiteral("NoSuchLorvaneSource"));
        bool reached = false;
        // Called before each step with the save's own connection, so cutting that connection here
        // hits the transaction in progress. archive->admin() is not affected and can still read
        // the archive afterwards.
        save->beforeStep = [&](SaveStep s, plat::Db& db) {
            if (s != c.at) return;
            reached = true;
            if (c.drop) archive->dropConnection(db);
        };
        messages.shown.clear();
        save->markUnsaved();
        EXPECT_EQ(save->SaveToArchive(), SaveOutcome::Failed);
        EXPECT_TRUE(save->holdsUnsaved()) << "the examination still waits to be saved";
        // Without this a case could pass because the save had failed earlier, for some reason
        // other than the one meant.
        EXPECT_TRUE(reached);
        // A list of one also says that the failure is reported once, not again by the steps after
        // it.
        EXPECT_EQ(messages.texts(), QStringList{c.message + QLatin1Char('\n') + c.cause});
        if (c.table) {
            ASSERT_TRUE(archive->exec(QStringLiteral("alter table Hidden rename to %1").arg(QLatin1String(c.table))));
        }
        EXPECT_EQ(archive->dump(), before);
    }
    // And the archive still takes the next save.
    exam.fill();
    auto save = makeSave();
    save->markUnsaved();
    EXPECT_EQ(save->SaveToArchive(), SaveOutcome::Saved);
    EXPECT_FALSE(save->holdsUnsaved());
    // One record from the start of the test and one from this save; the eleven failed saves left
    // none.
    EXPECT_EQ(records().size(), 2u);
}

// Workstations saving into one archive at once, each its own process with its own connection.
TEST_P(ArchiveSaveTest, TwoWorkstationsSavingAtOnceLinkTheirOwnRows) {
    // With three workers this makes 300 saves. Each worker uses only 5 patients, so most of its
    // saves find a stored patient and the lookup is tried under load as well as the insert.
    const int saves = 100;
    std::vector<QStringList> workers;
    for (const char* tag : {"A", "B", "C"}) workers.push_back({QString::fromLatin1(tag), QString::number(saves)});
    runWorkers(workers);
    // Every record: patient, right eye and left eye carry the same save's tag.
    plat::DbQuery q(archive->admin());
    // Inner joins: a record whose patient or eye row is missing drops out, and the row count after
    // the loop comes out below 300. Both eye tables have a TYPEMEAS column, so each gets its own
    // name here.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "select n.FAMILY, n.FIRSTNAME, d.COMMENTOD, s.COMMENTOS, d.TYPEMEAS as MOD, s.TYPEMEAS as MOS "
        "from LorvaneRecord r join LorvaneName n on n.LORVANENAM=r.LORVANENAM "
        "join LorvaneDataOD d on d.RECORDOD=r.RECORDOD join LorvaneDataOS s on s.RECORDOS=r.RECORDOS"), {}));
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString od = q.text(QStringLiteral("COMMENTOD")), os = q.text(QStringLiteral("COMMENTOS"));
        // COMMENTOD "A-17-OD": save 17 of worker A, patient A(17 % 5).
        const QStringList f = od.split(QLatin1Char('-'));
        // Stops before f[0] and f[1] are used on a comment of another form.
        ASSERT_EQ(f.size(), 3) << od.toStdString();
        // For "A-17-OD" the parts are A, 17 and OD. The left eye must then hold "A-17-OS", both
        // methods "A17", the surname "ПациентA" and the first name "N2", since 17 % 5 is 2. A key
        // taken from another worker's save would break one of these.
        EXPECT_EQ(os, f[0] + QLatin1Char('-') + f[1] + QStringLiteral("-OS"));
        EXPECT_EQ(q.text(QStringLiteral("MOD")), f[0] + f[1]);
        EXPECT_EQ(q.text(QStringLiteral("MOS")), f[0] + f[1]);
        EXPECT_EQ(q.text(QStringLiteral("FAMILY")), QStringLiteral("Пациент") + f[0]);
        EXPECT_EQ(q.text(QStringLiteral("FIRSTNAME")), QStringLiteral("N%1").arg(f[1].toInt() % 5));
    }
    EXPECT_EQ(rows, 3 * saves);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneRecord")), 3 * saves);
    // As many eye rows as records: no save left a right eye that no record points to.
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneDataOD")), 3 * saves);
    // Five patients for each worker, 15 in all, with 20 examinations each.
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), 3 * 5);
}

// Two workstations saving the same new patient at the same moment, round after round: one patient
// row each round, and every examination stored and linked to it.
TEST_P(ArchiveSaveTest, TwoWorkstationsSavingTheSameNewPatientStoreItOnce) {
    const int rounds = 10;
    // Given to both workers, so it has to exist until they have ended. It does, since runWorkers
    // waits for them and the folder is removed only at the end of the test.
    QTemporaryDir meeting;
    std::vector<QStringList> workers;
    for (const char* tag : {"A", "B"})
        workers.push_back({QString::fromLatin1(tag), QString::number(rounds), meeting.path(), QStringLiteral("2")});
    runWorkers(workers);

    // Ten rounds must give 10 patients but 20 records. If both workers looked, found nobody and
    // inserted, there would be more patients; if the one that came second gave up, there would be
    // fewer records.
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), rounds);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneRecord")), 2 * rounds);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneDataOD")), 2 * rounds);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneDataOS")), 2 * rounds);
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        plat::DbQuery n(archive->admin());
        ASSERT_TRUE(n.exec(QStringLiteral("select LORVANENAM from LorvaneName where FIRSTNAME=?"), {QStringLiteral("N%1").arg(i)}));
        ASSERT_TRUE(n.next());
        const qint64 id = n.integer(QStringLiteral("LORVANENAM"));
        // Checked for each round as well, because the total alone would hide a round with two
        // patients beside a round with none.
        EXPECT_FALSE(n.next()) << "a second patient row";
        // Each workstation's examination of the round, linked to that one patient.
        plat::DbQuery q(archive->admin());
        ASSERT_TRUE(q.exec(QStringLiteral("select d.COMMENTOD, s.COMMENTOS from LorvaneRecord r "
                                          "join LorvaneDataOD d on d.RECORDOD=r.RECORDOD "
                                          "join LorvaneDataOS s on s.RECORDOS=r.RECORDOS "
                                          "where r.LORVANENAM=? order by d.COMMENTOD"),
                           {id}));
        // The query sorts by COMMENTOD, so A's row comes before B's: in round 3 first "A-3-OD",
        // then "B-3-OD". The check after the loop refuses a third examination.
        for (const char* tag : {"A", "B"}) {
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.text(QStringLiteral("COMMENTOD")), QStringLiteral("%1-%2-OD").arg(QLatin1String(tag)).arg(i));
            EXPECT_EQ(q.text(QStringLiteral("COMMENTOS")), QStringLiteral("%1-%2-OS").arg(QLatin1String(tag)).arg(i));
        }
        EXPECT_FALSE(q.next());
    }
}

// A save that finds the archive held by another workstation's save waits for it; only when it is
// still held past the wait does the save say so, as busy, and write nothing. Pressed again after
// the other save, it finds the patient that save stored.
TEST_P(ArchiveSaveTest, ASaveKeptWaitingPastTheWaitSaysTheArchiveIsBusy) {
    const int waitMs = 500;
    auto first = makeSave();
    ExamFixture second;
    second.fill(2);
    second.boxes.conclusionOD = QStringLiteral("второе");
    QString source = archive->dataSource();
    // On SQLite the wait is part of the data source, so it is shortened there, and lockWaitMs is
    // set as well. The replacement needs the text "Timeout=10000" exactly as the test archive
    // writes it; otherwise it changes nothing and the old wait stays.
    if (GetParam() == Engine::Sqlite) source.replace(QStringLiteral("Timeout=10000"), QStringLiteral("Timeout=%1").arg(waitMs));
    ArchiveSave other(second.bindings(), source);
    other.lockWaitMs = waitMs;
    qint64 waited = 0;
    // The second save runs inside the first one's hook, on the same thread. The first cannot go on
    // until the hook returns, so it surely holds the archive for the whole of the other's wait,
    // with no timing to get right.
    first->beforeStep = [&](SaveStep s, plat::Db&) {
        if (s != SaveStep::InsertPatient) return;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(other.SaveToArchive(), SaveOutcome::Failed);
        waited = t.elapsed();
    };
    ASSERT_EQ(first->SaveToArchive(), SaveOutcome::Saved);
    // The first save adds no message, so this one comes from the save that was kept waiting. Busy
    // is told apart from a failed step: it has its own message and no second line.
    EXPECT_EQ(messages.texts(), QStringList{save_msg::kBusy});
    // The 50 ms allow for timers that end a little early: at least 450 of the 500 ms must have
    // passed.
    EXPECT_GE(waited, waitMs - 50);
    EXPECT_EQ(records().size(), 1u) << "the kept save wrote nothing";
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneDataOD")), 1);

    messages.shown.clear();
    // The same object is used again, as when the button is pressed a second time. By now the first
    // save is committed, so the lookup has to find its patient and must not rely on anything kept
    // from the failed attempt.
    ASSERT_EQ(other.SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
    EXPECT_FALSE(other.lastKeys().newPatient);
    EXPECT_EQ(other.lastKeys().patient, first->lastKeys().patient);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneName")), 1);
    EXPECT_TRUE(messages.shown.empty());
}

// An archive held by another connection (another program's write transaction on SQLite, another
// workstation's save on PostgreSQL) is waited for once over the whole save, up to the data
// source's wait, with the window repainted meanwhile; then the save says the archive is busy and
// writes nothing. Let go during the wait, the archive takes the save at once. On the real clock:
// only what is guaranteed is judged, with room for a loaded machine.
TEST_P(ArchiveSaveTest, AHeldArchiveIsWaitedForOnceWhileTheWindowIsPainted) {
    const int waitMs = 2000;
    QString source = archive->dataSource();
    if (GetParam() == Engine::Sqlite) source.replace(QStringLiteral("Timeout=10000"), QStringLiteral("Timeout=%1").arg(waitMs));
    // Counts the paint events it really receives. update() only asks for one, and it arrives when
    // the event loop runs, so the count shows whether the waiting save lets events through.
    struct Painted : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    } window;
    window.resize(200, 100);
    window.show();
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &window, [&] { window.update(); });
    repaint.start(50);
    struct Case { const char* what; QString hold; bool letGo; };
    // This has to be the very lock a save takes on PostgreSQL, with the same two keys, or the save
    // would not wait for it. The second key comes from the schema's name, so archives in different
    // schemas normally do not hold each other up.
    const QString turn = QStringLiteral("select pg_advisory_xact_lock(1280267862, hashtext(coalesce(current_schema(), '')))");
    // In SQLite "immediate" takes the write lock while others may still read, and "exclusive"
    // shuts readers out too unless the file is in WAL mode. The save can thus be held up at its
    // first write or already at its first read, and has to behave alike in both.
    const std::vector<Case> cases = GetParam() == Engine::Sqlite
                                        ? std::vector<Case>{{"immediate", QStringLiteral("begin immediate"), false},
                                                            {"exclusive", QStringLiteral("begin exclusive"), false},
                                                            {"exclusive, let go", QStringLiteral("begin exclusive"), true}}
                                        : std::vector<Case>{{"another save", turn, false}, {"another save, let go", turn, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        const QString before = archive->dump();
        // pg_advisory_xact_lock holds only until its transaction ends; outside one, the lock would
        // be gone as soon as the statement finished. On SQLite the holding statement opens the
        // transaction itself.
        if (GetParam() == Engine::Postgres) {
            ASSERT_TRUE(archive->admin().begin());
        }
        ASSERT_TRUE(archive->exec(c.hold)) << archive->admin().lastError().toStdString();
        ArchiveSave save(exam.bindings(), source);
        save.lockWaitMs = waitMs;
        save.markUnsaved();
        // Ending the transaction is what frees the archive on both engines. A rollback suits this,
        // as the holder wrote nothing.
        auto letGo = [&] {
            if (GetParam() == Engine::Postgres) {
                archive->admin().rollback();
            } else {
                archive->exec(QStringLiteral("rollback"));
            }
        };
        // Fires after 500 ms, while SaveToArchive is still running on this thread. It can only do
        // so because the save handles events while it waits; a save that blocked would keep its
        // own lock holder from letting go.
        if (c.letGo) QTimer::singleShot(waitMs / 4, &window, letGo);
        // Paints from showing the window and from earlier cases do not count.
        window.paints = 0;
        QElapsedTimer t;
        t.start();
        const SaveOutcome outcome = save.SaveToArchive();
        const qint64 waited = t.elapsed();
        // At one request every 50 ms a full wait has time for about 40 paints and the 500 ms case
        // for about 10. Two are enough to show that the window is alive, even on a slow machine.
        EXPECT_GE(window.paints, 2) << "the window is painted while the save waits";
        if (c.letGo) {
            EXPECT_EQ(outcome, SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_LT(waited, waitMs) << "the save goes on as soon as the archive is free";
            // The hold has already ended in the timer, and this save did store something, so the
            // checks below do not apply.
            continue;
        }
        EXPECT_EQ(outcome, SaveOutcome::Failed);
        EXPECT_EQ(messages.texts(), QStringList{save_msg::kBusy});
        EXPECT_GE(waited, waitMs - 20) << "the whole wait";
        // The limit is 4000 ms for a wait of 2000. A save that began a new wait for each blocked
        // statement would go past it by the second one.
        EXPECT_LT(waited, 2 * waitMs) << "one wait over the whole save, not one for each statement";
        EXPECT_TRUE(save.holdsUnsaved());
        // Let go only after the outcome has been judged, and before the next case takes its own
        // hold.
        letGo();
        EXPECT_EQ(archive->dump(), before);
    }
}

// A save that fails says why on a second line below the step's message: a removed archive file
// (left removed: no empty archive takes its place), a full disk, an archive open only for reading.
// Nothing stored changes and the examination waits for the next save, which stores it.
TEST_P(ArchiveSaveTest, AFailedSaveSaysItsCause) {
    {
        auto first = makeSave();
        ASSERT_EQ(first->SaveToArchive(), SaveOutcome::Saved);
    }
    // The text between "Database=" and the next semicolon. It is used as a file path only in the
    // case for a removed file, which runs on SQLite alone.
    const QString database = QRegularExpression(QStringLiteral("Database=([^;]*)")).match(archive->dataSource()).captured(1);
    struct Case {
        const char* what;
        bool sqliteOnly;
        SaveStep at;
        QString statement;  // on the save's own connection, before the step
        QString source;     // the save's data source, when not the archive's own
        QString message, cause;
    };
    const QString file = QDir::toNativeSeparators(database);
    // A server that takes no writes (a standby's): every transaction of the connection reads only.
    QString readOnly = archive->dataSource();
    readOnly.replace(QLatin1Char('}'), QStringLiteral(";set default_transaction_read_only to on}"));
    const Case cases[] = {
        {"archive file removed", true, SaveStep::Connect, QString(), QString(), save_msg::kLookup,
         QStringLiteral("нет файла архива «%1»").arg(file)},
        {"disk full", true, SaveStep::WriteOD, QStringLiteral("pragma max_page_count = %1"), QString(), save_msg::kWriteOD,
         QStringLiteral("на диске архива нет места")},
        {"read-only", false, SaveStep::WriteOD, GetParam() == Engine::Sqlite ? QStringLiteral("pragma query_only = 1") : QString(),
         GetParam() == Engine::Sqlite ? QString() : readOnly, save_msg::kWriteOD, QStringLiteral("архив открыт только для чтения")},
    };
    for (const Case& c : cases) {
        if (c.sqliteOnly && GetParam() != Engine::Sqlite) continue;
        SCOPED_TRACE(c.what);
        exam.setPatient(QStringLiteral("Сидоров"), QStringLiteral("Олег"), 1971, QStringLiteral("М"));
        const QString before = archive->dump();
        const bool removed = c.at == SaveStep::Connect;
        if (removed) {
            // Closed first because an open file cannot be renamed on some systems, and on others
            // the connection would simply go on with the file under its new name.
            archive->admin().close();
            ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".away")));
        }
        auto save = makeSave();
        if (!c.source.isEmpty()) save->setDataSource(c.source);
        save->beforeStep = [&](SaveStep s, plat::Db& db) {
            if (s != c.at || c.statement.isEmpty()) return;
            QString sql = c.statement;
            if (sql.contains(QLatin1String("%1"))) {
                plat::DbQuery q(db);
                ASSERT_TRUE(q.exec(QStringLiteral("pragma page_count"), {}) && q.next());
                sql = sql.arg(q.value(0).toLongLong());
            }
            ASSERT_TRUE(db.exec(sql)) << db.lastError().toStdString();
        };
        messages.shown.clear();
        save->markUnsaved();
        EXPECT_EQ(save->SaveToArchive(), SaveOutcome::Failed);
        EXPECT_EQ(messages.texts(), QStringList{c.message + QLatin1Char('\n') + c.cause});
        EXPECT_TRUE(save->holdsUnsaved());
        if (removed) {
            // SQLite by default creates a file that is missing when it is opened. The examination
            // would then go into a new, empty archive while the real one lay elsewhere.
            EXPECT_FALSE(QFileInfo::exists(database)) << "no empty archive in the removed one's place";
            ASSERT_TRUE(QFile::rename(database + QStringLiteral(".away"), database));
            // The administrative connection was closed for the renaming and is needed again for
            // the dump below.
            ASSERT_TRUE(archive->admin().open());
        }
        EXPECT_EQ(archive->dump(), before);
        messages.shown.clear();
        // A new save without the hook and with the archive's usual source: once the cause is gone,
        // nothing from the failure stands in the way.
        EXPECT_EQ(makeSave()->SaveToArchive(), SaveOutcome::Saved) << messages.texts().join("; ").toStdString();
    }
}

// Runs each TEST_P above once for each engine. The engine's name ends the test's name, so it must
// be unique and made of letters, digits and underscores only, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveSaveTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(engineName(info.param)); });

// What the connection reads of a data source before it connects: the attributes of the string
// first, then the data source's configuration (the driver, the file, the lock wait).
TEST(DataSource, DescribedFromTheStringThenFromItsConfiguration) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The sources already configured are copied in front of the new one, because ODBCINI names
        // a single file that takes the place of the former. The enclosing block closes the new
        // file, so its contents are written out before it is read.
        QFile before(qEnvironmentVariable("ODBCINI"));
        if (before.open(QIODevice::ReadOnly)) f.write(before.readAll() + "\n");
        f.write("[LorvaneDescribed]\nDriver=SQLite3\nDatabase=/srv/Data/Lorvane.db\nTimeout=2500\n");
    }
    const QByteArray saved = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toLocal8Bit());
    struct Case { QString source; bool sqlite; QString name, database; std::optional<int> timeout; };
    // Without braces a value ends at the first semicolon, so "/tmp/a;b.db" gives only "/tmp/a";
    // braces keep it whole. In the fourth case the string's own attributes win over the
    // configuration, 300 over 2500. An unknown name gives neither a database nor a timeout.
    const Case cases[] = {
        {QStringLiteral("DRIVER={SQLite3};Database=/tmp/a;b.db;Timeout=700"), true, QString(), QStringLiteral("/tmp/a"), 700},
        {QStringLiteral("DRIVER={SQLite3};Database={/tmp/a;b.db}"), true, QString(), QStringLiteral("/tmp/a;b.db"), std::nullopt},
        {QStringLiteral("LorvaneDescribed"), true, QStringLiteral("LorvaneDescribed"), QStringLiteral("/srv/Data/Lorvane.db"), 2500},
        {QStringLiteral("LorvaneDescribed;Timeout=300;Database=/x.db"), true, QStringLiteral("LorvaneDescribed"), QStringLiteral("/x.db"), 300},
        {QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=/run;Database=lorvane"), false, QString(), QStringLiteral("lorvane"), std::nullopt},
        {QStringLiteral("NoSuchLorvaneSource"), false, QStringLiteral("NoSuchLorvaneSource"), QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const plat::DataSourceInfo info = plat::describeDataSource(c.source);
        EXPECT_EQ(info.sqlite, c.sqlite);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.database, c.database);
        EXPECT_EQ(info.timeoutMs, c.timeout);
    }
    // With no Timeout in the string or a configuration, timeoutMs has no value and lockWaitMs()
    // gives 100000.
    EXPECT_EQ(plat::describeDataSource(QStringLiteral("DRIVER={SQLite3};Database=/x.db")).lockWaitMs(), 100000)
        << "the driver's own wait";
    // qgetenv returns a null array for a variable that was not set, which differs from one set to
    // nothing. The variable is therefore removed in the one case and put back in the other, and
    // later tests see the environment they would have had.
    if (saved.isNull()) {
        qunsetenv("ODBCINI");
    } else {
        qputenv("ODBCINI", saved);
    }
}

// The two buttons and the two guard timers, on the virtual clock.
TEST(ArchiveSaveGuards, ButtonsHiddenDuringAndTenSecondsAfterEverySave) {
    std::string skip;
    auto archive = TestArchive::create(Engine::Sqlite, &skip);
    ASSERT_TRUE(archive) << skip;
    // Time moves only through advance(), so the ten seconds pass at once and the tests at either
    // side of a deadline are exact.
    plat::VirtualClock vc;
    plat::ScriptedMessages messages;
    plat::setMessages(&messages);
    ExamFixture exam(vc);
    exam.fill();
    ArchiveSave save(exam.bindings(), archive->dataSource());
    EXPECT_EQ(exam.timers.PauseSave.interval(), 2);
    EXPECT_FALSE(exam.timers.PauseSave.enabled());

    // No eye complete: the message, and no timer is armed.
    exam.state.odComplete = exam.state.osComplete = 0;
    save.SaveButtonClick();
    EXPECT_EQ(messages.texts(), QStringList{save_msg::kNoExam});
    EXPECT_FALSE(exam.timers.PauseSave.enabled());
    vc.advance(100);
    // The refused press never touched the buttons: hiding them without arming a timer would leave
    // them hidden for good.
    EXPECT_TRUE(exam.buttonsShown.empty());

    // A press, and a second one before the first tick: one save.
    exam.state.odComplete = 1;
    messages.shown.clear();
    save.SaveButtonClick();
    save.SaveButtonClick();
    vc.advance(1);
    // Hidden by the press itself, before the 2 ms tick that starts the save. The list has one
    // entry, so the second press did nothing more.
    EXPECT_EQ(exam.buttonsShown, std::vector<bool>{false});
    vc.advance(10);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneRecord")), 1);
    EXPECT_TRUE(exam.timers.AllowArchiv.enabled());
    // Counted from the press, the clock goes from 11 to 9991 ms, still inside the ten seconds. The
    // next 20 ms take it to 10011, past the moment the buttons return.
    vc.advance(9980);
    EXPECT_EQ(exam.buttonsShown, std::vector<bool>{false});
    vc.advance(20);
    // The inner parentheses keep the comma of the list from being taken as a separator of the
    // macro's arguments.
    EXPECT_EQ(exam.buttonsShown, (std::vector<bool>{false, true}));
    EXPECT_FALSE(exam.timers.AllowArchiv.enabled());
    EXPECT_EQ(exam.timers.PauseSave.interval(), 2);
    EXPECT_TRUE(messages.shown.empty());

    // A failed save brings the buttons back after 10 s as well.
    save.setDataSource(QStringLiteral("NoSuchLorvaneSource"));
    save.SaveButtonClick();
    vc.advance(20);
    EXPECT_EQ(messages.texts(), QStringList{save_msg::kLookup + QStringLiteral("\nне настроен источник данных «NoSuchLorvaneSource»")});
    vc.advance(9990);
    EXPECT_EQ(exam.buttonsShown.back(), true);
    // Hidden and shown again for each of the two saves: false, true, false, true.
    EXPECT_EQ(exam.buttonsShown.size(), 4u);
    EXPECT_EQ(archive->count(QStringLiteral("LorvaneRecord")), 1);
    // messages is a local variable here and there is no TearDown, so the hook has to be cleared
    // before the test returns.
    plat::setMessages(nullptr);
}

}  // namespace
