// The method tables: point texts, storing a method with its point sets, the soft delete, and the
// quick-selection slots filled from method rows and compacted.
#include <gtest/gtest.h>

#include "methods/MethodSlots.h"
#include "tests/methods/MethodsFixture.h"

namespace {

using lvtest::flagsOf;
using lvtest::Points;
using lvtest::pointsOf;

// Eight flags make one group, written as a decimal number padded with blanks to three characters,
// and the first flag of a group is the highest bit. Position 12 is the fifth of group 1, so it
// weighs 8 and the text reads "  0  8"; {0, 7} gives 128 + 1 = 129.
TEST(PointMaskText, EncodesThirtyNineGroupsAndDecodesBack) {
    EXPECT_EQ(lv::EncodePointMask(flagsOf({})), QString("  0").repeated(39));
    EXPECT_EQ(lv::EncodePointMask(flagsOf({0, 7})), "129" + QString("  0").repeated(38));
    Points all;
    for (int i = 0; i < lv::kPoints; ++i) all.insert(i);
    EXPECT_EQ(lv::EncodePointMask(flagsOf(all)), QString("255").repeated(39));
    EXPECT_EQ(lv::EncodePointMask(flagsOf({12})), "  0  8" + QString("  0").repeated(37));
    // The last list takes in both ends of the range and neighbours across a group border: 199
    // closes group 24 and 200 opens group 25.
    for (const Points& p : {Points{}, all, Points{0, 5, 77, 78, 155, 199, 200, 277, 311}}) {
        // The flags start dirty, so decoding has to clear positions as well as set them; the empty
        // set would otherwise pass by doing nothing.
        lv::PointFlags back = flagsOf({1, 2, 3});
        const QString text = lv::EncodePointMask(flagsOf(p));
        // 117 is 39 groups of three characters; the padding keeps this length for the empty set
        // too.
        EXPECT_EQ(text.size(), 117);
        EXPECT_TRUE(lv::DecodePointFlags(text, back));
        EXPECT_EQ(pointsOf(back), p);
    }
}

// The tests of this fixture run once per engine with the same expectations, so saving, listing and
// the soft delete must come out alike on SQLite and PostgreSQL.
class MethodStore : public lvtest::MethodArchive, public ::testing::WithParamInterface<lvtest::Engine> {
public:
    lvtest::Engine engine() const override { return GetParam(); }
    // Only the name and the date are set. The rest, left at its defaults, makes a full-type method
    // without points or sub-methods, stored with TYPEMEASUR "П" and Q_TY_SUB 0.
    lv::MethodToSave plain(const QString& name) {
        lv::MethodToSave m;
        m.name = name;
        m.createDate = "31.12.2026";
        return m;
    }
};

// The row refers to its point sets by number, in M0_OD and M0_OS. In a fresh archive the numbering
// starts at 1 in both tables: right-eye set 1, left-eye set 2, method 1.
TEST_P(MethodStore, APlainMethodStoresBothSetsThenItsRowNumberedFromOne) {
    auto m = plain("Макула");
    m.od[0] = flagsOf({0, 7});
    m.od[1] = flagsOf({5});  // a sub-method layer: not saved with a plain method
    QString error;
    const auto saved = lv::saveMethod(*db, m, &error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(saved->methodId, 1);
    EXPECT_EQ(saved->refsOD[0], 1);
    EXPECT_EQ(saved->refsOS[0], 2) << "the empty left-eye set is stored too";
    EXPECT_EQ(points(1), "129" + QString("  0").repeated(38));
    EXPECT_EQ(points(2), QString("  0").repeated(39));
    EXPECT_EQ(count("select count(*) as n from MeasurmentPoints"), 2);

    plat::DbQuery q(*db);
    // exec runs the query and next steps onto the first row; until then no column can be read. A
    // false next here means that no row was stored.
    ASSERT_TRUE(q.exec("select * from MeasurmentMenu where MEASUR_ID=1", {}) && q.next());
    EXPECT_EQ(q.text("NAME_MENU"), "Макула");
    EXPECT_EQ(q.integer("Q_TY_SUB"), 0);
    EXPECT_EQ(q.integer("TYPE_MENU"), 0);
    EXPECT_EQ(q.integer("M0_OD"), 1);
    EXPECT_EQ(q.integer("M0_OS"), 2);
    EXPECT_EQ(q.text("TYPEMEASUR"), "П");
    EXPECT_EQ(q.text("CREATEDATE"), "31.12.2026");
    EXPECT_FALSE(q.boolean("ISDELETED"));
    EXPECT_TRUE(q.boolean("ALLOWDELETE"));

    // The same method again: the next identifier and new sets.
    const auto again = lv::saveMethod(*db, m);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->methodId, 2);
    // The points equal those of the first save, yet sets 1 and 2 are not shared between the two
    // methods.
    EXPECT_EQ(again->refsOD[0], 3);
    EXPECT_EQ(again->refsOS[0], 4);
}

// Numbers are given out in two passes: the right eye takes 1 and 2 for layers 1 and 2, then the
// left eye takes 3 and 4 for layers 1 and 3. A layer without points gets -1 and no set row, while
// element 0 stays 0 because layer 0 is not written at all. Layer 3 has no right-eye points, so the
// count is 2.
TEST_P(MethodStore, SubMethodsCountOnlyRightEyeLayersWithPoints) {
    auto m = plain("Глаукома");
    m.full = false;
    m.withSubmenus = true;
    m.severalAllowed = true;
    m.submenuNames = {"Центр", "Периферия", "Только OS", "", "Пусто"};
    m.od[1] = flagsOf({1});
    m.od[2] = flagsOf({2});
    m.os[1] = flagsOf({79});
    m.os[3] = flagsOf({80});  // left eye only: stored, not counted
    m.od[0] = flagsOf({9});   // layer 0 is not saved with sub-methods
    const auto saved = lv::saveMethod(*db, m);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->submenuCount, 2);
    // Right eye first, then left eye, in layer order.
    EXPECT_EQ(saved->refsOD, (std::array<qint64, 6>{0, 1, 2, -1, -1, -1}));
    EXPECT_EQ(saved->refsOS, (std::array<qint64, 6>{0, 3, -1, 4, -1, -1}));
    EXPECT_EQ(count("select count(*) as n from MeasurmentPoints"), 4);

    plat::DbQuery q(*db);
    ASSERT_TRUE(q.exec("select * from MeasurmentMenu", {}) && q.next());
    EXPECT_EQ(q.integer("Q_TY_SUB"), 2);
    // TYPE_MENU carries severalAllowed, and full = false is what turns TYPEMEASUR into "С".
    EXPECT_EQ(q.integer("TYPE_MENU"), 1);
    EXPECT_EQ(q.text("TYPEMEASUR"), "С");
    EXPECT_EQ(q.text("SUB_MENU3"), "Только OS");
    EXPECT_EQ(q.text("SUB_MENU4"), "");
    EXPECT_EQ(q.text("SUB_MENU5"), "Пусто") << "names are stored for layers without points too";
    EXPECT_EQ(q.integer("M3_OD"), -1);
    EXPECT_EQ(q.integer("M3_OS"), 4);
    EXPECT_EQ(q.integer("M0_OD"), 0) << "left at the column's default";

    // No right-eye layer with a point: the sub-method form with a count of 0.
    lv::MethodToSave none = plain("Без точек");
    none.withSubmenus = true;
    const auto empty = lv::saveMethod(*db, none);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->submenuCount, 0);
    EXPECT_EQ(empty->refsOD, (std::array<qint64, 6>{0, -1, -1, -1, -1, -1}));
}

// The save is all or nothing. With sets 1 and 2 stored, the second method would take sets 3 and 4:
// refusing its row means undoing both of them, refusing set 4 means undoing set 3.
TEST_P(MethodStore, AFailedInsertStoresNothingOfTheMethod) {
    ASSERT_TRUE(lv::saveMethod(*db, plain("Первая")));  // sets 1, 2 and method 1
    const bool pg = GetParam() == lvtest::Engine::Postgres;
    // refuse puts the obstacle in place and allow takes it away. PostgreSQL checks the rows
    // already stored when a constraint is added, so its condition has to hold for "Первая" and for
    // sets 1 and 2.
    struct Case {
        const char* what;
        QString refuse, allow;
    } cases[] = {
        {"the method row",
         pg ? "alter table MeasurmentMenu add constraint fail check (NAME_MENU <> 'Вторая')"
            : "create trigger fail before insert on MeasurmentMenu begin select raise(abort, 'refused'); end",
         pg ? "alter table MeasurmentMenu drop constraint fail" : "drop trigger fail"},
        {"the second point set",
         pg ? "alter table MeasurmentPoints add constraint fail check (COUNTPOINT <> 4)"
            : "create trigger fail before insert on MeasurmentPoints when new.COUNTPOINT = 4 "
              "begin select raise(abort, 'refused'); end",
         pg ? "alter table MeasurmentPoints drop constraint fail" : "drop trigger fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db->exec(c.refuse)) << db->lastError().toStdString();
        EXPECT_FALSE(lv::saveMethod(*db, plain("Вторая")));
        EXPECT_EQ(count("select count(*) as n from MeasurmentPoints"), 2);
        EXPECT_EQ(count("select count(*) as n from MeasurmentMenu"), 1);
        // The obstacle has to go before the next case, because both are called "fail" and SQLite
        // would not create a second trigger of that name.
        ASSERT_TRUE(db->exec(c.allow));
    }
    // After the failures the next save numbers on from what is stored.
    const auto next = lv::saveMethod(*db, plain("Вторая"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->methodId, 2);
    // A set 3 left behind by a failed save would push this number further on.
    EXPECT_EQ(next->refsOD[0], 3);
}

// softDeleteMethod returns true for both rows, so true tells that the call went through and not
// that a method was hidden. The list shows which row went.
TEST_P(MethodStore, TheSoftDeleteSparesRowsThatForbidIt) {
    ASSERT_TRUE(lv::saveMethod(*db, plain("Можно")));
    ASSERT_TRUE(lv::saveMethod(*db, plain("Нельзя")));
    {
        // The block ends the query before the calls below use the same connection. The value is a
        // bound bool and not a literal, so one statement serves both engines.
        plat::DbQuery q(*db);
        ASSERT_TRUE(q.exec("update MeasurmentMenu set ALLOWDELETE=? where MEASUR_ID=2", {false}));
    }
    EXPECT_TRUE(lv::softDeleteMethod(*db, 1));
    EXPECT_TRUE(lv::softDeleteMethod(*db, 2));
    const auto rows = lv::listMethods(*db, true);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].NAME_MENU.toString(), "Нельзя");
    EXPECT_EQ(points(1), QString("  0").repeated(39)) << "a deleted method's sets stay";
    EXPECT_TRUE(lv::listMethods(*db, false)->empty()) << "the other device type lists none";
}

// The lambda puts the engine into the test's name, so a failure tells which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, MethodStore,
                         ::testing::Values(lvtest::Engine::Sqlite, lvtest::Engine::Postgres),
                         [](const auto& info) { return std::string(lvtest::engineName(info.param)); });

// ---- slots ----

lv::MethodRow plainRow(const QString& name, int id, QVariant od, QVariant os, QString type = "П") {
    lv::MethodRow r;
    r.NAME_MENU = name;
    r.MEASUR_ID = id;
    r.Q_TY_SUB = 0;
    r.TYPE_MENU = 0;
    r.TYPEMEASUR = type;
    // A plain method uses element 0 of each eye. A QVariant() passed in stands for a Null column,
    // which is what elements 1 to 5 hold as well.
    r.M_OD[0] = od;
    r.M_OS[0] = os;
    return r;
}

// One structure carries through the whole test: slot 3 keeps "Макула" as the content that refusals
// must not touch, slot 4 shows the sub-method form. The last argument is the device type, 1 for
// full and 0 for short.
TEST(SlotFilling, RowsFillASlotOrAreRefused) {
    lv::MethodMenuSlots m;
    EXPECT_EQ(lv::FillSlotFromRow(m, 3, plainRow("Макула", 5, 12, 13), 1), lv::SlotFill::Filled);
    EXPECT_EQ(m.name[3], "Макула");
    EXPECT_EQ(m.methodId[3], 5);
    EXPECT_EQ(m.inUse[3], 1);
    EXPECT_EQ(m.hasSubmenus[3], 0);
    EXPECT_EQ(m.refsOD[3][0], 12);
    EXPECT_EQ(m.refsOS[3][0], 13);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(m.refsOD[3][k] + m.refsOS[3][k], 0);

    // Sub-methods 1 and 3 named, 2 a gap.
    lv::MethodRow sub = plainRow("Глаукома", 6, QVariant(), QVariant());
    sub.Q_TY_SUB = 2;
    sub.TYPE_MENU = 1;
    sub.SUB_MENU = {"A", "", "B", QVariant(), ""};
    // Name k of SUB_MENU goes with reference k + 1, so "B" at index 2 takes 23 and 33. Index 1 has
    // no name, and its 99 and 98 become 0 in the slot. The -1 under "A" is a value and not Null,
    // and it is kept.
    sub.M_OD = {QVariant(), 21, 99, 23, QVariant(), QVariant()};
    sub.M_OS = {QVariant(), -1, 98, 33, QVariant(), QVariant()};
    EXPECT_EQ(lv::FillSlotFromRow(m, 4, sub, 1), lv::SlotFill::Filled);
    EXPECT_EQ(m.submenuCount[4], 2);
    EXPECT_EQ(m.severalAllowed[4], 1);
    EXPECT_EQ(m.submenuName[4][0], "A");
    EXPECT_EQ(m.submenuName[4][1], "");
    EXPECT_EQ(m.submenuName[4][2], "B");
    EXPECT_EQ((std::vector<int>(m.refsOD[4], m.refsOD[4] + 6)), (std::vector<int>{0, 21, 0, 23, 0, 0}));
    EXPECT_EQ((std::vector<int>(m.refsOS[4], m.refsOS[4] + 6)), (std::vector<int>{0, -1, 0, 33, 0, 0}));

    // Two names against a declared count of 3. Unlike the refusals further down, this one empties
    // the slot, so what the step above put into slot 4 is gone.
    sub.Q_TY_SUB = 3;
    EXPECT_EQ(lv::FillSlotFromRow(m, 4, sub, 1), lv::SlotFill::CountMismatch);
    EXPECT_EQ(m.inUse[4], 0);
    EXPECT_EQ(m.name[4], "");
    EXPECT_EQ(m.refsOD[4][1], 0);

    // Refusals leave the slot as it was.
    lv::MethodRow noRight = plainRow("Нет", 7, QVariant(), 13);
    lv::MethodRow nullType = plainRow("Без типа", 7, 1, 2);
    nullType.TYPEMEASUR = QVariant();
    lv::MethodRow nullRef = sub;  // a named sub-method without its left-eye set
    // The copied row still declares 3 sub-methods. With the count right again and reference 5
    // completing sub-method 1, the Null is the one thing left to refuse.
    nullRef.Q_TY_SUB = 2;
    nullRef.M_OS[3] = QVariant();
    nullRef.M_OS[1] = 5;
    lv::MethodRow plainNullOS = plainRow("Нет OS", 7, 1, QVariant());
    // A value in another element must not stand in for the missing element 0.
    plainNullOS.M_OS[2] = 4;
    struct Case {
        const char* what;
        lv::MethodRow row;
        uint8_t deviceType;
        lv::SlotFill want;
    } cases[] = {
        {"no right-eye reference", noRight, 1, lv::SlotFill::Incomplete},
        {"short row on a full device", plainRow("С", 8, 1, 2, "С"), 1, lv::SlotFill::WrongType},
        {"full row on a short device", plainRow("П", 8, 1, 2, "П"), 0, lv::SlotFill::WrongType},
        {"no device type", nullType, 1, lv::SlotFill::Incomplete},
        {"a named sub-method without its set", nullRef, 1, lv::SlotFill::Incomplete},
        {"a plain method without its left set", plainNullOS, 1, lv::SlotFill::Incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lv::MethodMenuSlots before = m;
        EXPECT_EQ(lv::FillSlotFromRow(m, 3, c.row, c.deviceType), c.want);
        EXPECT_EQ(m.name[3], before.name[3]);
        EXPECT_EQ(m.refsOD[3][0], before.refsOD[3][0]);
        EXPECT_EQ(m.inUse[3], 1);
    }
    EXPECT_EQ(lv::FillSlotFromRow(m, 3, plainRow("Другой", 9, 1, 2, "X"), 1), lv::SlotFill::Filled)
        << "any other type letter passes";
}

// The emptiness of an edit decides, not the slot's own name, which is filled in all nine here.
// Edits 0, 2 and 5 hold text, so those slots move to 0, 1 and 2, and both arguments are changed in
// place. Slot 5's identifier 15 ends at index 2, while index 3 loses its 13 and reads 0.
TEST(SlotCompaction, EmptyEditsRemoveTheirSlotsAndTheRestMoveUp) {
    lv::MethodMenuSlots m;
    for (int i = 0; i < lv::kMenuSlots; ++i) {
        m.name[i] = QString("S%1").arg(i);
        m.inUse[i] = 1;
        m.methodId[i] = 10 + i;
        m.buttonTop[i] = 100 * i;
    }
    // A method with five sub-methods in slot 5 keeps all its references.
    m.hasSubmenus[5] = 1;
    m.submenuCount[5] = 5;
    // Different numbers in all six elements show whether the last one moves along too: 55 has to
    // arrive at element 5.
    for (int k = 0; k < 6; ++k) {
        m.refsOD[5][k] = 50 + k;
        m.refsOS[5][k] = 60 + k;
    }
    m.submenuChosen[5][4] = 1;
    std::array<QString, lv::kMenuSlots> edits = {"S0", "", "S2", "", "", "S5", "", "", ""};
    lv::CompactSlots(m, edits);
    EXPECT_EQ(edits, (std::array<QString, 9>{"S0", "S2", "S5", "", "", "", "", "", ""}));
    EXPECT_EQ(m.name[0], "S0");
    EXPECT_EQ(m.name[1], "S2");
    EXPECT_EQ(m.name[2], "S5");
    EXPECT_EQ((std::vector<int>(m.inUse, m.inUse + 9)), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m.methodId[2], 15);
    EXPECT_EQ(m.refsOD[2][5], 55);
    EXPECT_EQ(m.refsOS[2][0], 60);
    EXPECT_EQ(m.submenuChosen[2][4], 1);
    EXPECT_EQ(m.methodId[3], 0);
    EXPECT_EQ(m.buttonTop[8], 800) << "button tops stay with their places";
}

}  // namespace
