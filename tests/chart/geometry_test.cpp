// Chart frames and grid positions against the worked sizes of the screen, stored-examination and
// printed charts.
#include "common/PointGrid.h"

#include <gtest/gtest.h>

using namespace lv;

TEST(RadiusTable, HoldsTheFloat32Values) {
    EXPECT_EQ(RadiusTable[0], 0.963f);
    EXPECT_EQ(RadiusTable[21], 0.029f);
    // Widening the float to double keeps its rounding error, so it differs from the double 0.095.
    // Products cut to whole pixels could change if the table were stored as double.
    EXPECT_NE(static_cast<double>(RadiusTable[20]), 0.095);  // float32, not the decimal
    // The radii must shrink strictly from ring 0 at the rim to the innermost ring.
    for (int k = 1; k < kRings; ++k) EXPECT_LT(RadiusTable[k], RadiusTable[k - 1]);
    EXPECT_EQ(ringLabel(0), QStringLiteral("80°"));
    EXPECT_EQ(ringLabel(14), QStringLiteral("15°"));
    EXPECT_TRUE(ringLabel(2).isEmpty());
}

TEST(ScreenGeometry, Image600) {
    const ChartGeometry g = computeScreenChartGeometry(600, 600);
    EXPECT_EQ(g.centreX, 300);
    EXPECT_EQ(g.centreY, 300);
    // 300 - 32 = 268, and the reference diameter is 2 x 268 - 4 = 532.
    EXPECT_EQ(g.radius, 268);
    // One more than centre minus radius, which is 32. The stored-examination and printed frames
    // start at exactly centre minus radius.
    EXPECT_EQ(g.outerLeft, 33);
    EXPECT_EQ(g.outerTop, 33);
    EXPECT_EQ(g.referenceDiameter, 532);
    // 532 x 0.963 = 512.3 gives 512. The left side comes from the uncut half, 300 - 256.16 =
    // 43.84, cut to 43; using half of 512 would give 44.
    EXPECT_EQ(g.rings[0], (RingBox{43, 43, 512}));
    EXPECT_EQ(g.rings[10], (RingBox{187, 187, 225}));
    EXPECT_EQ(g.rings[21], (RingBox{292, 292, 15}));
    const SlotOffsets off = computeSlotOffsets(g);
    // The ring's radius is cut first, 15 / 2 = 7, and then the product 4.95 is cut to 4.
    EXPECT_EQ(off[1].dy, 4) << "e = sin 45 x r(21) = sin 45 x 7";
}

TEST(ScreenGeometry, WiderTallerAndOddImages) {
    const ChartGeometry w = computeScreenChartGeometry(800, 600);
    EXPECT_EQ(w.centreX, 400);
    EXPECT_EQ(w.centreY, 300);
    // The shorter side sets the radius, so the extra width only moves the centre.
    EXPECT_EQ(w.radius, 268);
    EXPECT_EQ(w.outerLeft, 133);
    EXPECT_EQ(w.outerTop, 33);
    for (auto [width, height] : {std::pair{601, 600}, std::pair{600, 601}}) {
        const ChartGeometry g = computeScreenChartGeometry(width, height);
        EXPECT_EQ(g.centreX, 300) << width << "x" << height;
        EXPECT_EQ(g.centreY, 300) << width << "x" << height;
    }
    // Below 68 pixels D is negative; the same formulas, truncating toward zero.
    const ChartGeometry s = computeScreenChartGeometry(60, 60);
    EXPECT_EQ(s.radius, -2);
    EXPECT_EQ(s.referenceDiameter, -8);
    // -8 x 0.963 = -7.7 becomes -7; rounding down would give -8.
    EXPECT_EQ(s.rings[0].diameter, -7);
    EXPECT_EQ(s.rings[0].left, 33);  // trunc(30 + 3.852)
}

TEST(ScreenPositions, Image600) {
    PointPositions p;
    computeScreenPointPositions(computeScreenChartGeometry(600, 600), p);
    // An index is quadrant x 78 + slot, so 1, 79, 157 and 235 are slot 1 in each quadrant. Its
    // offset is 4: to the right and below that gives 300 + 4 = 304, to the left and above 300 - 4
    // - 3 = 293.
    const struct { int index, x, y; } cases[] = {
        {1, 293, 293}, {79, 304, 293}, {157, 304, 304}, {235, 293, 304}, {0, 273, 293},
        {38, 42, 293}, {52, 116, 116}, {199, 360, 304}, {43, 237, 281},
    };
    for (const auto& c : cases) EXPECT_EQ(p[c.index], (PixelPoint{c.x, c.y})) << "index " << c.index;

    PointPositions wide;
    computeScreenPointPositions(computeScreenChartGeometry(800, 600), wide);
    // Both images have the same radius, so each point just follows the centre from 300 to 400.
    for (int i = 0; i < kPoints; ++i) EXPECT_EQ(wide[i], (PixelPoint{p[i].x + 100, p[i].y})) << i;
}

TEST(ScreenPositions, CentreSlotAndRepeatedCalls) {
    const ChartGeometry g = computeScreenChartGeometry(600, 600);
    PointPositions p;
    // The same array is filled again each time: positions must be computed afresh and never added
    // to what it already holds.
    for (int round = 0; round < 3; ++round) {
        computeScreenPointPositions(g, p);
        // Slot 77 has no offset of its own, so only the 3 pixels taken off on the left and upper
        // sides remain: 297 there, 300 on the others.
        EXPECT_EQ(p[77], (PixelPoint{297, 297}));
        EXPECT_EQ(p[155], (PixelPoint{300, 297}));
        EXPECT_EQ(p[233], (PixelPoint{300, 300}));
        EXPECT_EQ(p[311], (PixelPoint{297, 300}));
    }
    // Slots that repeat another slot's offsets.
    const SlotOffsets off = computeSlotOffsets(g);
    for (auto [a, b] : {std::pair{61, 26}, {67, 35}, {70, 37}, {71, 36}, {75, 49}}) {
        EXPECT_EQ(off[a].dx, off[b].dx);
        EXPECT_EQ(off[a].dy, off[b].dy);
    }
}

TEST(OtherCharts, StoredExaminationFrameAndPositions) {
    const ChartGeometry g = centredChartGeometry(363, 311, 24, 0);
    EXPECT_EQ(g.centreX, 181);
    EXPECT_EQ(g.centreY, 155);
    // 155 - 24 = 131: half the height less the margin passed in.
    EXPECT_EQ(g.radius, 131);
    EXPECT_EQ(g.referenceDiameter, 258);
    EXPECT_EQ(g.outerLeft, 50);
    EXPECT_EQ(g.outerTop, 24);
    const int diam[kRings] = {248, 243, 237, 231, 224, 211, 198, 184, 168, 130, 109,
                              100, 90,  78,  67,  61,  56,  47,  44,  36,  24,  7};
    for (int k = 0; k < kRings; ++k) EXPECT_EQ(g.rings[k].diameter, diam[k]) << k;
    EXPECT_EQ(g.rings[0].left, 56);
    EXPECT_EQ(g.rings[21].top, 151);
    // Widths 363 and 364 share the centre 181, as (width - 1) / 2 gives. The screen chart differs,
    // with 600 placed at 300.
    EXPECT_EQ(centredChartGeometry(364, 311, 24, 0).centreX, 181);

    PointPositions od, os;
    placePointGrid(g, 12, od);
    placePointGrid(g, 9, os);
    const int cx = g.centreX, cy = g.centreY;
    EXPECT_EQ(od[121], (PixelPoint{cx + 28, cy - 10}));
    EXPECT_EQ(od[199], (PixelPoint{cx + 28, cy - 5}));
    // Slot 43 has a vertical offset of 7 here. In the lower right quadrant the last argument is
    // taken off it: 7 - 12 = -5 above, 7 - 9 = -2 here. The upper right point does not use it: -7
    // - 3 = -10.
    EXPECT_EQ(os[199], (PixelPoint{cx + 28, cy - 2}));
    EXPECT_EQ(od[0], (PixelPoint{cx - 14, cy - 5}));
}

TEST(OtherCharts, PrintedFrameAndPositions) {
    ChartGeometry g;
    g.centreX = 2000;
    g.centreY = 1500;
    g.radius = 4800 / 5;
    // Only the centre and radius are set by hand; the reference diameter, outer corner and ring
    // boxes are derived here and must not be read earlier.
    fillChartRings(g, 0);
    EXPECT_EQ(g.referenceDiameter, 1916);
    EXPECT_EQ(g.outerLeft, 2000 - 960);
    const int diam[kRings] = {1845, 1804, 1766, 1716, 1670, 1569, 1475, 1371, 1253, 969, 812,
                              749,  670,  582,  503,  457,  417,  354,  331,  268,  182, 55};
    for (int k = 0; k < kRings; ++k) EXPECT_EQ(g.rings[k].diameter, diam[k]) << k;
    PointPositions p;
    placePointGrid(g, 9, p);
    const int cx = g.centreX, cy = g.centreY;
    // Left and upper points again lie 3 further out: slot 0 is at 87 and -90 across, 19 and -22
    // down. Slot 43 gives 59 - 9 = 50 below and -59 - 3 = -62 above.
    const struct { int index, dx, dy; } cases[] = {
        {78, 87, -22}, {0, -90, -22}, {156, 87, 19}, {234, -90, 19},
        {199, 220, 50}, {121, 220, -62}, {116, 921, -22}, {272, -924, 19},
    };
    for (const auto& c : cases) EXPECT_EQ(p[c.index], (PixelPoint{cx + c.dx, cy + c.dy})) << c.index;
}

// The positions of each device type and use, counted by quadrant of the right eye; the left eye's
// counts are the mirror image; the perimeter's LEDs and a loaded method's points are the same for both eyes.
TEST(DevicePositions, EachUseHasItsPositionsInEachQuadrant) {
    // A quadrant has 78 slots, so 78 means that every slot has a position.
    const struct {
        uint8_t type;
        SlotUse use;
        std::array<int, 4> od;  // upper left, upper right, lower right, lower left
    } cases[] = {
        {kDeviceFull, SlotUse::Led, {50, 50, 53, 53}},    {kDeviceShort, SlotUse::Led, {42, 42, 42, 42}},
        {kDeviceFull, SlotUse::Field, {42, 50, 53, 44}},  {kDeviceShort, SlotUse::Field, {42, 57, 66, 42}},
        {kDeviceFull, SlotUse::Loaded, {78, 78, 78, 78}}, {kDeviceShort, SlotUse::Loaded, {68, 68, 78, 78}},
        {kDeviceFull, SlotUse::Stored, {50, 50, 53, 50}}, {kDeviceShort, SlotUse::Stored, {42, 57, 67, 42}},
        {kDeviceFull, SlotUse::Printed, {50, 50, 53, 53}}, {kDeviceShort, SlotUse::Printed, {42, 68, 78, 42}},
    };
    for (const auto& c : cases) {
        // Adds the device type and use to each failure message, since the checks are shared by all
        // rows.
        SCOPED_TRACE(::testing::Message() << int(c.type) << "/" << int(c.use));
        std::array<int, 4> od{}, os{};
        for (int i = 0; i < kPoints; ++i) {
            od[size_t(quadrantOf(i))] += deviceHasPosition(c.type, c.use, kEyeOD, i);
            os[size_t(quadrantOf(i))] += deviceHasPosition(c.type, c.use, kEyeOS, i);
            if (c.use == SlotUse::Led || c.use == SlotUse::Loaded) {
                // Compared index by index, as equal counts alone could hide different positions.
                EXPECT_EQ(deviceHasPosition(c.type, c.use, kEyeOS, i), deviceHasPosition(c.type, c.use, kEyeOD, i)) << i;
            }
        }
        EXPECT_EQ(od, c.od);
        // Mirroring swaps left and right within the upper and the lower half: {42, 50, 53, 44}
        // becomes {50, 42, 44, 53}.
        EXPECT_EQ(os, (std::array<int, 4>{c.od[1], c.od[0], c.od[3], c.od[2]}));
    }
}
