// The nine methods a new archive comes with: each stored set checked against its rule measured on
// the chart itself and against the positions the generator offers for its eye, the fill that
// touches only an empty method table, and the menu file's slots against what the method menu
// makes of the stored rows.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "archive/ResultText.h"
#include "common/PointGrid.h"
#include "methods/GeneratorGrid.h"
#include "config/ConfigFiles.h"
#include "methods/MethodSlots.h"
#include "methods/ShippedMethods.h"
#include "tests/methods/MethodsFixture.h"
#include "tests/support/Workstation.h"

namespace {

using lvtest::Points;
using lvtest::pointsOf;

// A device point of the left eye on a large chart: offsets from the centre, x to the right
// (the nasal side), y upwards, and the radii of the chart's labelled rings.
struct Seen {
    int quadrant = 0;
    double x = 0, y = 0;
    double distance() const { return std::hypot(x, y); }
    double fromHorizontal() const { return std::atan2(std::abs(y), std::abs(x)) * 180 / M_PI; }
    bool nasal() const { return x > 0; }
};

class Chart {
public:
    Chart() : g_(lv::centredChartGeometry(2000, 2000, 32, 0)), off_(lv::computeSlotOffsets(g_)) {}
    Seen at(int index) const {
        const int q = lv::quadrantOf(index);
        const lv::SlotOffset o = off_[size_t(lv::slotOf(index))];
        return {q, double(q == 1 || q == 2 ? o.dx : -o.dx), double(q < 2 ? o.dy : -o.dy)};
    }
    double ring(int k) const { return g_.rings[size_t(k)].diameter / 2.0; }
    // The labelled rings: 15 degrees is ring 14, 20 ring 12, 25 ring 10, 30 ring 9, 50 ring 6;
    // inside 15 degrees the scale runs straight to the centre.
    double radius(double degrees) const {
        const std::map<double, int> labelled = {{15, 14}, {20, 12}, {25, 10}, {30, 9}, {50, 6}};
        if (auto it = labelled.find(degrees); it != labelled.end()) return ring(it->second);
        return ring(14) * degrees / 15;
    }
    // Points set on the horizontal meridian lie this little way beside it.
    double axisOffset() const { return std::sin(M_PI / 4) * (g_.rings[21].diameter / 2); }

private:
    lv::ChartGeometry g_;
    lv::SlotOffsets off_;
};

constexpr double kTol = 2;  // pixels, on a chart of 2000

using Expect = std::function<bool(const Seen&, const Chart&)>;

struct Layer {
    int method, layer;
    Expect in;
};

// Each layer's rule in the chart's own terms, written without the methods' table of rings.
std::vector<Layer> rules() {
    auto within = [](const Seen& s, const Chart& c, double deg) { return s.distance() <= c.radius(deg) + kTol; };
    auto onMeridian = [](const Seen& s, const Chart& c) {
        return std::abs(s.y) <= c.axisOffset() + kTol && s.fromHorizontal() < 20;  // not the 45-degree point at the centre
    };
    auto besideVertical = [](const Seen& s, double deg) { return 90 - s.fromHorizontal() <= deg + 0.5; };
    auto onOblique = [](const Seen& s) { return std::abs(s.fromHorizontal() - 45) < 1; };
    return {
        {0, 0, [=](const Seen& s, const Chart& c) { return within(s, c, 30); }},
        {1, 0, [=](const Seen& s, const Chart& c) { return !within(s, c, 30); }},
        {2, 0, [](const Seen&, const Chart&) { return true; }},
        {3, 0, [=](const Seen& s, const Chart& c) { return within(s, c, 10); }},
        {4, 0,
         [=](const Seen& s, const Chart& c) {
             return within(s, c, 30) || (s.nasal() && s.fromHorizontal() <= 15.5 && within(s, c, 50));
         }},
        {5, 1, onMeridian},
        {5, 2, [=](const Seen& s, const Chart&) { return besideVertical(s, 7.5); }},
        {5, 3, [=](const Seen& s, const Chart&) { return onOblique(s) && (s.quadrant == 1 || s.quadrant == 3); }},
        {5, 4, [=](const Seen& s, const Chart&) { return onOblique(s) && (s.quadrant == 0 || s.quadrant == 2); }},
        {6, 0, [=](const Seen& s, const Chart& c) { return within(s, c, 30) && besideVertical(s, 15); }},
        {7, 1, [](const Seen& s, const Chart&) { return s.quadrant == 0; }},
        {7, 2, [](const Seen& s, const Chart&) { return s.quadrant == 1; }},
        {7, 3, [](const Seen& s, const Chart&) { return s.quadrant == 2; }},
        {7, 4, [](const Seen& s, const Chart&) { return s.quadrant == 3; }},
    };
}

class Shipped : public lvtest::MethodArchive, public ::testing::WithParamInterface<lvtest::Engine> {
public:
    lvtest::Engine engine() const override { return GetParam(); }
    const QDate day{2026, 12, 31};

    Points stored(qint64 ref) {
        lv::PointFlags f{};
        const auto text = lv::readPointSet(*db, ref);
        EXPECT_TRUE(text && lv::DecodePointFlags(*text, f)) << ref;
        return pointsOf(f);
    }
    qint64 rows(const char* table) { return count(QStringLiteral("select count(*) as n from %1").arg(table)); }
};

TEST_P(Shipped, EveryMethodHoldsTheDevicePointsOfItsRuleAndTheRightEyeIsTheMirror) {
    bool filled = false;
    QString error;
    ASSERT_TRUE(lv::fillShippedMethods(*db, day, &error, &filled)) << error.toStdString();
    EXPECT_TRUE(filled);
    const auto list = lv::listMethods(*db, true);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 9u);

    const Chart chart;
    // The availability table as the generator builds it for its image.
    lv::GeneratorGrid grid;
    grid.build(lv::GeneratorGrid::frameFor(560, 560));
    auto available = [&](int eye, int i) { return grid.available[lv::kGenFull][size_t(eye)][size_t(i)] == 1; };
    std::map<std::pair<int, int>, Points> left;  // (method, layer) -> the left eye's set
    for (int m = 0; m < 9; ++m) {
        const lv::MethodRow& row = (*list)[size_t(m)];
        EXPECT_EQ(row.MEASUR_ID.toInt(), m + 1);
        EXPECT_EQ(row.CREATEDATE.toString(), "31.12.2026");
        const int q = row.Q_TY_SUB.toInt();
        for (int k = q == 0 ? 0 : 1; k <= (q == 0 ? 0 : q); ++k) {
            SCOPED_TRACE(row.NAME_MENU.toString().toStdString() + " layer " + std::to_string(k));
            const Points os = stored(row.M_OS[size_t(k)].toLongLong());
            const Points od = stored(row.M_OD[size_t(k)].toLongLong());
            EXPECT_FALSE(os.empty());
            Points mirrored;
            for (int i : os) mirrored.insert(lv::mirrorIndex(i));
            EXPECT_EQ(od, mirrored);
            // Only positions the generator shows for the eye, so none the perimeter does not
            // light or the save does not keep.
            for (int i : os) EXPECT_TRUE(available(lv::kGenOS, i)) << "OS " << i;
            for (int i : od) EXPECT_TRUE(available(lv::kGenOD, i)) << "OD " << i;
            lv::ResultSet rod{}, ros{};
            for (int i : od) rod[size_t(i)].examined = 1;
            for (int i : os) ros[size_t(i)].examined = 1;
            lv::clearUnsavedPoints(lv::kDeviceFull, rod, ros);
            for (int i : od) EXPECT_EQ(rod[size_t(i)].examined, 1) << "OD " << i << " is not stored";
            for (int i : os) EXPECT_EQ(ros[size_t(i)].examined, 1) << "OS " << i << " is not stored";
            left[std::make_pair(m, k)] = os;
        }
    }
    for (const Layer& l : rules()) {
        SCOPED_TRACE((*list)[size_t(l.method)].NAME_MENU.toString().toStdString() + " layer " + std::to_string(l.layer));
        Points want;
        for (int q = 0; q < 4; ++q)
            for (int s = 0; s < lv::kDeviceSlots; ++s) {
                const int i = lv::pointIndex(q, s);
                if (available(lv::kGenOS, i) && l.in(chart.at(i), chart)) want.insert(i);
            }
        EXPECT_EQ(left[std::make_pair(l.method, l.layer)], want);
    }
    // The counts the README gives, per eye.
    const std::map<std::pair<int, int>, size_t> counts = {
        {{0, 0}, 152}, {{1, 0}, 37}, {{2, 0}, 189}, {{3, 0}, 36}, {{4, 0}, 154}, {{5, 1}, 32}, {{5, 2}, 21},
        {{5, 3}, 16},  {{5, 4}, 15}, {{6, 0}, 28},  {{7, 1}, 50}, {{7, 2}, 42}, {{7, 3}, 44}, {{7, 4}, 53},
        {{8, 0}, 24}};
    for (const auto& [layer, n] : counts)
        EXPECT_EQ(left[layer].size(), n) << (*list)[size_t(layer.first)].NAME_MENU.toString().toStdString()
                                         << " layer " << layer.second;
    // The quick glaucoma test: 20 to 30 points in the arcuate areas off the horizontal meridian,
    // and the nasal step beside it, between 20 and 30 degrees.
    const Points& test = left[std::make_pair(8, 0)];
    EXPECT_GE(test.size(), 20u);
    EXPECT_LE(test.size(), 30u);
    for (int i : test) {
        const Seen s = chart.at(i);
        const bool arcuate = s.distance() >= chart.radius(10) - kTol && s.distance() <= chart.radius(25) + kTol &&
                             s.fromHorizontal() >= 20;
        const bool step = s.nasal() && s.fromHorizontal() <= 15.5 && s.distance() >= chart.radius(20) - kTol &&
                          s.distance() <= chart.radius(30) + kTol;
        EXPECT_TRUE(arcuate || step) << i;
    }
    for (int half : {0, 1}) {  // above and below fixation alike
        int n = 0;
        for (int i : test) n += (chart.at(i).y > 0) == (half == 0);
        EXPECT_GE(n, 10) << half;
    }
    // Meridians one at a time, quadrants several together.
    EXPECT_EQ((*list)[5].TYPE_MENU.toInt(), 0);
    EXPECT_EQ((*list)[7].TYPE_MENU.toInt(), 1);
}

TEST_P(Shipped, TheMenuFileNamesTheStoredMethodsAsTheMethodMenuPlacesThem) {
    ASSERT_TRUE(lv::fillShippedMethods(*db, day));
    const auto list = lv::listMethods(*db, true);
    ASSERT_TRUE(list);
    lv::MethodMenuSlots placed;
    for (int s = 0; s < lv::kMenuSlots; ++s)
        ASSERT_EQ(lv::FillSlotFromRow(placed, s, (*list)[size_t(s)], lv::kDeviceFull), lv::SlotFill::Filled) << s;
    const lv::MethodMenuSlots shipped = lv::shippedMenu();
    for (int s = 0; s < lv::kMenuSlots; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(shipped.name[s], placed.name[s]);
        EXPECT_EQ(shipped.inUse[s], 1);
        EXPECT_EQ(shipped.methodId[s], placed.methodId[s]);
        EXPECT_EQ(shipped.hasSubmenus[s], placed.hasSubmenus[s]);
        EXPECT_EQ(shipped.submenuCount[s], placed.submenuCount[s]);
        EXPECT_EQ(shipped.severalAllowed[s], placed.severalAllowed[s]);
        for (int k = 0; k < lv::kSubmenus; ++k) EXPECT_EQ(shipped.submenuName[s][k], placed.submenuName[s][k]);
        for (int k = 0; k < lv::kRefLayers; ++k) {
            EXPECT_EQ(shipped.refsOD[s][k], placed.refsOD[s][k]) << k;
            EXPECT_EQ(shipped.refsOS[s][k], placed.refsOS[s][k]) << k;
        }
    }
    lv::ExamState st;
    lv::shippedDefaultChoice(shipped, st);
    EXPECT_EQ(st.activeMode, 0);
    EXPECT_EQ(st.choiceText1, "Центральное поле зрения");
    EXPECT_EQ(stored(st.choice1OS), stored(shipped.refsOS[0][0]));
    EXPECT_EQ(st.choice1OD, 1);
    EXPECT_EQ(st.choice1OS, 2);
}

TEST_P(Shipped, OnlyAnArchiveWithoutMethodsIsFilled) {
    ASSERT_TRUE(lv::fillShippedMethods(*db, day));
    bool filled = true;
    EXPECT_TRUE(lv::fillShippedMethods(*db, day, nullptr, &filled));
    EXPECT_FALSE(filled) << "a second run finds the methods";
    EXPECT_EQ(rows("MeasurmentMenu"), 9);
    EXPECT_EQ(rows("MeasurmentPoints"), 30);

    // Another archive whose only method is deleted keeps it and gets none of the nine.
    archive.reset();
    std::string skip;
    archive = lvtest::TestArchive::create(engine(), &skip);
    ASSERT_TRUE(archive) << skip;
    db = &archive->admin();
    auto m = lv::methodToSave(lv::shippedMethods()[3], day);
    m.name = "Своя";
    const auto own = lv::saveMethod(*db, m);
    ASSERT_TRUE(own && lv::softDeleteMethod(*db, own->methodId));
    EXPECT_TRUE(lv::fillShippedMethods(*db, day, nullptr, &filled));
    EXPECT_FALSE(filled);
    EXPECT_EQ(rows("MeasurmentMenu"), 1);
    EXPECT_EQ(rows("MeasurmentPoints"), 2);
}

TEST_P(Shipped, AFailureHalfWayStoresNoneOfThem) {
    const bool pg = GetParam() == lvtest::Engine::Postgres;
    // The 20th point set (the hemianopsia's) is refused.
    ASSERT_TRUE(db->exec(pg ? "alter table MeasurmentPoints add constraint fail check (COUNTPOINT <> 20)"
                            : "create trigger fail before insert on MeasurmentPoints when new.COUNTPOINT = 20 "
                              "begin select raise(abort, 'refused'); end"))
        << db->lastError().toStdString();
    QString error;
    bool filled = true;
    EXPECT_FALSE(lv::fillShippedMethods(*db, day, &error, &filled));
    EXPECT_FALSE(filled);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rows("MeasurmentMenu"), 0);
    EXPECT_EQ(rows("MeasurmentPoints"), 0);
    ASSERT_TRUE(db->exec(pg ? "alter table MeasurmentPoints drop constraint fail" : "drop trigger fail"));
    EXPECT_TRUE(lv::fillShippedMethods(*db, day, nullptr, &filled));
    EXPECT_TRUE(filled) << "the next run fills it whole";
    EXPECT_EQ(rows("MeasurmentMenu"), 9);
}

// The build's archive and menu file are made by the tools from these methods; a build that kept an
// archive of an earlier build would ship its old point sets.
TEST(ShippedBuild, TheBuiltArchiveAndMenuFileHoldTheseMethods) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Lorvane.db");
    ASSERT_TRUE(QFile::copy(lvtest::shippedArchive(), file));
    plat::Db db(QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file));
    const auto list = lv::listMethods(db, true);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), lv::shippedMethods().size());
    lv::MethodMenuSlots menu;
    ASSERT_EQ(lv::cfg::readMenuMeasurment(menu, lvtest::shippedFolder()).status, lv::cfg::ReadStatus::Read);
    const lv::MethodMenuSlots want = lv::shippedMenu();
    for (size_t m = 0; m < list->size(); ++m) {
        const lv::MethodRow& row = (*list)[m];
        const lv::MethodToSave made = lv::methodToSave(lv::shippedMethods()[m], QDate());
        SCOPED_TRACE(made.name.toStdString());
        EXPECT_EQ(row.NAME_MENU.toString(), made.name);
        const int first = made.withSubmenus ? 1 : 0, last = made.withSubmenus ? row.Q_TY_SUB.toInt() : 0;
        for (int k = first; k <= last; ++k) {
            for (const auto& [ref, flags] : {std::pair{row.M_OD[size_t(k)], made.od[size_t(k)]},
                                             std::pair{row.M_OS[size_t(k)], made.os[size_t(k)]}}) {
                const auto text = lv::readPointSet(db, ref.toLongLong());
                ASSERT_TRUE(text) << k;
                EXPECT_EQ(*text, lv::EncodePointMask(flags)) << "layer " << k;
            }
        }
        for (int k = 0; k < lv::kRefLayers; ++k) {
            EXPECT_EQ(menu.refsOD[m][k], want.refsOD[m][k]) << k;
            EXPECT_EQ(menu.refsOS[m][k], want.refsOS[m][k]) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Shipped, ::testing::Values(lvtest::Engine::Sqlite, lvtest::Engine::Postgres),
                         [](const auto& info) { return std::string(lvtest::engineName(info.param)); });

}  // namespace
