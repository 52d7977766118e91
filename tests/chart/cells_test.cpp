// The area cell tables: the screen's table for the right eye, the left eye's by the mirror rule
// and its exceptions, and the same cells as the printed area map of the full layout writes them.
#include "common/AreaCells.h"
#include "common/PointGrid.h"

#include <QFile>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace lv;

namespace {

QString readData(const char* name) {
    QFile f(QStringLiteral(CHART_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

std::set<int> slotsWithoutCell(const AreaCellTable& t, int q) {
    std::set<int> out;
    for (int p = 0; p <= 52; ++p)
        if (t.cells[pointIndex(q, p)].empty()) out.insert(p);
    return out;
}

// The first outline run of a cell.
std::pair<int, int> runOf(const AreaCell& c) {
    for (const CellToken& t : c)
        if (t.kind == CellToken::Run) return {t.k1, t.k2};
    return {-1, -1};
}

double area(const PixelPoint* p, int n) {
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const PixelPoint& u = p[i];
        const PixelPoint& v = p[(i + 1) % n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return std::abs(a) / 2;
}

}  // namespace

TEST(AreaCells, SameCellsAsThePrintedFullLayout) {
    // The printed area map's tables, row by row as that display writes them.
    EXPECT_EQ(areaCellTableText(areaCellTable(AreaDisplay::PrintFull, kEyeOS), kEyeOS), readData("full_layout_os.txt"));
    EXPECT_EQ(areaCellTableText(areaCellTable(AreaDisplay::PrintFull, kEyeOD), kEyeOD), readData("full_layout_od.txt"));
    // The screen's right eye is the same table; its left eye differs in exactly two cells.
    EXPECT_EQ(areaCellTableText(areaCellTable(AreaDisplay::Screen, kEyeOD), kEyeOD),
              areaCellTableText(areaCellTable(AreaDisplay::PrintFull, kEyeOD), kEyeOD));
    const QStringList screen =
        areaCellTableText(areaCellTable(AreaDisplay::Screen, kEyeOS), kEyeOS).split('\n', Qt::SkipEmptyParts);
    const QStringList print =
        areaCellTableText(areaCellTable(AreaDisplay::PrintFull, kEyeOS), kEyeOS).split('\n', Qt::SkipEmptyParts);
    QStringList onlyScreen, onlyPrint;
    for (const QString& l : screen)
        if (!print.contains(l)) onlyScreen << l;
    for (const QString& l : print)
        if (!screen.contains(l)) onlyPrint << l;
    EXPECT_EQ(onlyScreen, (QStringList{"OS 126 UR 48 19 B8/9@0 R6@0 O1..16 B8/9@7.5",
                                       "OS 182 LR 26 4 R6@52.5 R6@37.5 R2@37.5 R2@52.5"}));
    EXPECT_EQ(onlyPrint, (QStringList{"OS 126 UR 48 18 B8/9@0 O1..16 B8/9@7.5"}));
}

TEST(AreaCells, CountsAndPositionsWithoutCell) {
    const AreaCellTable& od = areaCellTable(AreaDisplay::Screen, kEyeOD);
    const AreaCellTable& os = areaCellTable(AreaDisplay::Screen, kEyeOS);
    EXPECT_EQ(od.cellCount(), 189);
    EXPECT_EQ(os.cellCount(), 190);
    EXPECT_EQ(od.largestCell(), 49);
    EXPECT_EQ(cellVertexCount(od.cells[pointIndex(0, 25)]), 49);
    EXPECT_EQ(os.largestCell(), 50);
    EXPECT_EQ(cellVertexCount(os.cells[pointIndex(1, 25)]), 50);

    // A cell wherever the eye's field on the full device has a position, and the left eye's lower
    // right 26 beyond it.
    for (const auto& [t, eye] : {std::pair{&od, kEyeOD}, std::pair{&os, kEyeOS}})
        for (int q = 0; q < 4; ++q) {
            std::set<int> outside;
            for (int p = 0; p <= 52; ++p)
                if (!deviceHasPosition(kDeviceFull, SlotUse::Field, eye, pointIndex(q, p))) outside.insert(p);
            if (eye == kEyeOS && q == 2) outside.erase(26);
            EXPECT_EQ(slotsWithoutCell(*t, q), outside) << int(eye) << "/" << q;
        }
    for (const AreaCellTable* t : {&od, &os})
        for (int q = 0; q < 4; ++q)
            for (int p = 53; p < kSlotsPerQuadrant; ++p) EXPECT_TRUE(t->cells[pointIndex(q, p)].empty());

    // Quadrant by quadrant the left eye has the right eye's mirrored counts, but for lower right 26.
    int same = 0;
    for (int i = 0; i < kPoints; ++i) same += !os.cells[i].empty() && os.cells[i] == od.cells[i];
    EXPECT_EQ(same, 149) << "cells with the same place and shape on both eyes";
}

TEST(AreaCells, OutlineRunsOfTheOuterCells) {
    const AreaCellTable& od = areaCellTable(AreaDisplay::Screen, kEyeOD);
    const AreaCellTable& os = areaCellTable(AreaDisplay::Screen, kEyeOS);
    const struct { const AreaCellTable* t; int q, p, k1, k2; } cases[] = {
        {&od, 0, 48, 0, 15},    {&od, 3, 48, 720, 705}, {&od, 1, 38, 345, 360}, {&od, 2, 38, 360, 375},
        {&od, 1, 8, 180, 225},  {&od, 3, 8, 540, 585},  {&od, 0, 7, 150, 180},
        {&os, 2, 48, 720, 705}, {&os, 1, 48, 1, 16},    {&os, 0, 38, 345, 360}, {&os, 3, 38, 360, 375},
        {&os, 0, 8, 180, 225},  {&os, 2, 8, 540, 585},
        // The left eye's exceptions, each run one outline point past its cell's sides.
        {&os, 1, 7, 151, 180},  {&os, 1, 13, 121, 151}, {&os, 1, 25, 76, 121}, {&os, 1, 34, 46, 76},
        {&os, 1, 39, 16, 46},
    };
    for (const auto& c : cases) {
        auto [k1, k2] = runOf(c.t->cells[pointIndex(c.q, c.p)]);
        EXPECT_EQ(std::minmax(k1, k2), std::minmax(c.k1, c.k2)) << "quadrant " << c.q << " slot " << c.p;
    }
    // Runs are copied in ascending point order.
    EXPECT_EQ(runOf(od.cells[pointIndex(3, 48)]), (std::pair{705, 720}));
    // The left eye's upper left 48 touches no outline point; lower right 26 lies beyond it.
    EXPECT_EQ(runOf(os.cells[pointIndex(0, 48)]).first, -1);
    EXPECT_EQ(cellVertexCount(os.cells[182]), 4);
    EXPECT_TRUE(od.cells[pointIndex(3, 26)].empty());
}

TEST(AreaCells, WorkedVertices) {
    ChartGeometry g;
    g.rings[20].diameter = 47;
    g.rings[21].diameter = 14;
    const CellRadii radii = cellRadiiFromRingDiameters(g);
    EXPECT_EQ(radii.r[kCellB20_21], 15.25f);
    FieldOutline outline{};
    PixelPoint buf[kCellBufferSize];
    const struct { uint8_t eye; int q; PixelPoint v[5]; } cases[] = {
        {kEyeOD, 1, {{300, 280}, {315, 280}, {313, 272}, {307, 266}, {300, 264}}},
        {kEyeOD, 0, {{300, 280}, {284, 280}, {286, 272}, {292, 266}, {300, 264}}},
        {kEyeOD, 2, {{300, 280}, {315, 280}, {313, 287}, {307, 293}, {300, 295}}},
        {kEyeOS, 0, {{300, 280}, {284, 280}, {286, 272}, {292, 266}, {300, 264}}},
    };
    for (const auto& c : cases) {
        const AreaCell& cell = areaCellTable(AreaDisplay::Screen, c.eye).cells[pointIndex(c.q, 1)];
        ASSERT_EQ(buildCellPolygon(cell, c.q, 300, 280, radii, outline, buf), 5);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(buf[k], c.v[k]) << "quadrant " << c.q << " vertex " << k;
    }
}

TEST(AreaCells, PrintedCellsTileEachQuadrantAndMirror) {
    const int cx = 1000, cy = 1000, Rp = 500;
    const CellRadii radii = cellRadiiFromScale(Rp);
    EXPECT_FLOAT_EQ(radii.r[kCellR0 + 0], 498 * 0.963f);
    FieldOutline outline[2];
    BuildFieldOutline(cx, cy, 2 * Rp - 4, kEyeOS, outline[kEyeOS], OutlineRadians::DoubleDivide);
    BuildFieldOutline(cx, cy, 2 * Rp - 4, kEyeOD, outline[kEyeOD], OutlineRadians::DoubleDivide);
    PixelPoint buf[kCellBufferSize];
    for (uint8_t eye : {kEyeOS, kEyeOD}) {
        const AreaCellTable& t = areaCellTable(AreaDisplay::PrintFull, eye);
        for (int q = 0; q < 4; ++q) {
            double cells = 0;
            for (int p = 0; p < kSlotsPerQuadrant; ++p) {
                const AreaCell& c = t.cells[pointIndex(q, p)];
                if (c.empty()) continue;
                cells += area(buf, buildCellPolygon(c, q, cx, cy, radii, outline[eye], buf));
            }
            // The quarter of the outline polygon this quadrant covers.
            static constexpr int kFirstOS[4] = {180, 0, 540, 360};
            static constexpr int kFirstOD[4] = {0, 180, 360, 540};
            const int k0 = eye == kEyeOS ? kFirstOS[q] : kFirstOD[q];
            PixelPoint quarter[182];
            quarter[0] = {cx, cy};
            for (int k = 0; k <= 180; ++k) quarter[k + 1] = outline[eye][k0 + k];
            const double whole = area(quarter, 182);
            EXPECT_NEAR(cells / whole, 1.0, 0.002) << "eye " << int(eye) << " quadrant " << q;
        }
    }
    // Mirror: the right eye's cell at one index and the left eye's at the mirrored index.
    const AreaCellTable& os = areaCellTable(AreaDisplay::PrintFull, kEyeOS);
    const AreaCellTable& od = areaCellTable(AreaDisplay::PrintFull, kEyeOD);
    const std::set<int> ownRows = {7, 13, 25, 34, 39, 48};
    PixelPoint other[kCellBufferSize];
    for (int i = 0; i < kPoints; ++i) {
        if (quadrantOf(i) == 0 && ownRows.count(slotOf(i))) continue;
        const int j = mirrorIndex(i);
        ASSERT_EQ(od.cells[i].empty(), os.cells[j].empty()) << i;
        if (od.cells[i].empty()) continue;
        const int n = buildCellPolygon(od.cells[i], quadrantOf(i), cx, cy, radii, outline[kEyeOD], buf);
        ASSERT_EQ(buildCellPolygon(os.cells[j], quadrantOf(j), cx, cy, radii, outline[kEyeOS], other), n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(buf[k].y, other[k].y);
            EXPECT_LE(std::abs((buf[k].x - cx) + (other[k].x - cx)), 1) << i << " vertex " << k;
        }
    }
}

TEST(AreaCells, RowsInThePrintedNotationReadBack) {
    // The canonical text read back through the row notation gives the same table.
    for (uint8_t eye : {kEyeOS, kEyeOD}) {
        const QStringList lines = readData(eye == kEyeOS ? "full_layout_os.txt" : "full_layout_od.txt")
                                      .split('\n', Qt::SkipEmptyParts);
        std::vector<QByteArray> rows;
        for (const QString& l : lines) {
            const QStringList f = l.split(' ');
            rows.push_back(QStringLiteral("%1|%2|%3|%4").arg(f[3], f[2], f[4], f.mid(5).join(' ')).toLatin1());
        }
        std::vector<const char*> ptrs;
        for (const QByteArray& r : rows) ptrs.push_back(r.constData());
        AreaCellTable t;
        applyCellRows(t, ptrs.data(), ptrs.size(), eye);
        EXPECT_EQ(areaCellTableText(t, eye), areaCellTableText(areaCellTable(AreaDisplay::PrintFull, eye), eye));
    }
    // A downward run keeps its direction; a wrong count or an unknown term is refused.
    AreaCellTable t;
    const char* down[] = {"59|UL|26|R6@60 R6@49 O262..240 R6@60"};
    applyCellRows(t, down, 1, kEyeOS);
    EXPECT_EQ(runOf(t.cells[59]), (std::pair{262, 240}));
    const char* badCount[] = {"1|UR|4|C B20/21@0 B20/21@30 B20/21@60 B20/21@90"};
    EXPECT_THROW(applyCellRows(t, badCount, 1, kEyeOS), std::logic_error);
    const char* badTerm[] = {"1|UR|2|C B7/9@0"};
    EXPECT_THROW(applyCellRows(t, badTerm, 1, kEyeOS), std::logic_error);
}
