// Method point sets: the point text, loading the chosen method's sets from a private SQLite
// archive, and the fixation button.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "device/windows/FormSizePoint.h"
#include "archive/ArchiveSchema.h"
#include "methods/MethodPoints.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/windows/RadioGroup.h"

namespace {

using Points = std::set<int>;

// The point text as the method generator writes it.
QString encode(const Points& points) {
    // One group per eight points, 39 groups for 312 points. Point 8*b+k is the bit 128 >> k of
    // group b, so {0, 5} gives 128 + 4, written "132", and then 38 groups of "  0".
    QString t;
    for (int b = 0; b < 39; ++b) {
        int v = 0;
        for (int k = 0; k < 8; ++k)
            if (points.count(8 * b + k)) v |= 128 >> k;
        // The padding to three characters keeps the groups aligned, as the text has no separators;
        // 255, the largest value, just fills a group.
        t += QString::asprintf("%3d", v);
    }
    return t;
}

Points included(const lv::PointStates& mask) {
    Points p;
    for (int i = 0; i < lv::kPoints; ++i)
        if (mask[size_t(i)].included) p.insert(i);
    return p;
}

lv::PointStates maskOf(const Points& p) {
    lv::PointStates m{};
    for (int i : p) m[size_t(i)].included = 1;
    return m;
}

// The end is left out: range(0, 8) is points 0 to 7.
Points range(int from, int to) {
    Points p;
    for (int i = from; i < to; ++i) p.insert(i);
    return p;
}

TEST(PointText, DecodesGroupsOfThreeFlagsFromTheHighestBit) {
    // With one more group in front or behind, these make a full text of 39 groups.
    const QString zeros38 = QString("  0").repeated(38);
    struct Case {
        const char* what;
        QString text;
        // The points set in the mask before decoding, and those expected after it. A filled before
        // shows that zero bits clear points, an empty one that one bits set them. With " 64" only
        // points 0 to 7 are covered: 64 is 128 >> 1, so point 1 is set, and 300 lies outside and
        // stays.
        Points before, after;
    } cases[] = {
        {"first flag only", "128" + zeros38, range(0, 312), {0}},
        {"last flag only", zeros38 + "  1", {}, {311}},
        {"points 0 and 7", "129" + zeros38, {}, {0, 7}},
        {"no point", QString("  0").repeated(39), range(0, 312), {}},
        {"all points", QString("255").repeated(39), {}, range(0, 312)},
        {"a 40th group sets nothing", QString("255").repeated(40), {}, range(0, 312)},
        {"-1 is all eight", " -1" + zeros38, {}, range(0, 8)},
        {"256 is none", "256" + zeros38, range(0, 8), {}},
        {"a short text writes only what it covers", " 64", {300}, {1, 300}},
        {"a last group of fewer characters", QString("  0").repeated(38) + "3", {}, {310, 311}},
        {"round trip", encode({0, 5, 77, 78, 155, 200, 311}), {}, {0, 5, 77, 78, 155, 200, 311}},
    };
    // Only the low eight bits of a number count: -1 has them all set, 256 has none. A single "3"
    // as group 38 is 2 + 1, the last two of points 304 to 311.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lv::PointStates m = maskOf(c.before);
        EXPECT_TRUE(lv::DecodePointMask(c.text, m));
        EXPECT_EQ(included(m), c.after);
    }
    // A group that is not a number stops there; the groups before it are set.
    lv::PointStates m = maskOf({100});
    QString bad;
    // Splits into "255", " 1a" and "  0". The first sets points 0 to 7, the second ends the
    // decoding and is handed back with its blank, and point 100 keeps its old value.
    EXPECT_FALSE(lv::DecodePointMask("255 1a  0", m, &bad));
    EXPECT_EQ(bad, " 1a");
    EXPECT_EQ(included(m), (Points{0, 1, 2, 3, 4, 5, 6, 7, 100}));
    EXPECT_FALSE(lv::DecodePointMask("   ", m, &bad)) << "blanks alone are no number";
}

// A private archive with point sets written as the generator writes them.
class PointLoading : public ::testing::Test {
public:
    plat::ScriptedMessages msgs;
    // The program's global records, not a copy: what a test sets here outlives it, which is why
    // SetUp assigns a fresh Records.
    lv::Records& r = lv::records();
    QTemporaryDir dir;
    QString source;
    // Closed in TearDown, before dir removes the folder with the database file in it.
    std::unique_ptr<plat::Db> db;

    void SetUp() override {
        plat::setMessages(&msgs);
        r = lv::Records{};
        r.State.deviceType = lv::kDeviceFull;
        source = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000").arg(dir.filePath("Lorvane.db"));
        db = std::make_unique<plat::Db>(source);
        QString error;
        ASSERT_TRUE(db->open()) << db->lastError().toStdString();
        ASSERT_TRUE(lv::createArchiveSchema(*db, &error)) << error.toStdString();
    }
    void TearDown() override {
        db.reset();
        plat::setMessages(nullptr);
    }
    void store(int countpoint, const QString& points) {
        plat::DbQuery q(*db);
        // A failed assertion here leaves only this helper; the test goes on with the row missing.
        ASSERT_TRUE(q.exec("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)", {countpoint, points}))
            << q.lastError().toStdString();
    }
    // Slot 2 as a plain method, or with sub-method references per layer.
    void plainSlot(int refOD, int refOS) {
        auto& m = r.Slots;
        // A count of zero makes the slot a plain method, whose two references are in layer 0.
        // Marks left by subSlot are not cleared.
        m.submenuCount[2] = 0;
        m.refsOD[2][0] = refOD;
        m.refsOS[2][0] = refOS;
        r.State.currentSlot = 2;
        r.State.currentMethodId = 3;
    }
    void subSlot(int severalAllowed, std::vector<std::pair<int, int>> layers, std::vector<int> chosen) {
        auto& m = r.Slots;
        m.hasSubmenus[2] = 1;
        m.submenuCount[2] = uint8_t(layers.size());
        m.severalAllowed[2] = uint8_t(severalAllowed);
        // Layers that are not given refer to no set. Layer 0 stays at -1 too, because sub-method k
        // has its references in layer k + 1; layers must therefore hold fewer than kRefLayers
        // entries.
        for (int k = 0; k < lv::kRefLayers; ++k) m.refsOD[2][k] = m.refsOS[2][k] = -1;
        for (size_t k = 0; k < layers.size(); ++k) {
            m.refsOD[2][k + 1] = layers[k].first;
            m.refsOS[2][k + 1] = layers[k].second;
        }
        // Counts from 0 and only adds marks. A test that chooses anew has to replace r.Slots
        // first, or the earlier choice still counts.
        for (int k : chosen) m.submenuChosen[2][k] = 1;
        r.State.currentSlot = 2;
        r.State.currentMethodId = 3;
    }
    // Reads source at the time of the call, so a test can point it at another database beforehand.
    lv::PointLoad load() { return lv::LoadMethodPoints(r, source); }
};

TEST_F(PointLoading, APlainMethodGivesEachEyeItsSet) {
    store(1, encode({0, 5, 52}));
    store(2, encode({78, 100, 311}));
    plainSlot(1, 2);
    EXPECT_EQ(load(), lv::PointLoad::Loaded);
    EXPECT_EQ(included(r.Data.MethodMaskOD), (Points{0, 5, 52}));
    EXPECT_EQ(included(r.Data.MethodMaskOS), (Points{78, 100, 311}));
    // Both eyes are read through this one mask, the right eye first, so the left eye's points
    // remain in it.
    EXPECT_EQ(included(r.Data.WorkingMask), (Points{78, 100, 311})) << "the scratch keeps the last set";
    for (const auto* mask : {&r.Data.MethodMaskOD, &r.Data.MethodMaskOS})
        for (const auto& p : *mask) {
            // Holds for the points outside the method's set as well.
            ASSERT_EQ(p.flag, 1);
            ASSERT_EQ(p.code, 6);
        }
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PointLoading, AShortTextForTheSecondEyeInheritsNothingOfTheFirst) {
    store(1, QString("255").repeated(39));
    store(2, "128");        // one group: point 0 only
    // 64 in the second group is bit 1 of points 8 to 15, hence point 9.
    store(3, "  0 64");     // two groups: point 9 only
    plainSlot(1, 2);
    EXPECT_EQ(load(), lv::PointLoad::Loaded);
    EXPECT_EQ(included(r.Data.MethodMaskOD), range(0, 312));
    EXPECT_EQ(included(r.Data.MethodMaskOS), (Points{0}));

    // Index 1 means layer 2, that is rows 3 and 2. The refilled references replace those of the
    // plain method.
    subSlot(1, {{1, 1}, {3, 2}}, {1});  // several: the second sub-method alone
    EXPECT_EQ(load(), lv::PointLoad::Loaded);
    // This mask held all 312 points after the first load, so anything carried over would show
    // beside point 9.
    EXPECT_EQ(included(r.Data.MethodMaskOD), (Points{9}));
    EXPECT_EQ(included(r.Data.MethodMaskOS), (Points{0}));
}

TEST_F(PointLoading, SubMethodsLoadTheMarkedLayers) {
    // In these row numbers the tens digit is the sub-method and the units digit the eye: 11 is the
    // first one's right eye, 12 its left.
    store(11, encode({1, 2}));
    store(12, encode({101}));
    store(21, encode({2, 3}));
    store(22, encode({102}));
    store(31, encode({30}));
    store(32, encode({130}));

    subSlot(1, {{11, 12}, {21, 22}, {31, 32}}, {0, 1});
    EXPECT_EQ(load(), lv::PointLoad::Loaded);
    // Point 2 is in both rows 11 and 21 and appears once.
    EXPECT_EQ(included(r.Data.MethodMaskOD), (Points{1, 2, 3})) << "the union of the chosen sets";
    EXPECT_EQ(included(r.Data.MethodMaskOS), (Points{101, 102}));

    // Drops the marks 0 and 1, which subSlot would otherwise keep beside the new ones.
    r.Slots = lv::MethodMenuSlots{};
    // Marks are flags, so naming 2 before 1 changes nothing: the lowest marked index, 1, is taken,
    // which is rows 21 and 22.
    subSlot(0, {{11, 12}, {21, 22}, {31, 32}}, {2, 1});
    EXPECT_EQ(load(), lv::PointLoad::Loaded);
    EXPECT_EQ(included(r.Data.MethodMaskOD), (Points{2, 3})) << "one of five: the first marked only";
    EXPECT_EQ(included(r.Data.MethodMaskOS), (Points{102}));

    r.Slots = lv::MethodMenuSlots{};
    for (int severalAllowed : {0, 1}) {
        subSlot(severalAllowed, {{11, 12}, {21, 22}}, {});
        // Nothing marked is not an error, but the sets of the previous load must be gone from both
        // masks.
        EXPECT_NE(load(), lv::PointLoad::Failed);
        EXPECT_TRUE(included(r.Data.MethodMaskOD).empty()) << severalAllowed;
        EXPECT_TRUE(included(r.Data.MethodMaskOS).empty()) << severalAllowed;
    }
    r.State.currentMethodId = -1;
    subSlot(0, {{11, 12}}, {0});
    // Has to follow subSlot, which sets the id to 3.
    r.State.currentMethodId = -1;
    EXPECT_EQ(load(), lv::PointLoad::NoMethod);
    EXPECT_TRUE(included(r.Data.MethodMaskOD).empty());
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PointLoading, AMissingSetIsReportedOnceAndLeavesItsEyeEmpty) {
    store(1, encode({4, 40}));
    store(2, "");
    struct Case {
        const char* what;
        int refOS;
    } cases[] = {{"reference -1", -1}, {"no such row", 99}, {"empty text", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.shown.clear();
        // A leftover point in the left eye, so that an empty mask afterwards proves it was cleared
        // and not just never filled.
        r.Data.MethodMaskOS = maskOf({7});
        plainSlot(1, c.refOS);
        // A missing set still counts as loaded: the operator gets one message and the right eye
        // keeps its points.
        EXPECT_EQ(load(), lv::PointLoad::Loaded);
        EXPECT_EQ(msgs.texts(), QStringList{"Нет данных для данного типа измерения"});
        EXPECT_EQ(included(r.Data.MethodMaskOD), (Points{4, 40}));
        EXPECT_TRUE(included(r.Data.MethodMaskOS).empty());
    }
}

TEST_F(PointLoading, TheShortDeviceTypeDropsTheUpperSlotsItCannotShow) {
    store(1, QString("255").repeated(39));
    store(2, QString("255").repeated(39));
    plainSlot(1, 2);
    r.State.deviceType = lv::kDeviceShort;
    EXPECT_EQ(load(), lv::PointLoad::Loaded);
    // Slot numbers within a quadrant, not point numbers. 59, 62 and 64 are absent from the list
    // and stay.
    const std::set<int> dropped = {53, 54, 55, 56, 57, 58, 60, 61, 63, 65};
    for (const auto* mask : {&r.Data.MethodMaskOD, &r.Data.MethodMaskOS}) {
        for (int i = 0; i < lv::kPoints; ++i) {
            // Only quadrants 0 and 1 lose these slots; the same slots in the other two keep their
            // points.
            const bool gone = lv::quadrantOf(i) < 2 && dropped.count(lv::slotOf(i));
            ASSERT_EQ((*mask)[size_t(i)].included, gone ? 0 : 1) << i;
        }
    }
}

TEST_F(PointLoading, ADatabaseFailureIsReportedAndTheMasksStayAsTheyWere) {
    store(1, encode({4, 40}));
    // Two good groups stand before the unreadable " xx", so a loader that decoded straight into an
    // eye's mask would leave it half changed.
    store(2, "255255 xx");
    // Three different sets, so that a mask overwritten with another one would be noticed too.
    const lv::PointStates od = maskOf({1, 2}), os = maskOf({3}), working = maskOf({9});
    struct Case {
        const char* what;
        // Run just before the load, as some cases change the database or source and not only the
        // slot. The order of the cases matters: dropping the table spoils the archive for any case
        // after it that needs a set.
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        {"right eye's set unreadable", [&] { plainSlot(1, 2); r.Slots.refsOD[2][0] = 2; },
         "' xx' is not a valid integer value"},
        {"left eye's set unreadable", [&] { plainSlot(1, 2); }, "' xx' is not a valid integer value"},
        {"second sub-method unreadable", [&] { subSlot(1, {{1, 1}, {2, 1}}, {0, 1}); },
         "' xx' is not a valid integer value"},
        {"no table", [&] { plainSlot(1, 1); ASSERT_TRUE(db->exec("drop table MeasurmentPoints")); },
         "Ошибка отрытия базы точек ADOQueryOpenData OD"},
        {"no database", [&] {
             subSlot(0, {{1, 1}}, {0});
             // The folder "none" does not exist and SQLite creates no folders, so the connection
             // itself fails.
             source = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=1000").arg(dir.filePath("none/none.db"));
         }, "Ошибка отрытия базы точек"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.shown.clear();
        // Clears the marks and references of the case before, which plainSlot would leave partly
        // in place.
        r.Slots = lv::MethodMenuSlots{};
        c.arrange();
        r.Data.MethodMaskOD = od;
        r.Data.MethodMaskOS = os;
        r.Data.WorkingMask = working;
        EXPECT_EQ(load(), lv::PointLoad::Failed);
        // Exactly one message, even in the first case, where both eyes refer to the unreadable row
        // 2: the load stops at the first failure.
        EXPECT_EQ(msgs.texts(), QStringList{c.message});
        EXPECT_EQ(included(r.Data.MethodMaskOD), included(od));
        EXPECT_EQ(included(r.Data.MethodMaskOS), included(os));
        EXPECT_EQ(included(r.Data.WorkingMask), included(working));
    }
}

TEST_F(PointLoading, ReadsTheDataSourceNamedLorvane) {
    store(1, encode({12}));
    store(2, encode({13}));
    db->close();
    // Needs LORVANE_SOURCE_DIR in the environment; without it the path begins at /tools and the
    // exit code check below fails.
    const QString script = QString::fromLocal8Bit(qgetenv("LORVANE_SOURCE_DIR")) + "/tools/dbbuild/odbc-config.sh";
    QProcess p;
    p.start("bash", {script, dir.filePath("odbc"), dir.filePath("Lorvane.db")});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Kept so that the later tests in this process see the environment unchanged.
    const QByteArray oldSys = qgetenv("ODBCSYSINI"), oldIni = qgetenv("ODBCINI");
    // The ODBC driver manager finds its configuration through these two variables, so they must be
    // set before the load opens its connection.
    qputenv("ODBCSYSINI", dir.filePath("odbc").toLocal8Bit());
    qputenv("ODBCINI", dir.filePath("odbc/odbc.ini").toLocal8Bit());
    plainSlot(1, 2);
    // Called without a source, so the loader uses its default name. The result is checked only
    // after the variables are restored, since a failed assertion in between would leave them set.
    const lv::PointLoad result = lv::LoadMethodPoints(r);
    auto restore = [](const char* name, const QByteArray& v) {
        // A null value means the variable did not exist, which differs from one set to nothing, so
        // it is removed again.
        if (v.isNull()) qunsetenv(name); else qputenv(name, v);
    };
    restore("ODBCSYSINI", oldSys);
    restore("ODBCINI", oldIni);
    EXPECT_EQ(result, lv::PointLoad::Loaded) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(included(r.Data.MethodMaskOD), (Points{12}));
    EXPECT_EQ(included(r.Data.MethodMaskOS), (Points{13}));
}

// "Выбор точек фиксации".
TEST(FixationButton, TheStoredMarkGoesOutAfterTheWindowHoweverItClosed) {
    plat::ScriptedMessages msgs;
    plat::setMessages(&msgs);
    lv::ExamState s;
    s.deviceType = lv::kDeviceFull;
    std::vector<int> sent;
    auto send = [&](int type) { sent.push_back(type); };
    // The window and the button share one send, so sent shows the order of what both of them put
    // out.
    lv::TFormSizePoint form(s, send);

    // "Большой крест", confirmed: at once, then again after the window.
    msgs.onModal = [&](QDialog&) {
        form.RadioGroup1->setItemIndex(2);
        // Stores the chosen mark in s. The choice itself has already sent 2, and the button sends
        // the stored 2 once the window has closed.
        form.SpeedButton1Click();
        return int(QDialog::Accepted);
    };
    lv::SpeedButtonPointFixedClick(s, &form, send);
    EXPECT_EQ(sent, (std::vector<int>{2, 2}));
    EXPECT_EQ(s.fixationMark, 2);

    // "Малый крест", then the close box: the perimeter goes back to the stored mark.
    sent.clear();
    msgs.onModal = [&](QDialog&) {
        form.RadioGroup1->setItemIndex(1);
        return int(QDialog::Rejected);
    };
    lv::SpeedButtonPointFixedClick(s, &form, send);
    // The choice sends 1 at once but is never stored, so the send after the window is the earlier
    // mark, 2.
    EXPECT_EQ(sent, (std::vector<int>{1, 2}));
    EXPECT_EQ(s.fixationMark, 2);
    EXPECT_EQ(msgs.modalTitles, (std::vector<QString>{"Размер точки фиксации", "Размер точки фиксации"}));
    EXPECT_TRUE(msgs.shown.empty());

    // The short device type has no marks to choose.
    sent.clear();
    s.deviceType = lv::kDeviceShort;
    lv::SpeedButtonPointFixedClick(s, &form, send);
    EXPECT_TRUE(sent.empty());
    // Still the two windows from before: this click showed a message and opened none.
    EXPECT_EQ(msgs.modalTitles.size(), 2u);
    EXPECT_EQ(msgs.texts(), QStringList{"Для сокращённого типа лорвейна размер точки фиксации не устанавливается"});
    // msgs is local to this test, so the service must let go of it before it is destroyed.
    plat::setMessages(nullptr);
}

}  // namespace
