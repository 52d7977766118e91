// The chart core as the other charts use it: the printed report's and the stored-examination
// window's frames, and the printed area walk, each from its own style record.
#include "chart/ChartCore.h"
#include "common/PointGrid.h"

#include <gtest/gtest.h>

using namespace lv;
using Op = plat::RecordingCanvas::Op;

namespace {

// Compares the end points in drawing order, so the same line drawn from its other end does not
// match.
bool hasLine(const plat::RecordingCanvas& rec, std::vector<int> args) {
    for (const Op& op : rec.opsNamed("line"))
        if (op.args == args) return true;
    return false;
}

// Returns the first match, or null if there is none. The pointer leads into the recorder's list,
// so fetch it again after clear() or further drawing.
const Op* text(const plat::RecordingCanvas& rec, const QString& t) {
    for (const Op& op : rec.ops())
        if (op.name == "textOut" && op.text == t) return &op;
    return nullptr;
}

}  // namespace

TEST(ChartCore, PrintedFrameByDeviceType) {
    ChartGeometry g;
    g.centreX = 3600;
    g.centreY = 1500;
    g.radius = 960;
    fillChartRings(g, 0);
    // The two device types differ in which ring is thick: ring 10 for the full device, ring 9 for
    // the short one.
    for (uint8_t type : {kDeviceFull, kDeviceShort}) {
        plat::RecordingCanvas rec(4800, 6000);
        drawChartRings(rec, g, printRingStyle(type));
        const auto e = rec.opsNamed("ellipse");
        ASSERT_EQ(e.size(), 13u);
        EXPECT_EQ(e[0].state.penWidth, 6);
        // 1916 is the reference diameter, 2 x 960 - 4. The corners are shifted by 2 on the upper
        // left side only.
        EXPECT_EQ(e[0].args, (std::vector<int>{g.outerLeft - 2, g.outerTop - 2, g.outerLeft + 1916, g.outerTop + 1916}));
        EXPECT_EQ(e[7].state.penWidth, type == kDeviceFull ? 2 : 6) << "ring 9";
        EXPECT_EQ(e[8].state.penWidth, type == kDeviceFull ? 6 : 2) << "ring 10";
        EXPECT_EQ(e[9].state.penWidth, 2);
        EXPECT_EQ(rec.opsNamed("textOut").size(), 16u);
    }
    plat::RecordingCanvas rec(4800, 6000);
    const MeridianAnchors a = drawChartMeridians(rec, g, printMeridianStyle());
    const int cx = g.centreX, cy = g.centreY;
    // This line runs from radius 958 in to 406, half of ring 10's 812. 958 x cos 15 = 925.4 and
    // 958 x sin 15 = 247.9 are cut to 925 and 247. The 30 degree line after it crosses the whole
    // chart.
    EXPECT_TRUE(hasLine(rec, {cx + 925 - 2, cy - 247 - 2, cx + 392 - 2, cy - 105 - 2}));
    EXPECT_TRUE(hasLine(rec, {cx + 829 - 2, cy - 478 - 2, cx - 829 - 4, cy + 478}));
    EXPECT_EQ(rec.opsNamed("textOut").size(), 22u);
    const Op* l180 = text(rec, QStringLiteral("180°"));
    ASSERT_NE(l180, nullptr);
    // The label ends 10 units left of the circle. textWidth measures with the font the drawing
    // left set, so the check relies on that being the label's font.
    EXPECT_EQ(l180->args[0], cx - 958 - 10 - rec.textWidth(QStringLiteral("180°")));
    EXPECT_EQ(a.legendLeft, l180->args[0]);
    EXPECT_EQ(a.legendTop, cy + 925);
    EXPECT_EQ(a.eyeLabelTop, text(rec, QStringLiteral("105°"))->args[1]);
    EXPECT_EQ(text(rec, QStringLiteral("90°")), nullptr);
}

TEST(ChartCore, StoredExaminationFrame) {
    const ChartGeometry g = centredChartGeometry(363, 311, 24, 0);
    plat::RecordingCanvas rec(363, 311);
    drawChartRings(rec, g, archiveRingStyle());
    const auto e = rec.opsNamed("ellipse");
    ASSERT_EQ(e.size(), 14u);
    EXPECT_EQ(e[0].state.penColor, plat::kMaroon);
    // Ring 10 is the tenth ellipse here but the ninth in the printed frame, so indexes cannot be
    // carried over from one style to the other.
    EXPECT_EQ(e[9].state.penColor, plat::kBlack);  // ring 10
    EXPECT_EQ(e[9].state.penWidth, 2);
    EXPECT_EQ(e[10].state.penColor, plat::kMaroon);
    const auto labels = rec.opsNamed("textOut");
    ASSERT_EQ(labels.size(), 22u);
    // The font must be set before measuring, as the expected label position is built from the
    // width and height of "0".
    rec.setFontSize(8);
    const int w0 = rec.textWidth(QStringLiteral("0")), h0 = rec.textHeight(QStringLiteral("0"));
    EXPECT_EQ(labels[8].text, QStringLiteral("30°"));  // first repeat on the horizontal meridian
    // 130 is the diameter of ring 9 at this size, so the label ends 2 pixels left of that ring.
    EXPECT_EQ(labels[8].args, (std::vector<int>{181 - 130 / 2 - w0 - 2, 155 - 2 * h0}));

    // Without clearing, the ring labels would be counted among the meridian labels.
    rec.clear();
    drawChartMeridians(rec, g, archiveMeridianStyle());
    EXPECT_EQ(rec.opsNamed("textOut").size(), 24u);
    EXPECT_EQ(text(rec, QStringLiteral("0°"))->args, (std::vector<int>{320, 147}));
    EXPECT_EQ(text(rec, QStringLiteral("90°"))->args, (std::vector<int>{173, 2}));
    // The radius is 258 / 2 = 129. 129 x cos 75 = 33.4 and 129 x sin 75 = 124.6 are cut to 33 and
    // 124; 16 and 22 place the label outside the circle.
    EXPECT_EQ(text(rec, QStringLiteral("105°"))->args, (std::vector<int>{181 - 33 - 16, 155 - 124 - 22}));
    EXPECT_EQ(rec.opsNamed("line")[0].state.penColor, plat::kMaroon);
}

TEST(ChartCore, PrintedAreaWalk) {
    ResultSet r{};
    r[0] = {1, 1, 0, 0, 0, 0, 0, 0};   // class 0: nothing
    r[1] = {1, 1, 0, 3, 0, 0, 0, 0};
    r[2] = {1, 1, 0, 7, 0, 0, 0, 0};   // keeps the brush of the cell before
    r[3] = {0, 1, 0, 2, 0, 0, 0, 0};   // not examined
    r[8] = {1, 1, 0, 2, 0, 0, 0, 0};   // the left eye has a cell at upper left 8
    // 86 = 78 + 8, the same slot one quadrant further on.
    r[86] = {1, 1, 0, 1, 0, 0, 0, 0};  // but none at upper right 8
    const int Rp = 500, cx = 1000, cy = 1000;
    FieldOutline o;
    BuildFieldOutline(cx, cy, 2 * Rp - 4, kEyeOS, o, OutlineRadians::DoubleDivide);
    plat::RecordingCanvas rec(2000, 2000);
    // Set by the caller: the walk chooses colours but must leave the pen width alone.
    rec.setPenWidth(2);
    drawAreaCells(rec, areaCellTable(AreaDisplay::PrintFull, kEyeOS), r, printAreaStyle(true), cx, cy,
                  cellRadiiFromScale(Rp), o);
    const auto p = rec.opsNamed("polygon");
    // Only indexes 1, 2 and 8 give a polygon, in index order.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].state.brushColor, plat::kGray);
    EXPECT_EQ(p[0].state.penColor, plat::kBlack);
    EXPECT_EQ(p[0].state.penWidth, 2);
    EXPECT_EQ(p[1].state.brushColor, plat::kGray);
    EXPECT_EQ(p[2].state.brushColor, plat::kSilver);
    // Upper left 8 follows outline points 180 to 225, which is 46 points, plus 2 inner corners: 48
    // vertices with an x and a y each.
    EXPECT_EQ(p[2].args.size(), 2u * 48);
    // The walk ends with a clear white brush, so shapes drawn afterwards are not filled with the
    // last cell's colour.
    EXPECT_EQ(rec.brushColor(), plat::kWhite);
    EXPECT_EQ(rec.brushStyle(), plat::BrushStyle::Clear);
    EXPECT_EQ(printAreaStyle(false).classColours[1], plat::kLime);
}
