/*
 * Draws the parts of a visual field chart on a canvas: rings, meridians with their degree labels,
 * the field outline, the blind spot and the coloured area cells. The style functions hold what
 * differs between screen, print and archive, while the drawing functions take their places from
 * the geometry they are given. The canvas keeps its pen, brush and font between calls, so each
 * drawing function sets the pen it needs first. drawChartMeridians also returns the places where
 * legend, eye label and start level belong, as they depend on the text widths it measures.
 */
#include "chart/ChartCore.h"

#include <QPoint>
#include <cmath>
#include <cstring>

namespace lv {

RingStyle screenRingStyle() {
    // Each ring entry is an index into the geometry's rings and a pen width; rings that are not
    // listed are not drawn.
    RingStyle s;
    s.outerWidth = 1;
    s.rings = {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 1}, {10, 2},
               {12, 1}, {14, 1}, {18, 1}, {20, 1}};
    return s;
}

MeridianStyle screenMeridianStyle() { return MeridianStyle{}; }

AreaStyle screenAreaStyle() {
    AreaStyle s;
    s.classColours = {plat::kWhite, plat::kGreen, plat::kYellow, plat::kRed, plat::kBlack};
    return s;
}

RingStyle printRingStyle(uint8_t deviceType) {
    RingStyle s;
    s.outerWidth = 6;
    // Device type 0 gets the heavy line on ring 9, every other type on ring 10.
    const int8_t w9 = deviceType == 0 ? 6 : 2;
    const int8_t w10 = deviceType == 0 ? 2 : 6;
    s.rings = {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {7, 2}, {8, 2}, {9, w9}, {10, w10},
               {12, 2}, {14, 2}, {18, 2}, {20, 2}};
    return s;
}

MeridianStyle printMeridianStyle() {
    MeridianStyle s;
    s.label180 = true;
    return s;
}

AreaStyle printAreaStyle(bool grey) {
    AreaStyle s;
    s.slotLimit = kSlotsPerQuadrant;
    s.penWidth = 2;
    // Points of class 0 are left out, so the first entry of classColours is not drawn in print.
    s.skipClassZero = true;
    // Cells get a black outline in place of one in their own colour, which keeps neighbours of the
    // same class apart.
    s.penFollowsClass = false;
    s.setBrushSolid = true;
    s.classColours = grey ? std::array<plat::Color, 5>{plat::kWhite, plat::kWhite, plat::kSilver, plat::kGray, plat::kBlack}
                          : std::array<plat::Color, 5>{plat::kWhite, plat::kLime, plat::kYellow, plat::kRed, plat::kBlack};
    // Leaves the brush clear, so closed shapes drawn afterwards do not paint over the cells.
    s.finalBrushClear = true;
    return s;
}

RingStyle archiveRingStyle() {
    RingStyle s;
    s.labels = RingStyle::Labels::WithMeridianRepeats;
    s.outerColor = plat::kMaroon;
    for (int8_t k : {0, 2, 4, 5, 6, 7, 8, 9}) s.rings.push_back({k, 1, plat::kMaroon});
    s.rings.push_back({10, 2, plat::kBlack});
    for (int8_t k : {12, 14, 18, 20}) s.rings.push_back({k, 1, plat::kMaroon});
    return s;
}

MeridianStyle archiveMeridianStyle() {
    MeridianStyle s;
    s.labels = MeridianStyle::Labels::FixedOffsets;
    s.penColor = plat::kMaroon;
    return s;
}

void drawChartRings(plat::Canvas& c, const ChartGeometry& g, const RingStyle& style) {
    c.setFontSize(style.fontSize);
    c.setPenWidth(style.outerWidth);
    c.setPenColor(style.outerColor);
    const int D = g.referenceDiameter;
    // The box starts 2 before the stored corner but ends at corner plus diameter, so a ring at 100
    // with diameter 50 spans 98 to 150. The other rings are drawn the same way.
    c.ellipse(g.outerLeft - 2, g.outerTop - 2, g.outerLeft + D, g.outerTop + D);
    for (const RingPen& rp : style.rings) {
        const RingBox& r = g.rings[rp.ring];
        c.setPenWidth(rp.width);
        c.setPenColor(rp.color);
        c.ellipse(r.left - 2, r.top - 2, r.left + r.diameter, r.top + r.diameter);
    }
    c.setPenWidth(1);

    static constexpr int kLabelled[] = {0, 4, 6, 8, 9, 10, 12, 14};
    const int cx = g.centreX;
    const int cy = g.centreY;
    auto d = [&](int k) { return g.rings[k].diameter; };
    if (style.labels == RingStyle::Labels::AcrossVerticalMeridian) {
        const int h = c.textHeight(QStringLiteral("0°"));
        const int w = c.textWidth(QStringLiteral("80°"));
        // Upper labels stand left of the vertical meridian and above their ring, lower ones right
        // of it and slightly over the ring. With cy 300, diameter 200 and text height 16 they
        // start at 184 and 396.
        for (int k : kLabelled) c.textOut(cx - w - 2, cy - d(k) / 2 - h, ringLabel(k));
        for (int k : kLabelled) c.textOut(cx + 2, cy + d(k) / 2 - h / 4, ringLabel(k));
        return;
    }
    // These three rings are labelled again to the left and right of the centre, two text heights
    // above the horizontal meridian.
    static constexpr int kOnMeridian[] = {9, 8, 4};
    const int w0 = c.textWidth(QStringLiteral("0"));
    const int h0 = c.textHeight(QStringLiteral("0"));
    for (int k : kLabelled) c.textOut(cx - w0 - 2, cy - d(k) / 2 - h0, ringLabel(k));
    for (int k : kOnMeridian) c.textOut(cx - d(k) / 2 - w0 - 2, cy - 2 * h0, ringLabel(k));
    for (int k : kLabelled) c.textOut(cx - w0 - 2, cy + d(k) / 2 - h0 / 4, ringLabel(k));
    for (int k : kOnMeridian) c.textOut(cx + d(k) / 2 - w0 - 2, cy - 2 * h0, ringLabel(k));
}

namespace {

// Label places of the stored-examination chart: x = cx + xs p(a) + dx, y = cy + ys q(a) + dy.
struct FixedLabel {
    const char* text;
    // The angle is the one within a quarter circle, and the signs xs and ys pick the quarter, with
    // y growing downward. For 210° that is 30, left and down: with radius 200, x is cx - 173 - 36.
    int8_t angle, xs, dx, ys, dy;
};
constexpr FixedLabel kFixedLabels[] = {
    {"0°", 0, 1, 10, 1, -8},      {"180°", 0, -1, -28, 1, -8},  {"30°", 30, 1, 10, -1, -12},
    {"210°", 30, -1, -36, 1, -2}, {"60°", 60, 1, 6, -1, -20},   {"240°", 60, -1, -28, 1, 6},
    {"90°", 90, 1, -8, -1, -24},  {"270°", 90, 1, -12, 1, 8},   {"150°", 30, -1, -34, -1, -16},
    {"330°", 30, 1, 6, 1, 4},     {"120°", 60, -1, -28, -1, -24}, {"300°", 60, 1, -2, 1, 8},
    {"345°", 15, 1, 2, 1, -2},    {"15°", 15, 1, 2, -1, -8},    {"195°", 15, -1, -28, 1, -2},
    {"165°", 15, -1, -28, -1, -8}, {"315°", 45, 1, -2, 1, -2},  {"45°", 45, 1, 2, -1, -18},
    {"225°", 45, -1, -24, 1, 2},  {"135°", 45, -1, -24, -1, -18}, {"285°", 75, 1, -6, 1, 2},
    {"75°", 75, 1, -6, -1, -18},  {"255°", 75, -1, -12, 1, 2},  {"105°", 75, -1, -16, -1, -22},
};

}  // namespace

MeridianAnchors drawChartMeridians(plat::Canvas& c, const ChartGeometry& g, const MeridianStyle& style) {
    c.setPenColor(style.penColor);
    c.setPenWidth(style.penWidth);
    c.setFontSize(style.fontSize);
    const int cx = g.centreX;
    const int cy = g.centreY;
    const int r = g.referenceDiameter / 2;
    const int r10 = g.rings[10].diameter / 2;
    // Offsets are cut to whole pixels before they are added to or taken from the centre, so
    // opposite ends of a meridian use equal lengths.
    auto cs = [](double deg, int len) { return truncToInt(std::cos(degToRad(deg)) * len); };
    auto sn = [](double deg, int len) { return truncToInt(std::sin(degToRad(deg)) * len); };
    auto W = [&](const char* t) { return c.textWidth(QString::fromUtf8(t)); };
    const bool fixed = style.labels == MeridianStyle::Labels::FixedOffsets;
    auto T = [&](int x, int y, const char* t) {
        // With fixed offsets the place passed in is replaced by the table's, found by the exact
        // label text. A label without a row there would stay at the passed place.
        if (fixed) {
            for (const FixedLabel& f : kFixedLabels) {
                if (std::strcmp(f.text, t) != 0) continue;
                x = cx + f.xs * cs(f.angle, r) + f.dx;
                y = cy + f.ys * sn(f.angle, r) + f.dy;
            }
        }
        c.textOut(x, y, QString::fromUtf8(t));
    };
    const int H = c.textHeight(QStringLiteral("1°"));
    MeridianAnchors anchors;

    int cc = cs(0, r), ss = sn(0, r);
    c.line(cx + cc - 4, cy - ss - 2, cx - cc - 4, cy + ss - 2);
    anchors.startLevelX = cx + cc + W("1°") / 2;
    T(anchors.startLevelX, cy + ss - H / 2, "0°");
    // Set even when the 180° label is not drawn, since the legend is placed by it.
    anchors.legendLeft = cx - cc - 10 - W("180°");
    if (style.label180 || fixed) T(anchors.legendLeft, cy + ss - H / 2, "180°");

    cc = cs(30, r), ss = sn(30, r);
    c.line(cx + cc - 2, cy - ss - 2, cx - cc - 4, cy + ss);
    T(cx + cc, cy - ss - H, "30°");
    T(cx - cc - 10 - W("210°"), cy + ss, "210°");

    cc = cs(60, r), ss = sn(60, r);
    c.line(cx + cc, cy - ss - 2, cx - cc - 4, cy + ss);
    T(cx + cc, cy - ss - H, "60°");
    T(cx - cc - W("240°"), cy + ss + 6, "240°");

    cc = cs(90, r), ss = sn(90, r);
    c.line(cx + cc - 2, cy - ss - 4, cx + cc - 2, cy + ss - 2);
    if (fixed) {
        // The zeros are never used as a place: these labels are drawn only with fixed offsets, and
        // the table has both.
        T(0, 0, "90°");
        T(0, 0, "270°");
    }

    cc = cs(30, r), ss = sn(30, r);
    c.line(cx - cc - 4, cy - ss - 4, cx + cc - 2, cy + ss);
    T(cx - cc - W("150°"), cy - ss - (3 * H) / 2, "150°");
    T(cx + cc, cy + ss, "330°");

    cc = cs(60, r), ss = sn(60, r);
    c.line(cx - cc - 4, cy - ss - 4, cx + cc - 2, cy + ss - 2);
    T(cx - cc - W("120°"), cy - ss - (3 * H) / 2, "120°");
    T(cx + cc, cy + ss, "300°");

    for (double th : {15.0, 45.0, 75.0}) {
        cc = cs(th, r), ss = sn(th, r);
        // These meridians stop at ring 10 and leave the middle free. With an outer radius of 200
        // and 100 for ring 10, the 45° line runs from cx + 139 to cx + 68.
        const int c1 = cs(th, r10), s1 = sn(th, r10);
        c.line(cx + cc - 2, cy - ss - 2, cx + c1 - 2, cy - s1 - 2);
        if (th == 15.0) {
            T(cx + cc + W("1°") / 2, cy + ss, "345°");
            T(cx + cc + W("1°") / 2, cy - ss - H, "15°");
        } else if (th == 45.0) {
            T(cx + cc, cy + ss, "315°");
            T(cx + cc, cy - ss - H, "45°");
        } else {
            T(cx + cc, cy + ss, "285°");
            T(cx + cc, cy - ss - (3 * H) / 2, "75°");
            // The 75° pass supplies the legend's top here and the eye label's top below, so both
            // follow the lowest and highest slanted labels.
            anchors.legendTop = cy + ss;
        }
        c.line(cx + cc - 2, cy + ss - 2, cx + c1 - 2, cy + s1 - 2);
        c.line(cx - cc - 2, cy + ss - 2, cx - c1 - 2, cy + s1 - 2);
        c.line(cx - cc - 4, cy - ss - 4, cx - c1 - 2, cy - s1 - 2);
        if (th == 15.0) {
            const int x = cx - cc - W("165°") - W("0");
            T(x, cy + ss, "195°");
            T(x, cy - ss - H, "165°");
        } else if (th == 45.0) {
            const int x = cx - cc - W("1225°");
            T(x, cy + ss, "225°");
            T(x, cy - ss - H, "135°");
        } else {
            T(cx - cc - W("255°"), cy + ss, "255°");
            anchors.eyeLabelTop = cy - ss - (3 * H) / 2;
            T(cx - cc - W("255°") / 2, anchors.eyeLabelTop, "105°");
        }
    }
    return anchors;
}

void drawFieldOutline(plat::Canvas& c, const FieldOutline& outline, int penWidth) {
    c.setPenColor(plat::kBlack);
    c.setPenWidth(penWidth);
    QPoint pts[kOutlineDrawnPoints];
    // Only the first kOutlineDrawnPoints points go into the curve, in their stored order.
    for (int k = 0; k < kOutlineDrawnPoints; ++k) pts[k] = QPoint(outline[k].x, outline[k].y);
    c.polyBezier(pts, kOutlineDrawnPoints);
}

void drawBlindSpotMark(plat::Canvas& c, const BlindSpotArcs& arcs, int penWidth) {
    c.setPenColor(plat::kBlack);
    c.setPenWidth(penWidth);
    for (const ArcSpec& a : {arcs.upper, arcs.lower}) c.arc(a.x1, a.y1, a.x2, a.y2, a.xs, a.ys, a.xe, a.ye);
}

void setAreaColour(plat::Canvas& c, const AreaStyle& style, int resultClass) {
    // Other classes leave pen and brush as they were, and the check keeps the index inside the
    // five colours.
    if (resultClass < 1 || resultClass > 4) return;
    const plat::Color colour = style.classColours[resultClass];
    if (style.penFollowsClass) {
        c.setBrushColor(colour);
        c.setPenColor(colour);
    } else {
        c.setPenColor(plat::kBlack);
        c.setBrushColor(colour);
        // An earlier pass with finalBrushClear leaves the brush clear, and the cells would then be
        // drawn without filling.
        if (style.setBrushSolid) c.setBrushStyle(plat::BrushStyle::Solid);
    }
}

void drawAreaCells(plat::Canvas& c, const AreaCellTable& table, const ResultSet& results,
                   const AreaStyle& style, int cx, int cy, const CellRadii& radii,
                   const FieldOutline& outline) {
    // Both buffers are reused for each cell; only the first n points returned by buildCellPolygon
    // belong to the current one.
    PixelPoint buf[kCellBufferSize];
    QPoint pts[kCellBufferSize];
    for (int q = 0; q < 4; ++q) {
        for (int p = 0; p < style.slotLimit; ++p) {
            const int i = pointIndex(q, p);
            c.setPenWidth(style.penWidth);
            const PointResult& r = results[i];
            // Points that were not examined stay blank, whatever class they carry.
            if (r.examined == 0) continue;
            if (style.skipClassZero && r.resultClass == 0) continue;
            setAreaColour(c, style, r.resultClass);
            const AreaCell& cell = table.cells[i];
            // Some points may have no cell in the table, and nothing is drawn for them.
            if (cell.empty()) continue;
            const int n = buildCellPolygon(cell, q, cx, cy, radii, outline, buf);
            for (int k = 0; k < n; ++k) pts[k] = QPoint(buf[k].x, buf[k].y);
            c.polygon(pts, n);
        }
    }
    // The last cell's colours must not carry over into what is drawn next. With a clear final
    // brush the pen stays as the last cell set it.
    c.setBrushColor(style.finalBrush);
    if (style.finalBrushClear) c.setBrushStyle(plat::BrushStyle::Clear);
    else c.setPenColor(style.finalPen);
}

}  // namespace lv
