// The small layout's cell tables: the left eye as the full layout's printed table plus its changed
// rows, the right eye by the mirror rule and its exceptions, and how both tile the outline.
#include "common/AreaCellsSmall.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace lv;

namespace {

QString readData(const char* name) {
    QFile f(QStringLiteral(AREAMAP_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

std::set<int> slotSet(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> s;
    for (auto [a, b] : ranges)
        for (int i = a; i <= b; ++i) s.insert(i);
    return s;
}

std::set<int> slotsWithoutCell(const AreaCellTable& t, int q) {
    std::set<int> out;
    for (int p = 0; p < kSlotsPerQuadrant; ++p)
        if (t.cells[pointIndex(q, p)].empty()) out.insert(p);
    return out;
}

std::vector<std::pair<int, int>> runsOf(const AreaCell& c) {
    std::vector<std::pair<int, int>> out;
    for (const CellToken& t : c)
        if (t.kind == CellToken::Run) out.push_back({t.k1, t.k2});
    return out;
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

// First outline point of each quadrant's quarter, by eye.
constexpr int kFirstOS[4] = {180, 0, 540, 360};
constexpr int kFirstOD[4] = {0, 180, 360, 540};

struct Variant {
    const char* name;
    uint8_t device;
    uint8_t eye;
};
constexpr Variant kVariants[] = {
    {"full OS", kDeviceFull, kEyeOS},
    {"full OD", kDeviceFull, kEyeOD},
    {"small OS", kDeviceShort, kEyeOS},
    {"small OD", kDeviceShort, kEyeOD},
};

}  // namespace

TEST(SmallLayoutCells, SameAsTheRowsAsWritten) {
    // The whole table as the layout's rows write it, one line per cell.
    EXPECT_EQ(areaCellTableText(smallLayoutCellTable(kEyeOS), kEyeOS), readData("small_layout_os.txt"));
    EXPECT_EQ(areaCellTableText(smallLayoutCellTable(kEyeOD), kEyeOD), readData("small_layout_od.txt"));
    EXPECT_EQ(&areaMapCellTable(kDeviceShort, kEyeOD), &smallLayoutCellTable(kEyeOD));
    EXPECT_EQ(&areaMapCellTable(kDeviceFull, kEyeOS), &areaCellTable(AreaDisplay::PrintFull, kEyeOS));
    EXPECT_EQ(&areaMapCellTable(2, kEyeOS), &areaCellTable(AreaDisplay::PrintFull, kEyeOS));
}

TEST(SmallLayoutCells, CountsAndSlotsWithoutCell) {
    const AreaCellTable& os = smallLayoutCellTable(kEyeOS);
    const AreaCellTable& od = smallLayoutCellTable(kEyeOD);
    const std::set<int> narrow = slotSet({{8, 8}, {14, 14}, {26, 26}, {35, 38}, {49, 77}});
    const std::set<int> wideUpper =
        slotSet({{8, 8}, {14, 14}, {26, 26}, {35, 38}, {49, 58}, {60, 61}, {63, 63}, {65, 65}, {77, 77}});
    const std::set<int> wideLower = slotSet({{8, 8}, {14, 14}, {26, 26}, {35, 38}, {49, 52}, {77, 77}});
    const struct { const AreaCellTable* t; int q; size_t cells; const std::set<int>* none; } cases[] = {
        {&os, 0, 56, &wideUpper}, {&os, 1, 42, &narrow}, {&os, 2, 42, &narrow}, {&os, 3, 66, &wideLower},
        {&od, 0, 42, &narrow},    {&od, 1, 56, &wideUpper}, {&od, 2, 66, &wideLower}, {&od, 3, 42, &narrow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slotsWithoutCell(*c.t, c.q), *c.none) << "eye " << (c.t == &od ? "OD" : "OS") << " q " << c.q;
        EXPECT_EQ(kSlotsPerQuadrant - c.none->size(), c.cells);
    }
    EXPECT_EQ(os.cellCount(), 206);
    EXPECT_EQ(od.cellCount(), 206);
    // The largest cells, all within the renderer's buffer.
    EXPECT_EQ(os.largestCell(), 65);
    EXPECT_EQ(cellVertexCount(os.cells[7]), 65);
    EXPECT_EQ(cellVertexCount(os.cells[163]), 65);
    EXPECT_EQ(cellVertexCount(od.cells[85]), 65);
    EXPECT_EQ(cellVertexCount(od.cells[241]), 64);
    EXPECT_EQ(cellVertexCount(od.cells[210]), 50);
    EXPECT_LE(od.largestCell(), kCellBufferSize);
}

TEST(SmallLayoutCells, FullLayoutRowsKeptAndMirrorExceptions) {
    const AreaCellTable& os = smallLayoutCellTable(kEyeOS);
    const AreaCellTable& od = smallLayoutCellTable(kEyeOD);
    const AreaCellTable& fullOS = areaCellTable(AreaDisplay::PrintFull, kEyeOS);
    const AreaCellTable& fullOD = areaCellTable(AreaDisplay::PrintFull, kEyeOD);
    // Rows of the left eye that differ from the full layout at the same index.
    std::set<int> changed;
    for (int i = 0; i < kPoints; ++i)
        if (!(os.cells[i] == fullOS.cells[i])) changed.insert(i);
    std::set<int> expected = {7, 8, 14, 25, 26, 35, 36, 37, 38, 49, 59, 62, 64};
    for (int p : slotSet({{66, 76}})) expected.insert(p);
    for (int i : {163, 164, 170, 181, 242, 248, 260, 269, 270, 271, 272, 283, 284, 285, 286}) expected.insert(i);
    for (int p : slotSet({{53, 76}})) expected.insert(pointIndex(3, p));
    EXPECT_EQ(changed, expected);
    // The narrow upper side keeps the full layout's quadrant on both eyes.
    for (int p = 0; p < kSlotsPerQuadrant; ++p) {
        EXPECT_EQ(os.cells[pointIndex(1, p)], fullOS.cells[pointIndex(1, p)]) << p;
        EXPECT_EQ(od.cells[pointIndex(0, p)], fullOD.cells[pointIndex(0, p)]) << p;
    }
    // The right eye is the left eye across the vertical meridian but for seven rows.
    std::set<int> own;
    for (int i = 0; i < kPoints; ++i)
        if (!(od.cells[i] == os.cells[mirrorIndex(i)])) own.insert(i);
    EXPECT_EQ(own, (std::set<int>{7, 13, 25, 34, 39, 48, 241}));
    // Lower left 7 is the left eye's lower right 7 without its repeated closing vertex.
    AreaCell closed = od.cells[241];
    closed.push_back(closed.front());
    EXPECT_EQ(closed, os.cells[163]);
}

TEST(SmallLayoutCells, RunDirectionsAndClosingVertices) {
    const AreaCellTable& os = smallLayoutCellTable(kEyeOS);
    const AreaCellTable& od = smallLayoutCellTable(kEyeOD);
    // Upper left of the left eye runs downward, from the smaller local angle to the larger.
    EXPECT_EQ(runsOf(os.cells[59]), (std::vector<std::pair<int, int>>{{262, 240}}));
    EXPECT_EQ(runsOf(os.cells[7]), (std::vector<std::pair<int, int>>{{240, 180}}));
    EXPECT_EQ(runsOf(od.cells[pointIndex(1, 76)]), (std::vector<std::pair<int, int>>{{360, 353}}));
    EXPECT_EQ(runsOf(od.cells[pointIndex(2, 71)]), (std::vector<std::pair<int, int>>{{375, 404}}));
    // Rows whose last vertex repeats their first.
    auto repeating = [](const AreaCellTable& t, int q) {
        std::set<int> out;
        for (int p = 0; p < kSlotsPerQuadrant; ++p) {
            const AreaCell& c = t.cells[pointIndex(q, p)];
            if (c.size() > 1 && c.front().kind == CellToken::Vertex && c.front() == c.back()) out.insert(p);
        }
        return out;
    };
    const std::set<int> wideUpper = {7, 59, 62, 67, 68, 71, 72, 76};
    EXPECT_EQ(repeating(os, 0), wideUpper);
    EXPECT_EQ(repeating(od, 1), wideUpper);
    EXPECT_EQ(repeating(os, 1), std::set<int>{34});
    const std::set<int> wideLower = {54, 55, 58, 60, 62, 63, 65, 67, 68, 71, 72, 76};
    EXPECT_EQ(repeating(os, 3), wideLower);
    EXPECT_EQ(repeating(os, 2), std::set<int>{7});
    EXPECT_EQ(repeating(od, 2), wideLower);
    EXPECT_EQ(repeating(od, 3), std::set<int>{});
}

TEST(AreaMapCells, OuterRunsFollowTheOutlineWithoutGap) {
    // In every quadrant of every printed table the outline runs, taken in outline order, begin
    // where the previous one ends and cover the quadrant's quarter of the outline.
    for (const Variant& v : kVariants) {
        const AreaCellTable& t = areaMapCellTable(v.device, v.eye);
        for (int q = 0; q < 4; ++q) {
            std::vector<std::pair<int, int>> runs;  // each run's ends, ascending
            for (int p = 0; p < kSlotsPerQuadrant; ++p)
                for (auto [k1, k2] : runsOf(t.cells[pointIndex(q, p)])) runs.push_back(std::minmax(k1, k2));
            std::sort(runs.begin(), runs.end());
            ASSERT_FALSE(runs.empty()) << v.name << " q " << q;
            const int k0 = v.eye == kEyeOS ? kFirstOS[q] : kFirstOD[q];
            // The left eye's full-layout upper right starts half a degree past the meridian.
            const int start = v.eye == kEyeOS && q == 1 ? k0 + 1 : k0;
            EXPECT_EQ(runs.front().first, start) << v.name << " q " << q;
            EXPECT_EQ(runs.back().second, k0 + 180) << v.name << " q " << q;
            for (size_t i = 1; i < runs.size(); ++i)
                EXPECT_EQ(runs[i].first, runs[i - 1].second) << v.name << " q " << q << " run " << i;
        }
    }
    // The right eye's wide lower side, in outline order.
    const AreaCellTable& od = smallLayoutCellTable(kEyeOD);
    std::vector<std::pair<int, int>> order;
    for (int i = 156; i < 234; ++i)
        for (auto [k1, k2] : runsOf(od.cells[i])) order.push_back({std::min(k1, k2), i});
    std::sort(order.begin(), order.end());
    std::vector<int> rows;
    for (auto [k, i] : order) rows.push_back(i);
    EXPECT_EQ(rows, (std::vector<int>{232, 228, 227, 224, 223, 221, 219, 218, 216, 214, 211, 210}));
}

TEST(AreaMapCells, CellsTileTheirQuarterAndMirror) {
    const int cx = 1000, cy = 1000, Rp = 500;
    const CellRadii radii = cellRadiiFromScale(Rp);
    FieldOutline outline[2];
    BuildFieldOutline(cx, cy, 2 * Rp - 4, kEyeOS, outline[kEyeOS], OutlineRadians::DoubleDivide);
    BuildFieldOutline(cx, cy, 2 * Rp - 4, kEyeOD, outline[kEyeOD], OutlineRadians::DoubleDivide);
    static constexpr int kSx[4] = {-1, 1, 1, -1};
    static constexpr int kSy[4] = {-1, -1, 1, 1};
    PixelPoint buf[kCellBufferSize];
    for (const Variant& v : kVariants) {
        const AreaCellTable& t = areaMapCellTable(v.device, v.eye);
        for (int q = 0; q < 4; ++q) {
            double cells = 0;
            for (int p = 0; p < kSlotsPerQuadrant; ++p) {
                const AreaCell& c = t.cells[pointIndex(q, p)];
                if (c.empty()) continue;
                const int n = buildCellPolygon(c, q, cx, cy, radii, outline[v.eye], buf);
                cells += area(buf, n);
                for (int k = 0; k < n; ++k) {
                    // Every vertex in its own quadrant (on a meridian at most).
                    EXPECT_GE(kSx[q] * (buf[k].x - cx), 0) << v.name << " q " << q << " slot " << p;
                    EXPECT_GE(kSy[q] * (buf[k].y - cy), 0) << v.name << " q " << q << " slot " << p;
                }
            }
            const int k0 = v.eye == kEyeOS ? kFirstOS[q] : kFirstOD[q];
            PixelPoint quarter[182];
            quarter[0] = {cx, cy};
            for (int k = 0; k <= 180; ++k) quarter[k + 1] = outline[v.eye][k0 + k];
            EXPECT_NEAR(cells / area(quarter, 182), 1.0, 0.002) << v.name << " q " << q;
        }
    }
    // The small right eye draws the mirror image of the small left eye, cell by cell, but for its
    // own rows: same y, x reflected within a pixel (exactly on outline points).
    const AreaCellTable& os = smallLayoutCellTable(kEyeOS);
    const AreaCellTable& od = smallLayoutCellTable(kEyeOD);
    PixelPoint other[kCellBufferSize];
    for (int i = 0; i < kPoints; ++i) {
        if (od.cells[i].empty() || !(od.cells[i] == os.cells[mirrorIndex(i)])) continue;
        const int n = buildCellPolygon(od.cells[i], quadrantOf(i), cx, cy, radii, outline[kEyeOD], buf);
        const int j = mirrorIndex(i);
        ASSERT_EQ(buildCellPolygon(os.cells[j], quadrantOf(j), cx, cy, radii, outline[kEyeOS], other), n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(buf[k].y, other[k].y) << i << " vertex " << k;
            EXPECT_LE(std::abs((buf[k].x - cx) + (other[k].x - cx)), 1) << i << " vertex " << k;
        }
    }
}
