// The patient list over an archive of many blocks: what is read when, the order at every place
// the navigator and the grid reach, the search (letters outside the basic plane too), "Удалить"
// keeping the place, a read failing half-way; and the main window's patient edits, which take no
// more than the archive keeps.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

#include "archive/ArchiveSave.h"
#include "archive/ArchiveSchema.h"
#include "archive/windows/ArchiveWindows.h"
#include "archive/windows/PatientListModel.h"
#include "common/Records.h"
#include "main/windows/FormMain.h"
#include "main/windows/PatientEntry.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "tests/support/archive_env.h"

namespace {

using namespace lv;
using lvtest::Engine;

// Typed key by key; a letter outside the basic plane comes as one key, its two halves together, as
// an input method delivers it.
void typeInto(QWidget* w, const QString& text) {
    for (char32_t c : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
}

struct Stored {
    qint64 key;
    QVariant family;
};

class PatientList : public ::testing::TestWithParam<Engine> {
public:
    plat::ScriptedMessages msgs;
    std::unique_ptr<lvtest::TestArchive> db;
    std::unique_ptr<TFormArc> arc;
    std::vector<Stored> stored;  // not marked deleted, in key order

    void SetUp() override {
        std::string skip;
        db = lvtest::TestArchive::create(GetParam(), &skip);
        if (!db) GTEST_SKIP() << skip;
        plat::setMessages(&msgs);
        records() = Records{};
        arc = std::make_unique<TFormArc>();
        arc->setDataSource(db->dataSource());
        FormArc = arc.get();
    }
    void TearDown() override {
        FormArc = nullptr;
        plat::setMessages(nullptr);
    }

    // Patients in one transaction: surnames as given (a null QVariant for none).
    void add(const std::vector<QVariant>& surnames, bool deleted = false) {
        plat::Db& a = db->admin();
        ASSERT_TRUE(a.begin());
        for (const QVariant& s : surnames) {
            const auto key = a.insertReturningKey(
                "insert into LorvaneName (FAMILY, FIRSTNAME, BIRTHDAY, SEX, ISDELETED) values (?, ?, ?, ?, ?)",
                {s, QStringLiteral("Анна"), 1950, QStringLiteral("Ж"), deleted}, "LORVANENAM");
            ASSERT_TRUE(key) << a.lastError().toStdString();
            if (!deleted) stored.push_back({*key, s});
        }
        ASSERT_TRUE(a.commit());
    }
    // 1,050 patients of twelve surnames with numbers, five without a surname, twenty deleted.
    void addMany() {
        const char* stems[] = {"Иванов", "Смирнова", "Кузнецов", "Попова", "Соколов", "Лебедева",
                               "Новиков", "Морозова", "Петров", "Волкова", "Ёлкин", "Zimmer"};
        std::vector<QVariant> names;
        for (int i = 0; i < 1045; ++i)
            names.push_back(QString::fromUtf8(stems[(i * 7) % 12]) + QString::number((i * 13) % 40));
        for (int i = 0; i < 5; ++i) names.insert(names.begin() + 100 * i + 3, QVariant());
        add(names);
        add({QStringLiteral("Иванов1"), QStringLiteral("Аааа")}, true);
    }
    // The list as the window must show it: in surname order (those without one first, equal
    // surnames by key), or by key.
    std::vector<qint64> expected(bool ordered, const QString& typed = QString()) const {
        std::vector<Stored> v;
        for (const Stored& s : stored)
            if (typed.isEmpty() || (!s.family.isNull() && surnameMatches(s.family.toString(), typed))) v.push_back(s);
        if (ordered)
            std::stable_sort(v.begin(), v.end(), [](const Stored& a, const Stored& b) {
                if (a.family.isNull() != b.family.isNull()) return a.family.isNull();
                return a.family.toString() < b.family.toString();
            });
        std::vector<qint64> keys;
        for (const Stored& s : v) keys.push_back(s.key);
        return keys;
    }
    qint64 keyAt(int i) const { return archiveCellInt(arc->row(i).lorvanenam); }
    PatientListModel& model() const { return *static_cast<PatientListModel*>(arc->DBGrid1->model()); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void type(const QString& text) { typeInto(arc->FindFamily, text); }
    void eraseSearch() {
        while (!arc->FindFamily->text().isEmpty()) QTest::keyClick(arc->FindFamily, Qt::Key_Backspace);
    }
    // Every row of the list, asked for in a scattered order.
    static void expectRowsInAnyOrder(const std::function<qint64(int)>& keyAt, const std::vector<qint64>& want) {
        const int n = int(want.size());
        for (int k = 0; k < n; ++k) {
            const int i = int((qint64(k) * 389 + (k % 3 ? 0 : n / 2)) % n);
            ASSERT_EQ(keyAt(i), want[size_t(i)]) << "row " << i << " (ask " << k << ")";
        }
    }
};

TEST_P(PatientList, OpensOnTheFirstBlockAndTheNavigatorReachesEveryPlaceInOrder) {
    addMany();
    const std::vector<qint64> want = expected(true);
    const int n = int(want.size());
    arc->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(arc->rowCount(), n);
    EXPECT_LE(model().rowsHeld(), 200) << "the list is read as it is shown, not whole";
    EXPECT_EQ(keyAt(0), want[0]);
    EXPECT_EQ(arc->currentRow(), 0);

    // "next" across a block border, one row at a time.
    for (int i = 1; i <= 120; ++i) {
        click(arc->DBNavigator1[2]);
        ASSERT_EQ(arc->currentRow(), i);
        ASSERT_EQ(keyAt(i), want[size_t(i)]) << i;
    }
    click(arc->DBNavigator1[3]);  // last
    EXPECT_EQ(arc->currentRow(), n - 1);
    EXPECT_EQ(keyAt(n - 1), want.back());
    for (int k = 1; k <= 3; ++k) click(arc->DBNavigator1[1]);  // prior
    EXPECT_EQ(arc->currentRow(), n - 4);
    EXPECT_EQ(keyAt(n - 4), want[size_t(n - 4)]);
    EXPECT_LE(model().rowsHeld(), 500);
    click(arc->DBNavigator1[0]);  // first
    EXPECT_EQ(arc->currentRow(), 0);

    // The grid dragged to the middle shows the rows of the middle.
    QScrollBar* bar = arc->DBGrid1->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int top = arc->DBGrid1->rowAt(0);
    ASSERT_GT(top, 300);
    EXPECT_EQ(arc->DBGrid1->model()->data(arc->DBGrid1->model()->index(top, 0)).toString(),
              arc->row(top).family.toString());
    EXPECT_EQ(keyAt(top), want[size_t(top)]);
    arc->grab();

    expectRowsInAnyOrder([&](int i) { return keyAt(i); }, want);
    EXPECT_EQ(msgs.texts(), QStringList{});

    // A double click on a row far down opens that patient.
    const QRect cell = arc->DBGrid1->visualRect(arc->DBGrid1->model()->index(top + 2, 1));
    TFormPatientData data;
    data.setDataSource(db->dataSource());
    FormPatientData = &data;
    int opened = 0;
    msgs.onModal = [&](QDialog&) { return ++opened, 0; };
    QTest::mouseClick(arc->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(arc->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    msgs.onModal = nullptr;
    FormPatientData = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(arc->currentRow(), top + 2);
    EXPECT_EQ(arc->Chosen.id, want[size_t(top + 2)]);

    // Emptying the search box lists every patient by key.
    type("Ив");
    eraseSearch();
    EXPECT_EQ(arc->rowCount(), n);
    expectRowsInAnyOrder([&](int i) { return keyAt(i); }, expected(false));
    arc->hide();
}

TEST_P(PatientList, SmallBlocksGiveTheSameRowsFromEveryDirection) {
    addMany();
    for (bool ordered : {true, false}) {
        SCOPED_TRACE(ordered);
        PatientListModel m(nullptr, 7, 30);
        ASSERT_TRUE(m.run(db->dataSource(), QString(), ordered));
        const std::vector<qint64> want = expected(ordered);
        ASSERT_EQ(m.rowCount(), int(want.size()));
        expectRowsInAnyOrder([&](int i) { return archiveCellInt(m.row(i).lorvanenam); }, want);
        EXPECT_LE(m.rowsHeld(), 37) << "blocks far from the rows asked for are let go";
        EXPECT_EQ(m.row(-1).lorvanenam, QVariant());
        EXPECT_EQ(m.row(m.rowCount()).lorvanenam, QVariant());
    }
}

TEST_P(PatientList, DeletingDeepInTheListKeepsThePlace) {
    addMany();
    std::vector<qint64> want = expected(true);
    arc->show();
    arc->setCurrentRow(517);
    click(arc->SpeedButton2);
    EXPECT_EQ(db->count("LorvaneName where LORVANENAM=" + QString::number(want[517])), 0);
    want.erase(want.begin() + 517);
    EXPECT_EQ(arc->rowCount(), int(want.size()));
    EXPECT_EQ(arc->currentRow(), 517);
    EXPECT_EQ(keyAt(517), want[517]);
    EXPECT_LE(model().rowsHeld(), 300);
    expectRowsInAnyOrder([&](int i) { return keyAt(i); }, want);

    // The last row deleted: the new last row is current.
    click(arc->DBNavigator1[3]);
    click(arc->SpeedButton2);
    want.pop_back();
    EXPECT_EQ(arc->currentRow(), int(want.size()) - 1);
    EXPECT_EQ(keyAt(arc->currentRow()), want.back());
    EXPECT_EQ(msgs.texts(), QStringList{});
    arc->hide();
}

TEST_P(PatientList, SearchGrowsAsTheGridScrollsAndLastReadsToItsEnd) {
    addMany();
    arc->show();
    type("%ов");
    QCoreApplication::processEvents();
    std::vector<qint64> want = expected(false, "%ов");
    ASSERT_GT(want.size(), 150u);
    EXPECT_LT(arc->rowCount(), int(want.size())) << "the matches are read as the grid needs them";
    EXPECT_GE(arc->rowCount(), 1);
    const int before = arc->rowCount();
    QScrollBar* bar = arc->DBGrid1->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_GT(arc->rowCount(), before) << "scrolled to its end, the grid reads on";
    click(arc->DBNavigator1[3]);
    ASSERT_EQ(arc->rowCount(), int(want.size()));
    EXPECT_EQ(arc->currentRow(), int(want.size()) - 1);
    for (int i = 0; i < arc->rowCount(); ++i) ASSERT_EQ(keyAt(i), want[size_t(i)]) << i;

    // "next" at the last row read reads the next block.
    eraseSearch();
    type("%ов");
    const int read = arc->rowCount();
    arc->setCurrentRow(read - 1);
    click(arc->DBNavigator1[2]);
    EXPECT_EQ(arc->currentRow(), read);
    EXPECT_EQ(keyAt(read), want[size_t(read)]);

    // "Удалить" in a found list deep in it keeps the place and the search.
    arc->setCurrentRow(read + 20);
    click(arc->SpeedButton2);
    want.erase(want.begin() + read + 20);
    EXPECT_EQ(arc->FindFamily->text(), "%ов");
    EXPECT_EQ(arc->currentRow(), read + 20);
    EXPECT_EQ(keyAt(read + 20), want[size_t(read + 20)]);
    EXPECT_EQ(msgs.texts(), QStringList{});
    arc->hide();
}

TEST_P(PatientList, SurnameSearchMatchesLettersOutsideTheBasicPlane) {
    add({QStringLiteral("Смайл😀"), QStringLiteral("Смайлов"), QStringLiteral("смайл😀ик"),
         QStringLiteral("𐐀ндрюс"), QStringLiteral("Ли𝔸на"), QStringLiteral("Q😀"), QStringLiteral("Смит")});
    arc->show();
    struct Case {
        QString typed;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("смайл😀"), {QStringLiteral("Смайл😀"), QStringLiteral("смайл😀ик")}},
        {QStringLiteral("СМАЙЛ_"), {QStringLiteral("Смайл😀"), QStringLiteral("Смайлов"), QStringLiteral("смайл😀ик")}},
        {QStringLiteral("смайл__к"), {QStringLiteral("смайл😀ик")}},  // the smile is one character
        {QStringLiteral("𐐨н"), {QStringLiteral("𐐀ндрюс")}},          // a letter case outside the plane
        {QStringLiteral("%😀"), {QStringLiteral("Смайл😀"), QStringLiteral("смайл😀ик"), QStringLiteral("Q😀")}},
        {QStringLiteral("ли𝔸"), {QStringLiteral("Ли𝔸на")}},
        {QStringLiteral("😀"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        eraseSearch();
        type(c.typed);
        ASSERT_EQ(arc->FindFamily->text(), c.typed);
        QStringList got, want = c.found;
        for (int i = 0; i < arc->rowCount(); ++i) got << arc->row(i).family.toString();
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(msgs.texts(), QStringList{});
    arc->hide();
}

TEST_P(PatientList, AReadFailingHalfWayIsReportedOnceAndNothingBreaks) {
    addMany();
    arc->show();
    ASSERT_TRUE(db->exec("drop table LorvaneName"));
    arc->setCurrentRow(700);
    arc->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы"});
    EXPECT_EQ(arc->row(700).lorvanenam, QVariant());
    arc->setCurrentRow(300);
    arc->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы"});
    click(arc->SpeedButton2);  // no patient to delete
    arc->DBGrid1DblClick();
    EXPECT_TRUE(msgs.modalTitles.empty());
    EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы"});
    arc->hide();
}

// What the operator types into the patient group is what the archive keeps: a key or a paste
// that would make an edit longer than its column is refused with a message naming the column's
// width, nothing is cut; conclusions are kept whole, names go without blanks at their ends.
TEST_P(PatientList, PatientEditsTakeNoMoreThanTheArchiveKeeps) {
    TFormMain main;
    FormMain = &main;
    main.Save->setDataSource(db->dataSource());
    auto paste = [](QLineEdit* e, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        e->setFocus();
        QTest::keySequence(e, QKeySequence::Paste);
        QCoreApplication::processEvents();
    };
    struct Case { QLineEdit* edit; const char* field; int width; QString kept; };
    const QString surname = QString(kTextWidth - 1, QChar(0x0429));
    const Case cases[] = {
        {main.Family, "Фамилия", kTextWidth, surname},
        {main.Dopolnenie1, "Номер карты", kTextWidth, QString(kTextWidth, QLatin1Char('7'))},
        {main.DopolnenieOD, "Заключение OD", kConclusionWidth, QStringLiteral("Норма 😀 ") + QString(kConclusionWidth - 8, QChar(0x0436))},
        {main.DopolnenieOS, "Заключение OS", kConclusionWidth, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromUtf8(c.field);
        paste(c.edit, c.kept);
        msgs.shown.clear();
        // A paste one character too long goes in not at all.
        const int room = c.width - int(c.kept.toUcs4().size());
        paste(c.edit, QString(room + 1, QLatin1Char('s')));
        EXPECT_EQ(c.edit->text(), c.kept);
        EXPECT_EQ(msgs.texts(), QStringList{limitMessage(field, c.width, c.width + 1)});
        EXPECT_TRUE(msgs.texts().value(0).contains(QString::number(c.width)));
        // What fits goes in; a key beyond the width is refused the same way.
        msgs.shown.clear();
        paste(c.edit, QString(room, QLatin1Char('s')));
        typeInto(c.edit, QStringLiteral("x"));
        QCoreApplication::processEvents();
        EXPECT_EQ(c.edit->text(), c.kept + QString(room, QLatin1Char('s')));
        EXPECT_EQ(msgs.texts(), QStringList{limitMessage(field, c.width, c.width + 1)});
    }
    // The ordinary typing of the rest of the patient.
    msgs.shown.clear();
    main.Family->clear();
    typeInto(main.Family, surname);
    typeInto(main.Name, QStringLiteral("Вера "));
    typeInto(main.Parent, QStringLiteral(" Петровна"));
    typeInto(main.Birthday, QStringLiteral("1960"));
    QTest::mouseClick(main.CheckBox2, Qt::LeftButton, {}, QPoint(4, main.CheckBox2->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(msgs.texts(), QStringList{});
    EXPECT_EQ(main.DopolnenieOD->text().toUcs4().size(), kConclusionWidth);
    EXPECT_TRUE(main.DopolnenieOD->text().startsWith(QStringLiteral("Норма 😀 ")));
    EXPECT_EQ(main.DopolnenieOS->text().size(), kConclusionWidth);
    EXPECT_EQ(records().LivePatient.conclusionOD, main.DopolnenieOD->text());
    ASSERT_EQ(records().LivePatient.sex, "Ж");

    main.State.odComplete = main.State.osComplete = 1;
    ASSERT_EQ(main.Save->SaveToArchive(), SaveOutcome::Saved) << msgs.texts().join("; ").toStdString();
    const auto keys = main.Save->lastKeys();
    plat::DbQuery p(db->admin());
    ASSERT_TRUE(p.exec("select * from LorvaneName where LORVANENAM=?", {keys.patient}) && p.next());
    EXPECT_EQ(p.text("FAMILY"), main.Family->text());
    EXPECT_EQ(p.text("FIRSTNAME"), "Вера");
    EXPECT_EQ(p.text("LASTNAME"), "Петровна");
    EXPECT_EQ(p.text("NUMBERCART"), main.Dopolnenie1->text());
    StoredEyeRow od, os;
    ASSERT_TRUE(readEyeRow(db->admin(), kEyeOD, keys.od, od));
    ASSERT_TRUE(readEyeRow(db->admin(), kEyeOS, keys.os, os));
    EXPECT_EQ(od.comment, main.DopolnenieOD->text());
    EXPECT_EQ(os.comment, main.DopolnenieOS->text());

    // The same patient typed without the blank is the stored one, not a second.
    main.Name->clear();
    typeInto(main.Name, QStringLiteral("Вера"));
    ASSERT_EQ(main.Save->SaveToArchive(), SaveOutcome::Saved);
    EXPECT_EQ(main.Save->lastKeys().patient, keys.patient);
    EXPECT_EQ(db->count("LorvaneName"), 1);
    EXPECT_EQ(msgs.texts(), QStringList{});
    FormMain = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, PatientList, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return std::string(lvtest::engineName(info.param)); });

}  // namespace
