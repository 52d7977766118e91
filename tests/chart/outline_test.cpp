// The normal-field outline and the blind-spot mark against the worked points of the screen,
// stored-examination and printed charts.
#include "common/ChartGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace lv;

namespace {

// One worked point: the index into the outline and its whole-pixel offset from the centre. Offsets
// let the same row be checked wherever the chart sits; y grows downwards, so a negative dy is
// above the centre.
struct Expect {
    int k, dx, dy;
};

// The failure text names the index because several points go through the same EXPECT line.
void expectPoints(const FieldOutline& o, int cx, int cy, std::initializer_list<Expect> points) {
    for (const Expect& e : points) EXPECT_EQ(o[e.k], (PixelPoint{cx + e.dx, cy + e.dy})) << "P[" << e.k << "]";
}

}  // namespace

TEST(FieldOutline, RightEyeWorkedPointsAndMirror) {
    const int cx = 300, cy = 280;
    FieldOutline od, os;
    BuildFieldOutline(cx, cy, 500, kEyeOD, od);
    BuildFieldOutline(cx, cy, 500, kEyeOS, os);
    // The radii are fractions of half the given size, here 250. P[0] has 0.712 x 250 = 178, and
    // P[180] has 0.7786 x 250 = 194.65, which is cut to 194.
    expectPoints(od, cx, cy, {{0, -178, 0}, {720, -178, 0}, {180, 0, -194}, {360, 250, 0}, {540, 0, 220}});
    for (int k = 0; k < kOutlinePoints; ++k) {
        // The mirror holds for the offsets from cx, so fractions must be dropped towards zero.
        // Rounding down would move the two eyes' points by different amounts.
        EXPECT_EQ(os[k].y, od[k].y);
        EXPECT_EQ(os[k].x - cx, cx - od[k].x) << k;
    }
    // The curve does not close: on a larger chart the end lies outside the start.
    BuildFieldOutline(cx, cy, 800, kEyeOD, od);
    // Half of 800 is 400, so the start lies at 0.712 x 400 = 284 and the end at 0.7158 x 400 =
    // 286. At size 500 both were cut to 178, which hid the gap.
    expectPoints(od, cx, cy, {{0, -284, 0}, {720, -286, 0}});
}

TEST(FieldOutline, RadiusInUnitsOfTheOuterCircle) {
    FieldOutline o;
    BuildFieldOutline(0, 0, 2000000, kEyeOS, o);  // v = 1e6
    const struct { int k; double r; } cases[] = {
        {0, 0.712}, {180, 0.7786}, {359, 1.00338}, {360, 1.0033}, {540, 0.8816}, {720, 0.7158},
    };
    for (const auto& c : cases) {
        const double r = std::hypot(o[c.k].x, o[c.k].y) / 1e6;
        EXPECT_NEAR(r, c.r, 0.0006) << "P[" << c.k << "]";
    }
    // The last two sectors multiply by 1: P[721] keeps P[720]'s radius.
    EXPECT_NEAR(std::hypot(o[721].x, o[721].y), std::hypot(o[720].x, o[720].y), 2.0);
}

TEST(FieldOutline, PrintedAndStoredExaminationCharts) {
    const int cx = 2500, cy = 1800;
    FieldOutline os, od;
    BuildFieldOutline(cx, cy, 2 * 1000 - 4, kEyeOS, os, OutlineRadians::DoubleDivide);
    BuildFieldOutline(cx, cy, 2 * 1000 - 4, kEyeOD, od, OutlineRadians::DoubleDivide);
    // The size 2 x 1000 - 4 gives a half of 998, so P[360] lies at 1.0033 x 998 = 1001, just
    // outside that circle.
    expectPoints(os, cx, cy, {{0, 710, 0}, {180, 0, -777}, {360, -1001, 0}, {540, 0, 879}, {720, 714, 0}});
    expectPoints(od, cx, cy, {{0, -710, 0}, {180, 0, -777}, {360, 1001, 0}, {540, 0, 879}, {720, -714, 0}});
    BuildFieldOutline(cx, cy, 2 * 992 - 4, kEyeOS, os, OutlineRadians::DoubleDivide);
    expectPoints(os, cx, cy, {{0, 704, 0}, {360, -993, 0}, {720, 708, 0}});
    BuildFieldOutline(181, 155, 2 * 131 - 4, kEyeOS, os);
    expectPoints(os, 181, 155, {{0, 91, 0}, {180, 0, -100}, {360, -129, 0}, {540, 0, 113}, {720, 92, 0}});
}

TEST(BlindSpotMark, WorkedMarks) {
    const int cx = 300, cy = 280;
    BlindSpotArcs od = BlindSpotMark(cx, cy, 174, 131, kEyeOD);
    // The mark's centre lies half the fourth argument from the chart's centre, cut to a whole
    // pixel: 131 gives 65, 524 gives 262 and 67 gives 33.
    EXPECT_EQ(od.upper.x1, cx + 65 - 14);
    EXPECT_EQ(od.upper.x2, cx + 65 + 14);
    EXPECT_EQ(od.upper.y2, cy + 14);
    EXPECT_EQ(od.lower.y2, cy + 21);
    EXPECT_EQ(BlindSpotMark(cx, cy, 174, 131, kEyeOS).upper.x1, cx - 65 - 14);

    // Printed chart R = 1000, left eye.
    const BlindSpotArcs p = BlindSpotMark(cx, cy, 698, 524, kEyeOS);
    const ArcSpec up{cx - 319, cy - 57, cx - 205, cy + 57, cx - 205, cy, cx - 319, cy};
    // The lower arc's box keeps the top of the upper one but reaches half as far again below the
    // centre line: 57 becomes 85, as 14 becomes 21 and 8 becomes 12.
    const ArcSpec low{cx - 319, cy - 57, cx - 205, cy + 85, cx - 319, cy, cx - 205, cy};
    auto same = [](const ArcSpec& a, const ArcSpec& b) {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.xs == b.xs &&
               a.ys == b.ys && a.xe == b.xe && a.ye == b.ye;
    };
    EXPECT_TRUE(same(p.upper, up));
    EXPECT_TRUE(same(p.lower, low));
    // Stored-examination chart R = 131, right eye.
    const BlindSpotArcs a = BlindSpotMark(cx, cy, 90, 67, kEyeOD);
    EXPECT_TRUE(same(a.upper, {cx + 25, cy - 8, cx + 41, cy + 8, cx + 41, cy, cx + 25, cy}));
    EXPECT_TRUE(same(a.lower, {cx + 25, cy - 8, cx + 41, cy + 12, cx + 25, cy, cx + 41, cy}));
}
