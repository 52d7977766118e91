// The stored-examination charts: frame, point places, outline, mark and the legend texts.
#include <gtest/gtest.h>

#include "archive/windows/ArchiveChart.h"

#include <QLocale>

namespace {

using namespace lv;

// Checks the stored-examination charts by numbers alone, with no window or database involved. An
// image size becomes a frame, and the point places and eye outlines are worked out from that
// frame, while the squares are drawn at those places. Drawing goes to a recording canvas, so the
// tests compare the recorded operations, their arguments and their pen or brush state instead of
// pixels. The legend test changes the process-wide default locale and puts it back before it ends.
TEST(ArchiveChart, FrameAndPlacesOfTheWindowsImages) {
    const ChartGeometry g = computeArchiveChartGeometry(kArchiveImageWidth, kArchiveImageHeight);
    EXPECT_EQ(g.centreX, 181);
    EXPECT_EQ(g.centreY, 155);
    EXPECT_EQ(g.radius, 131);
    EXPECT_EQ(g.referenceDiameter, 258);
    EXPECT_EQ(g.outerLeft, 50);
    EXPECT_EQ(g.outerTop, 24);
    const int diameters[kRings] = {248, 243, 237, 231, 224, 211, 198, 184, 168, 130, 109,
                                   100, 90,  78,  67,  61,  56,  47,  44,  36,  24,  7};
    for (int k = 0; k < kRings; ++k) EXPECT_EQ(g.rings[k].diameter, diameters[k]) << k;
    EXPECT_EQ(g.rings[0].left, 56);
    EXPECT_EQ(g.rings[0].top, 30);
    EXPECT_EQ(g.rings[21].left, 177);
    EXPECT_EQ(g.rings[21].top, 151);

    // Wider than tall with both w - h and h odd; and a square image.
    EXPECT_EQ(computeArchiveChartGeometry(364, 311).centreX, 181);
    const ChartGeometry sq = computeArchiveChartGeometry(300, 300);
    EXPECT_EQ(sq.centreX, 150);
    EXPECT_EQ(sq.centreY, 150);
    EXPECT_EQ(sq.radius, 126);

    PointPositions od, os;
    placeArchivePoints(g, kEyeOD, od);
    placeArchivePoints(g, kEyeOS, os);
    const int cx = g.centreX, cy = g.centreY;
    for (const PointPositions* p : {&od, &os}) {
        EXPECT_EQ((*p)[121], (PixelPoint{cx + 28, cy - 10}));
        EXPECT_EQ((*p)[0], (PixelPoint{cx - 14, cy - 5}));
    }
    // Points 121 and 0 have the same place in both eyes. Point 199 is where the eyes part: the
    // left eye's lies 3 pixels lower on the screen.
    EXPECT_EQ(od[199], (PixelPoint{cx + 28, cy - 5}));
    EXPECT_EQ(os[199], (PixelPoint{cx + 28, cy - 2}));
}

TEST(ArchiveChart, OutlineAndBlindSpotMarkOfBothEyes) {
    const ChartGeometry g = computeArchiveChartGeometry(kArchiveImageWidth, kArchiveImageHeight);
    const int cx = g.centreX, cy = g.centreY;
    plat::RecordingCanvas c(kArchiveImageWidth, kArchiveImageHeight);
    // The left eye is drawn first, so curve 0 and arcs 0 and 1 are the left eye's, and curve 1 and
    // arcs 2 and 3 the right eye's. Swapping the calls breaks every comparison below.
    drawArchiveBoundary(c, g, kEyeOS);
    drawArchiveBoundary(c, g, kEyeOD);
    const auto curves = c.opsNamed("polyBezier");
    ASSERT_EQ(curves.size(), 2u);
    struct Probe { int index, dx, dy; };
    const Probe os[] = {{0, 91, 0}, {180, 0, -100}, {360, -129, 0}, {540, 0, 113}, {720, 92, 0}};
    for (int eye = 0; eye < 2; ++eye) {
        const auto& a = curves[size_t(eye)].args;  // x, y pairs
        // A chain of cubic Bezier curves has 3n + 1 points: 721 is 240 curves. The probes at every
        // 180th point are therefore a quarter of the outline apart.
        ASSERT_EQ(a.size(), 2u * 721);
        for (const Probe& p : os) {
            const int sx = eye == 0 ? 1 : -1;  // the right eye's outline is mirrored
            EXPECT_EQ(a[2 * p.index], cx + sx * p.dx) << eye << " P" << p.index;
            EXPECT_EQ(a[2 * p.index + 1], cy + p.dy) << eye << " P" << p.index;
        }
        EXPECT_EQ(curves[size_t(eye)].state.penWidth, 2);
    }
    const auto arcs = c.opsNamed("arc");
    ASSERT_EQ(arcs.size(), 4u);
    const std::vector<int> expected[4] = {
        {cx - 41, cy - 8, cx - 25, cy + 8, cx - 25, cy, cx - 41, cy},
        {cx - 41, cy - 8, cx - 25, cy + 12, cx - 41, cy, cx - 25, cy},
        {cx + 25, cy - 8, cx + 41, cy + 8, cx + 41, cy, cx + 25, cy},
        {cx + 25, cy - 8, cx + 41, cy + 12, cx + 25, cy, cx + 41, cy}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(arcs[size_t(k)].args, expected[k]) << k;
    // The outline is drawn with a pen of width 2, and the canvas must come back with width 1 for
    // whatever is drawn next.
    EXPECT_EQ(c.state().penWidth, 1);
}

TEST(ArchiveChart, SquaresAreDrawnAndCountedOnlyForExaminedPointsOfClassOneToFour) {
    const ChartGeometry g = computeArchiveChartGeometry(kArchiveImageWidth, kArchiveImageHeight);
    PointPositions places;
    placeArchivePoints(g, kEyeOS, places);
    // Zeroing the set leaves every other point unexamined, so only the five entries below could
    // add a square.
    ResultSet r{};
    r[3] = {1, 0, 0, 1};   // class 1
    r[90] = {1, 0, 0, 4};  // class 4
    r[91] = {1, 0, 0, 0};  // examined, class 0: an eye saved unfinished
    r[92] = {0, 0, 0, 2};  // not examined
    r[93] = {1, 0, 0, 7};  // not a class this program writes
    plat::RecordingCanvas c(kArchiveImageWidth, kArchiveImageHeight);
    const GradationCounts n = drawArchivePointMarks(c, r, places);
    // Class c is counted at index c - 1, so one point each of classes 1 and 4 gives 1, 0, 0, 1.
    EXPECT_EQ(n, (GradationCounts{1, 0, 0, 1}));
    const auto boxes = c.opsNamed("rectangle");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].args, (std::vector<int>{places[3].x - 3, places[3].y - 3, places[3].x + 3, places[3].y + 3}));
    EXPECT_EQ(boxes[0].state.brushColor, plat::kLime);
    EXPECT_EQ(boxes[0].state.penColor, plat::kBlack);
    EXPECT_EQ(boxes[1].state.brushColor, plat::kBlack);
}

TEST(ArchiveChart, LegendAndReliabilityTexts) {
    struct Case { GradationCounts n; std::array<const char*, 4> counts, percents; };
    // Counts are padded to three characters. A class without points still shows its 0 but has an
    // empty percentage, and an all-zero set shows no percentages, since there is no total to
    // divide by.
    const Case cases[] = {
        {{10, 5, 3, 2}, {" 10", "  5", "  3", "  2"}, {"50.00", "25.00", "15.00", "10.00"}},
        {{1, 0, 0, 0}, {"  1", "  0", "  0", "  0"}, {"100.00", "", "", ""}},
        {{1, 1, 1, 0}, {"  1", "  1", "  1", "  0"}, {"33.33", "33.33", "33.33", ""}},
        {{0, 0, 0, 0}, {"  0", "  0", "  0", "  0"}, {"", "", "", ""}},
    };
    for (const Case& k : cases) {
        const GradationTexts t = gradationTexts(k.n);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(t.counts[i], QString::fromLatin1(k.counts[i]));
            EXPECT_EQ(t.percents[i], QString::fromLatin1(k.percents[i]));
        }
    }
    // Losses over checks: 3 of 12 is 25.00. Without checks the text is empty, while no loss in 9
    // checks is a real 0.00.
    EXPECT_EQ(archiveReliabilityText(3, 12), "25.00");
    EXPECT_EQ(archiveReliabilityText(3, 0), "");
    EXPECT_EQ(archiveReliabilityText(0, 9), "0.00");
    // Two decimals in the system's separator and never a group separator, as "%4.2f" writes them.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(archiveReliabilityText(255, 1), "25500.00");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(archiveReliabilityText(3, 12), "25,00");
    // Five digits before the separator would show up German grouping, which would give
    // "20.000,00".
    EXPECT_EQ(archiveReliabilityText(200, 1), "20000,00");
    EXPECT_EQ(gradationTexts({1, 2, 0, 0}).percents[0], "33,33");
    QLocale::setDefault(before);
    EXPECT_EQ(archiveLevelText(7), "  7");
    EXPECT_EQ(archiveLevelText(0), "");
}

}  // namespace
