// The archive windows against a private archive: the patient list and its surname search, taking
// a patient into the main window, the stored examination with its charts, deleting a stored
// examination, printing's snapshot, "ПЕЧАТЬ ОТЧЁТА" clicked without a printer (the print choice,
// the files written, the messages) and the date window.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTest>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

#include "archive/windows/ArchiveWindows.h"
#include "common/Records.h"
#include "archive/ArchiveSave.h"
#include "archive/ArchiveSchema.h"
#include "main/windows/FormMain.h"
#include "common/MainTimers.h"
#include "archive/ResultText.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "report/Report.h"
#include "report/PrinterChoice.h"
#include "report/ReportPrinter.h"
#include "tests/support/PrintOutput.h"

namespace {

using namespace lv;

// Runs the real archive windows against a throw-away archive, on SQLite and, where a server is
// configured, on PostgreSQL. Examinations get there through the program's own save, and the
// windows are handed the archive's connection string, while the tests set up odd rows and count
// what is left over a separate connection. Modal windows never wait for a user: a scripted message
// handler shows the window, runs the test's body inside it and hides it again. The windows also
// share process-wide state (the records, the form pointers, the last printer choice), so each
// fixture sets up what it needs and clears its pointers afterwards. The printing tests add a main
// window and an output folder, and compare files, messages and the text on the pages.
enum class Engine { Sqlite, Postgres };

// A throw-away archive: an SQLite file, or a schema of its own on the test PostgreSQL server.
struct Archive {
    Engine engine = Engine::Sqlite;
    QTemporaryDir dir;
    QString source, schema;
    // Declared after dir and so destroyed before it: the connection is gone by the time the
    // temporary directory is removed.
    std::unique_ptr<plat::Db> admin;

    // Returns null and fills *skip when the archive cannot be made. SetUp turns that text into a
    // skipped test, so a machine without a PostgreSQL server still runs the SQLite half.
    static std::unique_ptr<Archive> create(Engine e, std::string* skip) {
        auto a = std::make_unique<Archive>();
        a->engine = e;
        if (e == Engine::Sqlite) {
            a->source = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000").arg(a->dir.filePath("Lorvane.db"));
        } else {
            const char* dsn = std::getenv("LORVANE_TEST_PG_DSN");
            if (!dsn || !*dsn) {
                *skip = "LORVANE_TEST_PG_DSN is not set (no test PostgreSQL server)";
                return nullptr;
            }
            // The process id and a random number keep runs that share one server out of each
            // other's tables. The leading letters let the name stand unquoted in the SQL.
            a->schema = QStringLiteral("aw%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
            plat::Db root(QString::fromLocal8Bit(dsn));
            if (!root.open() || !root.exec("create schema " + a->schema)) {
                *skip = "cannot reach the test PostgreSQL server: " + root.lastError().toStdString();
                return nullptr;
            }
            // The search path travels inside the connection string, so every connection opened
            // from source finds the unqualified table names in this schema: the admin one, the
            // save's and the windows'.
            a->source = QStringLiteral("%1;ConnSettings={set search_path to %2}").arg(QString::fromLocal8Bit(dsn), a->schema);
        }
        a->admin = std::make_unique<plat::Db>(a->source);
        QString error;
        if (!a->admin->open() || !createArchiveSchema(*a->admin, &error)) {
            *skip = "cannot create the archive: " + error.toStdString();
            return nullptr;
        }
        return a;
    }
    ~Archive() {
        // The body runs before the members are destroyed, so admin can still drop the schema with
        // everything in it. It is null when create gave up early. An SQLite archive needs no
        // statement, as its file goes with the directory.
        if (admin && engine == Engine::Postgres) admin->exec("drop schema " + schema + " cascade");
    }
    // A failing statement marks the test as failed but does not stop it, and the driver's text
    // goes into the report.
    bool exec(const QString& sql, const QVariantList& values = {}) {
        plat::DbQuery q(*admin);
        const bool ok = q.exec(sql, values);
        if (!ok) ADD_FAILURE() << q.lastError().toStdString();
        return ok;
    }
    qint64 count(const QString& sql, const QVariantList& values = {}) {
        plat::DbQuery q(*admin);
        // The argument is all that follows "from", so it may carry a condition, as in
        // "LorvaneDataOS where RECORDOS=?". A failed query gives -1, which no expected count
        // equals, so a missing table cannot pass for an empty one.
        if (!q.exec("select count(*) as n from " + sql, values) || !q.next()) return -1;
        return q.integer("n");
    }
    qint64 addPatient(const QVariant& family, const QVariant& first, const QVariant& year, const QVariant& sex,
                      const QVariant& card = QVariant(), bool deleted = false) {
        // Returns the new row's key. An empty QVariant is stored as null, which is how the tests
        // make a patient without a birth year or card number. The patronymic is the same for every
        // patient.
        return *admin->insertReturningKey(
            "insert into LorvaneName (FAMILY, FIRSTNAME, LASTNAME, BIRTHDAY, SEX, NUMBERCART, ISDELETED) "
            "values (?, ?, ?, ?, ?, ?, ?)",
            {family, first, QStringLiteral("Петрович"), year, sex, card, deleted}, "LORVANENAM");
    }
};

// One examination of both eyes saved by the main window's save.
struct SavedExam {
    ExamState state;
    PatientRecord patient;
    ResultSet fullOD{}, fullOS{}, shortOD{}, shortOS{};
    MainTimers timers;
    ArchiveSave::Keys keys;

    // Saves through ArchiveSave rather than by hand-written rows, so the windows read just what
    // the program writes. The seed varies the points and fluctuations, so two examinations can be
    // told apart. Saving twice under one surname adds a second record to the same patient.
    SavedExam(const QString& source, const QString& surname, int seed, const QString& when,
              const QString& conclusionOD = {}, const QString& conclusionOS = {}) {
        state.deviceType = kDeviceFull;
        state.odComplete = state.osComplete = 1;
        state.currentMethodCaption = QStringLiteral("Центральное поле зрения");
        state.startLevelOD = 17;
        state.startLevelOS = 21;
        state.initialLevelOD[0] = state.initialLevelOS[0] = 25;
        // Slot 3 is 0 for every seed, to show that a stored zero is displayed as nothing. The
        // others depend on the seed: with seed 1, slot 5 holds 10 + 5 + 1 = 16, which the window
        // shows as the first right-eye value.
        for (int i = 1; i <= 8; ++i) state.fluctuation[i] = uint8_t(i == 3 ? 0 : 10 + i + seed);
        // Chosen for their percentages: 3 of 12 gives 25.00 for the right eye and 1 of 9 gives
        // 11.11 for the left.
        state.fixChecksOD = 12;
        state.fixLossesOD = 3;
        state.fixChecksOS = 9;
        state.fixLossesOS = 1;
        for (int i = 0; i < kPoints; ++i) {
            // Examined and class run on different cycles, so all mixtures occur. With seed 1,
            // point 0 is examined with class 1, while point 2 is not examined (3 % 3 = 0) yet
            // carries class 3. The reaction time, 2000 here and 0 in the left eye, shows up
            // swapped eyes.
            fullOD[i] = PointResult{uint8_t((i + seed) % 3 != 0), 1, 0, uint8_t((i + seed) % 5), 0, 0, 0, 2000};
            fullOS[i] = PointResult{uint8_t((i * 7 + seed) % 4 != 0), 1, 0, uint8_t((i * 3 + seed) % 5), 0, 0, 0, 0};
        }
        patient.surname = surname;
        patient.firstName = QStringLiteral("Иван");
        patient.birthYear = 1950;
        patient.sex = QStringLiteral("М");
        ArchiveSave save(ArchiveSaveBindings{state, patient, StoredResults{fullOD, fullOS, shortOD, shortOS}, timers,
                                             [=] { return PatientBoxTexts{surname, QStringLiteral("Иван"), QStringLiteral("Петрович"),
                                                                          QStringLiteral("К-17"), conclusionOD, conclusionOS}; },
                                             [](bool) {}},
                         source);
        // A fixed clock makes the stored date predictable: 2026-03-02T11:30:00 comes back later in
        // file names as "02.03.2026 11-30-00".
        save.now = [when] { return QDateTime::fromString(when, Qt::ISODate); };
        // EXPECT and not ASSERT, because an ASSERT returns from the function and does not compile
        // in a constructor.
        EXPECT_EQ(save.SaveToArchive(), SaveOutcome::Saved);
        keys = save.lastKeys();
    }
};

// Hands the report a printer that the test keeps.
struct Forward : ReportPrinter {
    // The window takes ownership of the printer it is given and destroys it. It gets this thin
    // wrapper instead, so the test's own printer outlives the print and can still be asked for its
    // document count and result.
    ReportPrinter& to;
    explicit Forward(ReportPrinter& t) : to(t) {}
    void beginJob() override { to.beginJob(); }
    bool jobOpen() const override { return to.jobOpen(); }
    int pageWidth() const override { return to.pageWidth(); }
    int pageHeight() const override { return to.pageHeight(); }
    plat::Canvas& canvas() override { return to.canvas(); }
    void newPage() override { to.newPage(); }
    void endJob() override { to.endJob(); }
    void abortJob() override { to.abortJob(); }
    bool finish() override { return to.finish(); }
    QString outputFile() const override { return to.outputFile(); }
};

class ArchiveWindows : public ::testing::TestWithParam<Engine> {
public:
    plat::ScriptedMessages msgs;
    std::unique_ptr<Archive> db;
    std::unique_ptr<TFormArc> arc;
    std::unique_ptr<TFormPatientData> data;
    std::unique_ptr<TFormStat> stat;
    std::function<int(QPrintDialog&)> onPrintDialog;  // answers a print dialog shown meanwhile

    void SetUp() override {
        std::string skip;
        db = Archive::create(GetParam(), &skip);
        // The skip ends SetUp here with the windows still null. The test body does not run then,
        // but TearDown does, so TearDown must not touch the windows.
        if (!db) GTEST_SKIP() << skip;
        plat::setMessages(&msgs);
        // The records are shared by the whole process. Starting from a blank set keeps a patient
        // or examination loaded by one test out of the next.
        records() = Records{};
        arc = std::make_unique<TFormArc>();
        data = std::make_unique<TFormPatientData>();
        stat = std::make_unique<TFormStat>();
        arc->setDataSource(db->source);
        data->setDataSource(db->source);
        // The windows reach each other through these global pointers, so they are set only after
        // all three exist.
        FormArc = arc.get();
        FormPatientData = data.get();
        FormStat = stat.get();
    }
    void TearDown() override {
        // The globals are cleared before the fixture's members are destroyed, so nothing keeps a
        // pointer to a dead window or to the message recorder.
        FormArc = nullptr;
        FormPatientData = nullptr;
        FormStat = nullptr;
        plat::setMessages(nullptr);
    }
    QStringList surnames() const {
        QStringList l;
        for (int i = 0; i < arc->rowCount(); ++i) l << arc->row(i).family.toString();
        return l;
    }
    // Gives the first row with that surname, or -1 when the list has none, for example because a
    // search hides it.
    int rowOf(const QString& surname) const {
        for (int i = 0; i < arc->rowCount(); ++i)
            if (arc->row(i).family.toString() == surname) return i;
        return -1;
    }
    // Opens the stored-examination window for a patient of the list and runs body inside it.
    void openPatient(const QString& surname, const std::function<void()>& body) {
        arc->setCurrentRow(rowOf(surname));
        msgs.onModal = [&](QDialog& d) {
            // A print dialog opened from inside body comes through this same handler. It has to be
            // answered first: treated as the examination window it would run body again, and body
            // would click print again. Without onPrintDialog it counts as cancelled.
            if (auto* print = qobject_cast<QPrintDialog*>(&d))
                return onPrintDialog ? onPrintDialog(*print) : int(QDialog::Rejected);
            d.show();
            body();
            d.hide();
            return 0;
        };
        arc->DBGrid1DblClick();
        // The handler refers to this call's body and must not be left behind after the function
        // returns.
        msgs.onModal = nullptr;
    }
    plat::Color pixel(uint8_t eye, int index) {
        // Reads the middle of the point's square. QImage::pixel puts the alpha in the top byte,
        // and the mask drops it so that the value compares with the plain colours.
        const auto& p = (eye == kEyeOD ? data->ArchivePointPositionsOD : data->ArchivePointPositionsOS)[size_t(index)];
        return data->chartImage(eye).pixel(p.x, p.y) & 0xFFFFFF;
    }
};

TEST_P(ArchiveWindows, SurnameSearchIgnoresLetterCaseAndTakesTypedCharactersLiterally) {
    // Letter case, an apostrophe, Ё and a Latin S before Cyrillic letters are all in play.
    // SQLite's own LIKE ignores case only for ASCII letters, so the Cyrillic cases do not pass by
    // default.
    for (const char* s : {"Петров", "иванова", "Иванов", "О'Нил", "Ёлкин", "Ивашов", "Sмит"})
        db->addPatient(QString::fromUtf8(s), "А", 1960, "М");
    // This surname matches both "ив" and "ИВАН", so it would turn up in those results if the
    // search forgot to leave out deleted patients.
    db->addPatient("Иваненко", "Б", 1970, "Ж", {}, true);  // marked deleted
    arc->show();
    EXPECT_TRUE(arc->listOpen());
    EXPECT_EQ(surnames().size(), 7);
    EXPECT_FALSE(surnames().contains("Иваненко"));

    struct Case { const char* typed; QStringList found; };
    // The expected rows show "_" and "%" working as wildcards: "и_а" finds the three surnames with
    // "ива", and "%нов" finds "нов" after any beginning. Quotes are plain data: "о'" finds О'Нил,
    // and the last text finds nobody and runs nothing.
    const Case cases[] = {
        {"ив", {"иванова", "Иванов", "Ивашов"}},
        {"ИВАН", {"иванова", "Иванов"}},
        {"о'", {"О'Нил"}},
        {"ё", {"Ёлкин"}},
        {"и_а", {"иванова", "Иванов", "Ивашов"}},
        {"%нов", {"иванова", "Иванов"}},
        {"sм", {"Sмит"}},
        {"'; drop table LorvaneName; --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        arc->FindFamily->setText(QString::fromUtf8(c.typed));
        QStringList got = surnames(), want = c.found;
        // Sorting both sides keeps the engines' different collations out of the comparison; only
        // the set of rows found matters here.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(msgs.texts(), QStringList{});
    arc->FindFamily->setText("");
    EXPECT_EQ(surnames().size(), 7);
    // Eight rows: the seven listed and the one marked deleted. The table is still there after the
    // quoted SQL was typed into the search box.
    EXPECT_EQ(db->count("LorvaneName"), 8);

    // Closing and showing again: the full list and an empty box.
    arc->FindFamily->setText("Пет");
    arc->hide();
    EXPECT_FALSE(arc->listOpen());
    arc->show();
    EXPECT_EQ(arc->FindFamily->text(), "");
    EXPECT_EQ(surnames().size(), 7);
    arc->hide();
}

TEST_P(ArchiveWindows, ListOrderedAtFirstShowingAndFailureReported) {
    for (const char* s : {"Сидоров", "Антонов", "Михайлов"}) db->addPatient(QString::fromUtf8(s), "А", 1960, "М");
    arc->show();
    EXPECT_EQ(surnames(), (QStringList{"Антонов", "Михайлов", "Сидоров"}));
    // The navigator: last, prior, first, next.
    const int expected[4] = {2, 1, 0, 1};
    // Button indices: 0 is first, 1 prior, 2 next and 3 last. Clicking 3, 1, 0, 2 on three rows
    // moves to rows 2, 1, 0, 1.
    const int buttons[4] = {3, 1, 0, 2};
    for (int k = 0; k < 4; ++k) {
        arc->DBNavigator1[size_t(buttons[k])]->click();
        EXPECT_EQ(arc->currentRow(), expected[k]) << k;
    }
    arc->hide();

    // The list is opened when the window is shown, so the source is changed while it is hidden.
    // The directory does not exist, so the open fails whichever engine the test runs for.
    arc->setDataSource("DRIVER={SQLite3};Database=/nonexistent/dir/x.db");
    arc->show();
    EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы"});
    EXPECT_EQ(arc->rowCount(), 0);
    // With no rows there is no current patient: accepting and double-clicking must both return
    // quietly, without opening the examination window.
    arc->SpeedButton4Click();  // nothing to take, nothing breaks
    arc->DBGrid1DblClick();
    EXPECT_TRUE(msgs.modalTitles.empty());
    arc->hide();
}

TEST_P(ArchiveWindows, DoubleClickHandsThePatientOverAndKeepsTheFilteredList) {
    db->addPatient("Петров", "Пётр", 1960, "М");
    const qint64 id = db->addPatient("Иванова", "Анна", QVariant(), "Ж", "К-9");
    db->addPatient("Ивашов", "Олег", 1971, "М");
    arc->show();
    arc->FindFamily->setText("ив");
    ASSERT_EQ(surnames().size(), 2);
    // The titles: the first three bold, the last plain, also while a row is selected.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(arc->DBGrid1->model()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(), c < 3) << c;
    EXPECT_FALSE(arc->DBGrid1->horizontalHeader()->highlightSections());
    // The expectations in the body count only if the body runs. This flag catches a double click
    // that opens no window at all.
    bool shown = false;
    openPatient("Иванова", [&] {
        shown = true;
        EXPECT_EQ(data->Family->text(), "Иванова");
        EXPECT_EQ(data->FirstName->text(), "Анна");
        EXPECT_EQ(data->Sex->text(), "ЖЕНСКИЙ");
        // A birth year stored as null reads as 0, and this window shows that 0. The main window
        // leaves its field empty for the same patient.
        EXPECT_EQ(data->Birthday->text(), "0");
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(arc->Chosen.id, id);
    EXPECT_EQ(arc->Chosen.birthYear, 0);
    EXPECT_EQ(arc->Chosen.cardNumber, "К-9");
    EXPECT_EQ(records().ArchivePatient.surname, "Иванова");
    // Closing the examination window must not reload the list: the search text, the two rows found
    // and the selected row are as they were.
    EXPECT_EQ(arc->FindFamily->text(), "ив");
    EXPECT_EQ(surnames().size(), 2);
    EXPECT_EQ(arc->currentRow(), rowOf("Иванова"));
    const QString dir = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/renders";
    QDir().mkpath(dir);
    arc->grab().save(dir + "/patient-list.png");
    arc->hide();
    arc->show();
    // Showing the list anew forgets the patient chosen before, so a leftover choice cannot be
    // taken for a current one.
    EXPECT_EQ(arc->Chosen.id, 0);
    arc->hide();
}

TEST_P(ArchiveWindows, AcceptWritesThePatientIntoTheMainWindow) {
    TFormMain main;
    FormMain = &main;
    db->addPatient("Иванова", "Анна", QVariant(), "Ж", "К-9");
    db->addPatient("Петров", "Пётр", 1960, "М", "К-1");
    arc->show();
    arc->setCurrentRow(rowOf("Петров"));
    arc->SpeedButton4Click();
    EXPECT_EQ(main.Family->text(), "Петров");
    EXPECT_EQ(main.Name->text(), "Пётр");
    EXPECT_EQ(main.Parent->text(), "Петрович");
    EXPECT_EQ(main.Birthday->text(), "1960");
    EXPECT_EQ(main.Dopolnenie1->text(), "К-1");
    EXPECT_TRUE(main.CheckBox1->isChecked());
    EXPECT_EQ(records().LivePatient.surname, "Петров");
    EXPECT_EQ(records().LivePatient.birthYear, 1960);

    // Accepting a second patient must overwrite every field of the first. This one has no birth
    // year and the other sex, so a 1960 or a tick left from Петров would show.
    arc->setCurrentRow(rowOf("Иванова"));
    arc->SpeedButton4Click();
    EXPECT_EQ(main.Family->text(), "Иванова");
    EXPECT_EQ(main.Birthday->text(), "");
    EXPECT_FALSE(main.CheckBox1->isChecked());
    EXPECT_EQ(records().LivePatient.birthYear, 0);
    arc->hide();
    // main is local to this test, so the global pointer is cleared before it goes out of scope.
    FormMain = nullptr;
}

TEST_P(ArchiveWindows, DeletingAPatientKeepsTheirExaminations) {
    SavedExam e(db->source, "Сидоров", 1, "2026-03-01T10:00:00");
    db->addPatient("Петров", "Пётр", 1960, "М");
    arc->show();
    arc->setCurrentRow(rowOf("Сидоров"));
    arc->SpeedButton2Click();
    EXPECT_EQ(surnames(), QStringList{"Петров"});
    // The row is really removed, not marked: the save and addPatient made two patients and only
    // Петров's row is left. The examination's own rows stay although their patient is gone.
    EXPECT_EQ(db->count("LorvaneName"), 1);
    EXPECT_EQ(db->count("LorvaneRecord"), 1);
    EXPECT_EQ(db->count("LorvaneDataOD"), 1);
    arc->hide();
}

TEST_P(ArchiveWindows, StoredExaminationIsDecodedDrawnAndReadyToPrint) {
    SavedExam older(db->source, "Иванов", 2, "2026-03-01T10:00:00");
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    // Class 3 at every point marks the live working set. Loading and printing a stored examination
    // must not write there, which the last check of this body confirms.
    records().Data.ResultsOD.fill(PointResult{1, 1, 0, 3, 0, 0, 0, 2000});  // a live eye examined
    openPatient("Иванов", [&] {
        ASSERT_EQ(data->rows().size(), 2u);
        EXPECT_FALSE(data->DBGrid1->horizontalHeader()->highlightSections());
        EXPECT_FALSE(data->SpeedButtonPrint->isEnabled()) << "nothing of this patient loaded yet";
        // Row 1 is the later of the two saves, the one with seed 1. The values expected below are
        // that save's, so loading the other row would fail on the fluctuations and points.
        data->setCurrentRow(1);
        data->DBGrid1DblClick();
        EXPECT_EQ(msgs.texts(), QStringList{});
        const Records& R = records();
        const ExamState& s = R.ArchiveSnapshot;
        EXPECT_EQ(s.deviceType, kDeviceFull);
        EXPECT_EQ(s.osComplete, 1);
        EXPECT_EQ(s.odComplete, 1);
        EXPECT_EQ(s.startLevelOD, 17);
        EXPECT_EQ(s.startLevelOS, 21);
        EXPECT_EQ(s.fixChecksOD, 12);
        EXPECT_EQ(s.fixLossesOD, 3);
        EXPECT_EQ(s.fluctuation[5], 10 + 5 + 1);
        EXPECT_EQ(s.currentMethodCaption, "Центральное поле зрения");
        EXPECT_EQ(data->Label23->text(), "25.00");
        EXPECT_EQ(data->Label21->text(), "11.11");
        EXPECT_EQ(data->TypeMeasurmentLeft->text(), "Центральное поле зрения");
        EXPECT_EQ(data->Label52->text(), QString::number(e.keys.od));
        EXPECT_EQ(data->Label53->text(), QString::number(e.keys.os));
        EXPECT_EQ(data->FluctuationOD[0]->text(), " 16");
        EXPECT_EQ(data->FluctuationOS[2]->text(), "") << "a stored 0 shows nothing";
        EXPECT_EQ(data->Label51->text(), " 17");
        EXPECT_EQ(R.ArchivePatient.dateText, ArchiveSave::saveDateText(QDateTime::fromString("2026-03-02T11:30:00", Qt::ISODate)));

        // The points as the save stored them (the save cleared those never stored as examined).
        GradationCounts n{};
        // An ASSERT inside this lambda leaves only the lambda, so the first wrong point ends the
        // checks in the window, but the window is still hidden properly.
        for (int i = 0; i < kPoints; ++i) {
            const PointResult& a = R.ArchiveResultsOD[size_t(i)];
            ASSERT_EQ(a.examined, e.fullOD[size_t(i)].examined) << i;
            ASSERT_EQ(a.resultClass, e.fullOD[size_t(i)].resultClass) << i;
            ASSERT_EQ(a.reactionTime, 2000) << i;
            ASSERT_EQ(R.ArchiveResultsOS[size_t(i)].resultClass, e.fullOS[size_t(i)].resultClass) << i;
            // The tally is made again from the loaded points by the rule the charts use: examined,
            // and of class 1 to 4. Class c goes to index c - 1.
            if (a.examined && a.resultClass >= 1 && a.resultClass <= 4) ++n[a.resultClass - 1];
        }
        EXPECT_EQ(data->gradationCountsOD, n);
        EXPECT_EQ(data->CountsOD[0]->text(), QString::number(n[0]).rightJustified(3));
        // A square of its class colour at every drawn point.
        const plat::Color colours[5] = {0, plat::kLime, plat::kYellow, plat::kRed, plat::kBlack};
        // Points without a square are passed over, as they have no class colour. With seed 1,
        // point 160 is examined (161 % 3 = 2) and has class 161 % 5 = 1, so its pixel must be
        // lime.
        for (int i : {2, 4, 80, 160, 250}) {
            const PointResult& a = R.ArchiveResultsOD[size_t(i)];
            if (a.examined && a.resultClass) {
                EXPECT_EQ(pixel(kEyeOD, i), colours[a.resultClass]) << i;
            }
        }

        const QString dir = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/renders";
        QDir().mkpath(dir);
        data->grab().save(dir + "/stored-examination.png");
        data->chartImage(kEyeOS).save(dir + "/stored-examination-os.png");

        ASSERT_TRUE(data->SpeedButtonPrint->isEnabled());
        records().State.printReaction = 1;  // the live option does not reach an archive print
        PdfReportPrinter pdf(dir + "/stored-examination-report.pdf", 150);
        // Replacing choosePrinter takes the place of the print dialog and the remembered printer
        // choice, so this print goes to the test's own PDF printer.
        data->choosePrinter = [&]() -> std::unique_ptr<ReportPrinter> { return std::make_unique<Forward>(pdf); };
        data->SpeedButtonPrintClick();
        EXPECT_EQ(pdf.documents(), 1) << "one page, no reaction-time page";
        EXPECT_TRUE(pdf.finish());
        EXPECT_EQ(printResults().ResultsOS[7].resultClass, R.ArchiveResultsOS[7].resultClass);
        EXPECT_EQ(R.PrintPatient.surname, "Иванов");
        EXPECT_EQ(R.PrintPatient.dateText, R.ArchivePatient.dateText);
        // The report works from its own print records, filled from the archive ones at the click.
        // The reaction option is 0 here although the live state has just been set to 1.
        EXPECT_EQ(R.PrintSnapshot.fixChecksOD, 12);
        EXPECT_EQ(R.PrintSnapshot.deviceType, kDeviceFull);
        EXPECT_EQ(R.PrintSnapshot.printReaction, 0);
        for (const PointResult& p : R.Data.ResultsOD) ASSERT_EQ(p.resultClass, 3) << "the live working set is left alone";
    });
    // Opened again: empty charts, print waits for a load.
    openPatient("Иванов", [&] {
        // Opening the window again drops the loaded examination, so print stays disabled until
        // something is loaded and cannot print what an earlier visit left behind.
        EXPECT_FALSE(data->SpeedButtonPrint->isEnabled());
        EXPECT_EQ(data->CountsOD[0]->text(), "");
        EXPECT_EQ(pixel(kEyeOD, 2), plat::kWhite);
    });
    arc->hide();
}

TEST_P(ArchiveWindows, OddStoredRowsLoadSoundlyAndCorruptOnesChangeNothing) {
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    const qint64 pid = e.keys.patient;
    // An eye never examined, more than 312 tokens; a missing left-eye row; a corrupt token.
    QString unexamined = "'";
    // Each token is a number padded to eight characters and a "+". The 320 tokens are 8 more than
    // the 312 that are read. The added (i % 5) * 2 sets the class: token 311 carries 311 % 5 = 1,
    // which is checked below.
    for (int i = 0; i < 320; ++i) unexamined += QStringLiteral("%1+").arg(8290304 + (i % 5) * 2, 8);
    const auto pieces = splitResultText(unexamined);
    QStringList cols, marks;
    QVariantList vals;
    // Columns, placeholders and values grow in the same loop, so the twelve pieces stay matched
    // with OSDATA0 to OSDATA11.
    for (int k = 0; k < 12; ++k) {
        cols << QStringLiteral("OSDATA%1").arg(k);
        marks << "?";
        vals << pieces[size_t(k)];
    }
    const qint64 osUnexamined = *db->admin->insertReturningKey(
        QStringLiteral("insert into LorvaneDataOS (%1) values (%2)").arg(cols.join(","), marks.join(",")), vals, "RECORDOS");
    // The first token is well formed and the second has a letter in it, so reading fails only
    // after some of the text has been accepted. That is what tests that nothing half-read is kept.
    const qint64 osCorrupt = *db->admin->insertReturningKey(
        "insert into LorvaneDataOS (OSDATA0, BLINDOS, BLINDSZOS) values (?, 5, 1)", {"' 4194307+ 41x4307+"}, "RECORDOS");
    auto addRecord = [&](const char* when, qint64 od, qint64 os) {
        db->exec("insert into LorvaneRecord (LORVANENAM, SAVEDATA, RECORDOD, RECORDOS, ISDELETED) values (?, ?, ?, ?, ?)",
                 {pid, when, od, os, false});
    };
    // The save text starts with a letter of its own, by which load finds the record whatever its
    // place in the list.
    addRecord("B unexamined", e.keys.od, osUnexamined);
    addRecord("C missing", e.keys.od, 99999);
    addRecord("D corrupt", e.keys.od, osCorrupt);
    arc->show();
    openPatient("Иванов", [&] {
        ASSERT_EQ(data->rows().size(), 4u);
        auto load = [&](const char* when) {
            for (int i = 0; i < int(data->rows().size()); ++i)
                if (data->rows()[size_t(i)].saveData.toString().startsWith(QLatin1String(when))) data->setCurrentRow(i);
            data->DBGrid1DblClick();
        };
        const Records& R = records();
        // An examined left eye goes first on purpose: osComplete is 1 when the next record is
        // loaded, so the 0 after it shows that the flag is set anew and not carried over.
        load("2026");
        EXPECT_EQ(R.ArchiveSnapshot.osComplete, 1);
        load("B");
        EXPECT_EQ(R.ArchiveSnapshot.osComplete, 0) << "right after an examined left eye";
        EXPECT_EQ(R.ArchiveResultsOS[311].resultClass, 311 % 5) << "the 312th token is the last one read";
        EXPECT_EQ(R.ArchiveResultsOS[0].reactionTime, 2000);
        EXPECT_EQ(data->gradationCountsOS, (GradationCounts{0, 0, 0, 0}));
        // A loaded eye without counted points shows "  0" in the counts and nothing in the
        // percentages. Before a load the counts are empty too.
        EXPECT_EQ(data->CountsOS[0]->text(), "  0");
        EXPECT_EQ(data->PercentsOS[0]->text(), "");
        // No left-eye row has the key 99999. The load takes that as an eye not examined, with zero
        // checks and empty texts, and reports no error.
        load("C");
        EXPECT_EQ(R.ArchiveSnapshot.osComplete, 0);
        EXPECT_EQ(R.ArchiveSnapshot.fixChecksOS, 0);
        EXPECT_EQ(data->Label21->text(), "");
        EXPECT_EQ(data->TypeMeasurmentLeft->text(), "");
        EXPECT_EQ(R.ArchiveResultsOS[0].examined, 0);
        EXPECT_EQ(msgs.texts(), QStringList{});

        // These are copies, since R refers to the live records and would change along with them.
        const ExamState before = R.ArchiveSnapshot;
        const ResultSet beforeOS = R.ArchiveResultsOS;
        const QString dateBefore = R.ArchivePatient.dateText;
        load("D");
        EXPECT_EQ(msgs.texts(), QStringList{"Данные исследования повреждены"});
        EXPECT_EQ(R.ArchiveSnapshot.fixChecksOS, before.fixChecksOS);
        EXPECT_EQ(R.ArchivePatient.dateText, dateBefore);
        EXPECT_EQ(R.ArchiveResultsOS[0].examined, beforeOS[0].examined);
        // The key of record C is still on display: a failed load leaves the labels as well as the
        // records with the examination loaded before it.
        EXPECT_EQ(data->Label53->text(), "99999");
    });
    arc->hide();
}

TEST_P(ArchiveWindows, DeletingAStoredExaminationTakesItsRowsAndNothingElse) {
    SavedExam keep(db->source, "Иванов", 2, "2026-03-01T10:00:00");
    SavedExam gone(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    SavedExam other(db->source, "Петров", 3, "2026-03-02T12:00:00");
    // Another record naming the same right-eye row: that row must outlive the deletion.
    db->exec("insert into LorvaneRecord (LORVANENAM, SAVEDATA, RECORDOD, RECORDOS, ISDELETED) values (?, ?, ?, ?, ?)",
             {other.keys.patient, "shared", gone.keys.od, other.keys.os, false});
    arc->show();
    openPatient("Иванов", [&] {
        ASSERT_EQ(data->rows().size(), 2u);
        // The right-eye key tells which of the two rows to delete, so the test does not depend on
        // the list's order.
        const int i = data->rows()[0].recordOD.toLongLong() == gone.keys.od ? 0 : 1;
        data->setCurrentRow(i);
        data->DBGrid1DblClick();
        const plat::Color before = data->chartImage(kEyeOD).pixel(data->ArchivePointPositionsOD[1].x,
                                                                   data->ArchivePointPositionsOD[1].y);
        data->SpeedButton1Click();
        EXPECT_EQ(msgs.texts(), QStringList{});
        ASSERT_EQ(data->rows().size(), 1u);
        EXPECT_EQ(data->rows()[0].recordOD.toLongLong(), keep.keys.od);
        EXPECT_EQ(data->chartImage(kEyeOD).pixel(data->ArchivePointPositionsOD[1].x, data->ArchivePointPositionsOD[1].y),
                  before) << "the charts keep the deleted examination";
        // Four records were there, three saved and one added by hand, and one is gone. Of three
        // left-eye rows two remain. All three right-eye rows stay because the shared one is still
        // in use. The two patients are untouched.
        EXPECT_EQ(db->count("LorvaneRecord"), 3);
        EXPECT_EQ(db->count("LorvaneDataOS where RECORDOS=?", {gone.keys.os}), 0);
        EXPECT_EQ(db->count("LorvaneDataOD where RECORDOD=?", {gone.keys.od}), 1) << "still named by another record";
        EXPECT_EQ(db->count("LorvaneDataOD"), 3);
        EXPECT_EQ(db->count("LorvaneDataOS"), 2);
        EXPECT_EQ(db->count("LorvaneName"), 2);

        // A failure half-way takes nothing: the record row stays.
        db->exec("alter table LorvaneDataOS rename to LorvaneDataOSx");
        data->setCurrentRow(0);
        data->SpeedButton1Click();
        EXPECT_EQ(msgs.texts(), QStringList{"Ошибка записи в базу"});
        EXPECT_EQ(db->count("LorvaneRecord"), 3);
        EXPECT_EQ(db->count("LorvaneDataOD"), 3);
        EXPECT_EQ(data->rows().size(), 1u);
        db->exec("alter table LorvaneDataOSx rename to LorvaneDataOS");

        // A load that cannot read the eye rows changes nothing and says so.
        msgs.shown.clear();
        const ExamState s = records().ArchiveSnapshot;
        // The record list was read from the good source and still has its current row. Only the
        // load now goes to a source that cannot be opened.
        data->setDataSource("DRIVER={SQLite3};Database=/nonexistent/dir/x.db");
        data->DBGrid1DblClick();
        EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы данных"});
        EXPECT_EQ(records().ArchiveSnapshot.fixChecksOS, s.fixChecksOS);
        EXPECT_EQ(records().ArchiveSnapshot.fluctuation[1], s.fluctuation[1]);
    });
    arc->hide();
}

TEST_P(ArchiveWindows, RecordListFailureLeavesEmptyChartsAndTheWindowOpen) {
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    // Only the examination window gets the broken source. The patient list keeps the good one, or
    // there would be no patient to open.
    data->setDataSource("DRIVER={SQLite3};Database=/nonexistent/dir/x.db");
    openPatient("Иванов", [&] {
        EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы данных"});
        EXPECT_FALSE(data->listOpen());
        EXPECT_TRUE(data->rows().empty());
        data->DBGrid1DblClick();
        data->SpeedButton1Click();
        // Still the one message from opening: with no list, loading and deleting do nothing and
        // report nothing more.
        EXPECT_EQ(msgs.texts().size(), 1);
    });
    arc->hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveWindows, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(info.param == Engine::Sqlite ? "SQLite" : "PostgreSQL"); });

// "ПЕЧАТЬ ОТЧЁТА" clicked as the operator would, on a workstation without a printer: the print
// choice, the files written and the messages. Printing reads nothing more from the archive than
// the load, so one engine is enough.
// The archive file removed while the program runs: the patient list says it cannot open the
// archive and leaves no empty archive in its place, for the next save to fail on.
TEST_P(ArchiveWindows, ARemovedArchiveFileIsNotReplacedByAnEmptyOne) {
    if (GetParam() != Engine::Sqlite) GTEST_SKIP() << "an archive file is SQLite's";
    const QString file = db->dir.filePath("Lorvane.db");
    // The admin connection is closed first, because an open file cannot be removed on every
    // platform.
    db->admin->close();
    ASSERT_TRUE(QFile::remove(file));
    arc->show();
    EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы"});
    EXPECT_EQ(arc->rowCount(), 0);
    arc->hide();
    // SQLite creates a missing database file when it opens one unless told otherwise, so a failed
    // open alone does not show that nothing was left behind.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Adds what printing needs to the archive fixture: a main window, since its print and its options
// take part, and a folder for the files. The archive windows' own tests are not repeated here,
// because test cases are not inherited.
class ArchivePrint : public ArchiveWindows {
public:
    lvtest::ChoiceGuard choice;
    QTemporaryDir out;
    std::unique_ptr<TFormMain> main;

    void SetUp() override {
        ArchiveWindows::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the set-up
        // would go on after it.
        if (IsSkipped()) return;
        main = std::make_unique<TFormMain>();
        FormMain = main.get();
    }
    void TearDown() override {
        FormMain = nullptr;
        // The main window goes first, while the message recorder it may report to is still
        // installed; the base TearDown removes that afterwards.
        main.reset();
        ArchiveWindows::TearDown();
    }
    // Loads the patient's newest stored examination and clicks "ПЕЧАТЬ ОТЧЁТА".
    void printStored(const QString& surname) {
        openPatient(surname, [&] {
            data->setCurrentRow(0);
            data->DBGrid1DblClick();
            ASSERT_TRUE(data->SpeedButtonPrint->isEnabled());
            // Clears what opening and loading reported, so that the tests compare only the
            // messages of the print. A real mouse click follows, which a disabled button would
            // ignore.
            msgs.shown.clear();
            QTest::mouseClick(data->SpeedButtonPrint, Qt::LeftButton);
        });
    }
    // A live examination of the right eye on the main window, printed with its "Печать".
    void printLive(const std::function<int(QDialog&)>& dialog, uint8_t printReaction = 0,
                   const QString& surname = QStringLiteral("Петрова")) {
        Records& R = records();
        R.State.deviceType = kDeviceFull;
        R.State.odComplete = 1;
        R.State.printReaction = printReaction;
        R.LivePatient.surname = surname;
        // Fills 29 different points, all examined: two neighbouring k share k / 2 but differ in k
        // % 4. Classes run 1 to 4 over and over, and reaction times go from 400 to 400 + 70 * 28 =
        // 2360.
        for (int k = 0; k < 29; ++k)
            R.Data.StoredResultsFullOD[size_t(pointIndex(k % 4, k / 2))] =
                PointResult{1, 1, 0, uint8_t(1 + k % 4), 0, 0, 0, int16_t(400 + 70 * k)};
        msgs.onModal = dialog;
        msgs.shown.clear();
        main->show();
        QTest::mouseClick(main->SpeedButtonPrinting, Qt::LeftButton);
        main->hide();
        msgs.onModal = nullptr;
    }
    QString stored(const QString& name) const { return out.filePath(name); }
};

// The run of the issue: the stored-examination print first (the dialog, the file, the message),
// then the main window's print to another file, then the stored-examination print twice more:
// every file new, none overwritten.
TEST_P(ArchivePrint, WithoutAChoiceTheButtonAsksOnceThenWritesBesideTheLastFile) {
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    int dialogs = 0;
    const QString first = stored("print.pdf");
    onPrintDialog = [&](QPrintDialog& d) { return lvtest::printToFile(first, &dialogs)(d); };
    printStored("Иванов");
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(first)});
    const QByteArray firstBytes = lvtest::contents(first);
    ASSERT_FALSE(firstBytes.isEmpty());

    const QString live = stored("live.pdf");
    // The main window asks every time, even with a choice made, so the dialog count goes to 2. The
    // file chosen here becomes the last one, beside which the next stored prints are written.
    printLive(lvtest::printToFile(live, &dialogs));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(live)});
    const QByteArray liveBytes = lvtest::contents(live);
    ASSERT_FALSE(liveBytes.isEmpty());

    // The name is made of the patient's full name and the time of the save, with dashes for the
    // colons. The second print finds that name taken and adds " (2)".
    const QString named = stored("Иванов Иван Петрович 02.03.2026 11-30-00.pdf");
    const QString again = stored("Иванов Иван Петрович 02.03.2026 11-30-00 (2).pdf");
    for (const QString& expected : {named, again}) {
        printStored("Иванов");
        EXPECT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(expected)});
        EXPECT_GT(QFileInfo(expected).size(), 0);
    }
    EXPECT_EQ(dialogs, 2) << "no dialog once a choice is made";
    EXPECT_EQ(lvtest::contents(first), firstBytes);
    EXPECT_EQ(lvtest::contents(live), liveBytes);
    // The file from the first dialog, the live one and the two named ones. Together with the
    // unchanged bytes above, this shows that no print replaced another.
    EXPECT_EQ(lvtest::filesIn(out.path()).size(), 4);
    // What each file holds: the stored examination's patient, or the live one.
    const QString text = lvtest::pdfText(named);
    // The text is empty where the tool that extracts it is missing. The checks of content are left
    // out then, and those of names and bytes still count.
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(QStringLiteral("Иванов Иван Петрович"))) << text.toStdString();
        EXPECT_TRUE(lvtest::pdfText(live).contains(QStringLiteral("Петрова")));
    }
    arc->hide();
}

// The stored conclusions of both eyes show in their eyes' boxes as they were typed, line breaks
// and all, and the print has them on lines of their own as the main window's print has them; a
// patient opened next, whose examination has none, shows none.
TEST_P(ArchivePrint, TheStoredConclusionsShowInTheWindowAndPrint) {
    const QString od = QStringLiteral("ОД1: Концентрическое сужение до 20°, рекомендовано повторное исследование.\n"
                                      "ОД2: Относительная скотома.");
    // Typed with a carriage return and line feed, unlike the right eye's text. The box gives back
    // plain line feeds, while the record keeps the text exactly as it was stored.
    const QString os = QStringLiteral("ОС1: Норма.\r\nОС2: Сужение в нижневисочном секторе.");
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00", od, os);
    SavedExam other(db->source, "Петров", 2, "2026-03-03T09:00:00");
    arc->show();
    const QString file = stored("conclusions.pdf");
    onPrintDialog = [&](QPrintDialog& d) { return lvtest::printToFile(file)(d); };
    auto load = [&] {
        // Clicks the first cell as a user would, in the coordinates of the table's viewport: one
        // click to select the row, then a double click to load it.
        const QPoint at = data->DBGrid1->visualItemRect(data->DBGrid1->item(0, 0)).center();
        QTest::mouseClick(data->DBGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(data->DBGrid1->viewport(), Qt::LeftButton, {}, at);
    };
    openPatient("Иванов", [&] {
        EXPECT_TRUE(data->Label22->toPlainText().isEmpty());
        load();
        EXPECT_EQ(data->Label22->toPlainText(), QStringLiteral("ОС1: Норма.\nОС2: Сужение в нижневисочном секторе."));
        EXPECT_EQ(data->Label24->toPlainText(), od);
        EXPECT_TRUE(data->Label22->isReadOnly());
        EXPECT_TRUE(data->Label24->isVisibleTo(data.get()));
        const QString dir = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/renders";
        QDir().mkpath(dir);
        data->grab().save(dir + "/stored-examination-conclusions.png");
        msgs.shown.clear();
        QTest::mouseClick(data->SpeedButtonPrint, Qt::LeftButton);
    });
    ASSERT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(file)});
    EXPECT_EQ(records().PrintPatient.conclusionOD, od);
    EXPECT_EQ(records().PrintPatient.conclusionOS, os);
    const int dpi = lastPrinterChoice().resolution;
    // This printer prints nothing. It only tells the page size in pixels at the report's
    // resolution, by which the page is cut into the left eye's half and the right eye's.
    PdfReportPrinter size(stored("size.pdf"), dpi);
    const int W = size.pageWidth(), H = size.pageHeight();
    const QString osText = lvtest::pdfTextIn(file, dpi, QRect(0, 0, W / 2, H));
    const QString odText = lvtest::pdfTextIn(file, dpi, QRect(W / 2, 0, W - W / 2, H));
    if (osText.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const auto& [text, marks] : {std::pair{osText, QStringList{"ОС1: Норма.", "ОС2: Сужение"}},
                                      std::pair{odText, QStringList{"ОД1: Концентрическое", "ОД2: Относительная скотома."}}}) {
        // Each conclusion must start a line, with nothing but blanks before it. The marks are
        // escaped because the full stops in them would otherwise match any character.
        for (const QString& mark : marks)
            EXPECT_TRUE(text.contains(QRegularExpression("(^|\\n)\\s*" + QRegularExpression::escape(mark))))
                << mark.toStdString() << " begins no line:\n" << text.toStdString();
    }

    openPatient("Петров", [&] {
        EXPECT_TRUE(data->Label22->toPlainText().isEmpty()) << "no conclusion of the patient before";
        EXPECT_TRUE(data->Label24->toPlainText().isEmpty());
        load();
        EXPECT_TRUE(data->Label24->toPlainText().isEmpty()) << "none was typed";
        EXPECT_TRUE(records().ArchivePatient.conclusionOD.isEmpty());
    });
    arc->hide();
}

// A cancelled dialog prints nothing and says nothing; the next click asks again.
TEST_P(ArchivePrint, ACancelledDialogChoosesNothing) {
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    int dialogs = 0;
    onPrintDialog = [&](QPrintDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    printStored("Иванов");
    printStored("Иванов");
    // Two dialogs for two clicks: had the first cancel been remembered as a choice, the second
    // click would not have asked.
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_FALSE(lastPrinterChoice().made);
    arc->hide();
}

// A printer that cannot start (the system's default, with none installed) is named in a message;
// it blocks neither the main window's next print to a file nor the stored-examination print after.
TEST_P(ArchivePrint, AFailedPrinterIsReportedAndBlocksNoLaterPrint) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed: the test would print on it";
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    lastPrinterChoice().made = true;  // a printer, not a file
    // The second attempt shows that a failed start leaves the choice as it was and can simply be
    // tried again, with the same message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        printStored("Иванов");
        EXPECT_EQ(msgs.texts(), QStringList{report_msg::kPrinterNotStarted}) << attempt;
    }
    const QString live = stored("live.pdf");
    printLive(lvtest::printToFile(live));
    EXPECT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(live)});
    // No dialog handler is set here. The live print has just replaced the printer by a file, so
    // this print goes beside live.pdf without asking.
    printStored("Иванов");
    const QString named = stored("Иванов Иван Петрович 02.03.2026 11-30-00.pdf");
    EXPECT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(named)});
    EXPECT_EQ(lvtest::filesIn(out.path()).size(), 2);
    arc->hide();
}

// The last file's folder gone, or a file now: the message names the file that could not be
// written, and nothing is left behind.
TEST_P(ArchivePrint, AnUnwritableFolderIsReportedAndLeavesNoFile) {
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    {
        // The inner block closes the file before the prints begin. As "plain" is a file, no path
        // can lead through it, while "removed" is never created at all.
        QFile plain(stored("plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    for (const QString folder : {"removed", "plain"}) {
        PrinterChoice& c = lastPrinterChoice();
        // Set anew for each folder as if the last print had gone there. Only the folder counts:
        // the message names the patient's file, not last.pdf.
        c.made = c.toFile = true;
        c.outputFile = stored(folder + "/last.pdf");
        printStored("Иванов");
        EXPECT_EQ(msgs.texts(),
                  QStringList{report_msg::kFileNotWritten.arg(stored(folder + "/Иванов Иван Петрович 02.03.2026 11-30-00.pdf"))});
    }
    EXPECT_EQ(lvtest::filesIn(out.path()), QStringList{"plain"});
    arc->hide();
}

// In black and white the stored examination's class 4 points are solid black, its class 3 points
// keep their white centre.
TEST_P(ArchivePrint, ClassFourPrintsSolidInBlackAndWhite) {
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    main->CheckBox11->setChecked(true);
    main->CheckBox16->setChecked(false);
    onPrintDialog = [&](QPrintDialog& d) {
        // Without margins the layout's coordinates begin at the corner of the sheet, so they can
        // be used below to find the points on the rendered page.
        d.printer()->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return lvtest::printToFile(stored("grey.pdf"))(d);
    };
    printStored("Иванов");
    ASSERT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(stored("grey.pdf"))});
    // The left eye's points were placed last; its examined points of classes 3 and 4 on the chart.
    const ReportLayout& L = reportLayout();
    const int dpi = lastPrinterChoice().resolution;
    int seen[5] = {};
    for (int i = 0; i < kPoints; ++i) {
        const PointResult& p = records().ArchiveResultsOS[size_t(i)];
        // Takes at most three points of each class. With seed 1, left-eye point 4 is examined (29
        // % 4 = 1) with class 13 % 5 = 3, and point 6 (43 % 4 = 3) with class 19 % 5 = 4.
        if (!p.examined || (p.resultClass != 3 && p.resultClass != 4) || slotOf(i) >= 50 || seen[p.resultClass] >= 3) continue;
        const PixelPoint at = L.PrintPointPositions[size_t(i)];
        const int white = lvtest::whiteInsideSquare(stored("grey.pdf"), dpi, QPoint(at.x, at.y), L.PointHalfSide);
        if (white < 0) GTEST_SKIP() << "pdftoppm is not installed";
        if (p.resultClass == 4) {
            EXPECT_EQ(white, 0) << i;
        } else {
            EXPECT_GT(white, 9 * 9) << i;
        }
        ++seen[p.resultClass];
    }
    // Three of each class were really looked at; a loop that passed over everything would
    // otherwise succeed without a single comparison.
    EXPECT_EQ(seen[3], 3);
    EXPECT_EQ(seen[4], 3);
    arc->hide();
}

// The reaction page has no place in a stored examination's print; the main window's print of a
// short examination counts its 29 points on both pages.
TEST_P(ArchivePrint, TheReactionPageCountsOnlyExaminedPoints) {
    SavedExam e(db->source, "Иванов", 1, "2026-03-02T11:30:00");
    arc->show();
    // The option is already on when the stored examination is printed, so the missing page is due
    // to the kind of print and not to the setting.
    records().State.printReaction = 1;
    onPrintDialog = [&](QPrintDialog& d) { return lvtest::printToFile(stored("stored.pdf"))(d); };
    printStored("Иванов");
    const QString live = stored("Петрова.pdf");
    printLive(lvtest::printToFile(live), 1);
    ASSERT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(live)});
    const QString storedText = lvtest::pdfText(stored("stored.pdf"));
    const QString liveText = lvtest::pdfText(live);
    if (liveText.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_FALSE(storedText.contains(QStringLiteral("СЕНСОМОТОРНАЯ РЕАКЦИЯ ПАЦИЕНТА")));
    EXPECT_TRUE(liveText.contains(QStringLiteral("СЕНСОМОТОРНАЯ РЕАКЦИЯ ПАЦИЕНТА")));
    static const QRegularExpression total(QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ\\s+(\\d+)"));
    QStringList totals;
    // Collects the number after every such heading in the whole document, in page order. Two
    // entries are expected, one from each page, and both must be the 29 points that printLive
    // fills.
    for (auto it = total.globalMatch(liveText); it.hasNext();) totals << it.next().captured(1);
    EXPECT_EQ(totals, (QStringList{"29", "29"})) << liveText.toStdString();
    arc->hide();
}

// The main window's "Печать" proposes a new file for the patient and the examination each time,
// beside the file chosen last (before any choice, where the dialog would propose "print.pdf"), so
// accepting the dialog as it opens replaces no earlier report.
TEST_P(ArchivePrint, TheMainWindowsPrintProposesANewFileEachTime) {
    QStringList proposed;
    auto asProposed = [&](bool accept) {
        // proposed is shared with the test, but accept is copied: the handler is called after
        // asProposed has returned and its parameter is gone.
        return [&proposed, accept](QDialog& d) {
            auto* dialog = qobject_cast<QPrintDialog*>(&d);
            if (!dialog) return int(QDialog::Rejected);
            proposed << dialog->printer()->outputFileName();
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        };
    };
    // This has to come before the first accepted print, since it looks at the proposal made while
    // nothing is chosen. Rejecting the dialog keeps it that way.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printLive(asProposed(false));
        ASSERT_EQ(proposed.size(), 1);
        EXPECT_TRUE(QFileInfo(proposed[0]).fileName().startsWith(QStringLiteral("Петрова "))) << proposed[0].toStdString();
        EXPECT_NE(QFileInfo(proposed[0]).fileName(), QStringLiteral("print.pdf"));
        proposed.clear();
    }
    const QString first = stored("print.pdf");
    printLive(lvtest::printToFile(first));
    const QByteArray firstBytes = lvtest::contents(first);
    ASSERT_FALSE(firstBytes.isEmpty());
    // The first patient comes again after another one. The third name must differ from the first,
    // although patient and examination are the same.
    for (const QString& surname : {QStringLiteral("Петрова"), QStringLiteral("Сидорова"), QStringLiteral("Петрова")})
        printLive(asProposed(true), 0, surname);
    ASSERT_EQ(proposed.size(), 3);
    // removeDuplicates returns how many entries it took out, so 0 means all three names differ. It
    // works on a copy, because the order of proposed is needed below.
    EXPECT_EQ(QStringList(proposed).removeDuplicates(), 0) << proposed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(msgs.texts(), QStringList{report_msg::kFileWritten.arg(proposed[2])});
    for (int i = 0; i < 3; ++i) {
        const QFileInfo f(proposed[i]);
        EXPECT_EQ(f.absolutePath(), QFileInfo(first).absolutePath());
        EXPECT_TRUE(f.fileName().startsWith(i == 1 ? QStringLiteral("Сидорова ") : QStringLiteral("Петрова ")))
            << f.fileName().toStdString();
        const QString text = lvtest::pdfText(proposed[i]);
        if (!text.isEmpty()) {
            EXPECT_TRUE(text.contains(i == 1 ? QStringLiteral("Сидорова") : QStringLiteral("Петрова")));
        }
    }
    EXPECT_EQ(lvtest::contents(first), firstBytes);
    EXPECT_EQ(lvtest::filesIn(out.path()).size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchivePrint, ::testing::Values(Engine::Sqlite),
                         [](const auto&) { return std::string("SQLite"); });

TEST(DateWindow, EveryShowingStartsOnTodayAndEveryWayOutCloses) {
    plat::ScriptedMessages msgs;
    plat::setMessages(&msgs);
    TFormStat w;
    FormStat = &w;
    TFormArc arc;
    // With no handler set, the recorder notes the title of the modal window, which is enough to
    // show that the button opens the date window.
    arc.SpeedButton3Click();
    ASSERT_EQ(msgs.modalTitles.size(), 1u);
    EXPECT_EQ(msgs.modalTitles[0], "Выбрать дату");
    for (int way = 0; way < 3; ++way) {
        w.show();
        EXPECT_EQ(w.MonthCalendar1->selectedDate(), QDate::currentDate());
        if (way == 0) {
            const QString dir = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/renders";
            QDir().mkpath(dir);
            w.grab().save(dir + "/date-window.png");
        }
        // Moves 40 days back before leaving, so that the next showing finds a date which is not
        // today's and has to set it again.
        w.MonthCalendar1->setSelectedDate(QDate::currentDate().addDays(-40));
        if (way == 0) w.SpeedButton1->click();
        if (way == 1) w.MonthCalendar1DblClick();
        if (way == 2) w.SpeedButton2->click();
        EXPECT_FALSE(w.isVisible());
    }
    FormStat = nullptr;
    plat::setMessages(nullptr);
}

}  // namespace
