/*
 * Lays out and paints the generator's field grid. GeneratorGrid::build turns one ChartGeometry
 * into point positions, hit boxes and availability flags for both device types, while the Draw
 * functions paint on a canvas from the same geometry or from a finished box. They share no state
 * except what stays set on the canvas: rings are filled with the brush left there, solid white
 * after ClearGeneratorImage. The order is therefore clear, rings, then meridians and points,
 * because a filled ring covers whatever was drawn under it.
 */
#include "methods/GeneratorGrid.h"

#include <algorithm>
#include <cmath>

namespace lv {

ChartGeometry GeneratorGrid::frameFor(int width, int height) {
    return centredChartGeometry(width, height, 24, 0);
}

namespace {

// Radius of ring k in whole pixels; an odd diameter rounds down, so 101 gives 50.
int h(const ChartGeometry& g, int k) { return g.rings[size_t(k)].diameter / 2; }

SlotOffset at(const ChartGeometry& g, double a, int k) {
    return {truncToInt(std::cos(degToRad(a)) * h(g, k)), truncToInt(std::sin(degToRad(a)) * h(g, k))};
}

}  // namespace

// The generator numbers types and eyes its own way, so both are translated to the device constants
// here. Any type other than kGenFull counts as short, and any eye other than kGenOD as OS.
bool generatorPointAvailable(int type, int eye, int index) {
    return deviceHasPosition(type == kGenFull ? kDeviceFull : kDeviceShort, SlotUse::Field,
                             eye == kGenOD ? kEyeOD : kEyeOS, index);
}

// Everything stored is in absolute pixels of this frame, so a new image size needs a new build.
// The boxes are derived from the positions, which is why the last loop must run after both types
// are placed.
void GeneratorGrid::build(const ChartGeometry& g) {
    frame = g;
    // The full type places positions 0..52 as every chart does, four lower points lifted by 9.
    placePointGrid(g, 9, positions[kGenFull]);
    // The short type puts 43 and 44 beside the horizontal meridian and adds 77.
    SlotOffsets off = computeSlotOffsets(g);
    // One height for both 43 and 44: the vertical part of 45 degrees on ring 21, so a radius of 20
    // there gives 14.
    const int32_t e = truncToInt(std::sin(degToRad(45)) * h(g, 21));
    off[43] = {h(g, 15) - 1, e};
    off[44] = {h(g, 13) - 1, e};
    off[77] = at(g, 37.5, 5);
    const int32_t cx = g.centreX, cy = g.centreY;
    for (int p = 0; p < kSlotsPerQuadrant; ++p) {
        const int32_t dx = off[size_t(p)].dx, dy = off[size_t(p)].dy;
        auto& s = positions[kGenShort];
        // The same offset is mirrored into upper left, upper right, lower right and lower left; y
        // grows downwards. Left and upper places move 3 pixels further out: centre (200, 200) with
        // offset (50, 30) gives (147, 167), (250, 167), (250, 230) and (147, 230).
        s[size_t(pointIndex(0, p))] = {cx - dx - 3, cy - dy - 3};
        s[size_t(pointIndex(1, p))] = {cx + dx, cy - dy - 3};
        s[size_t(pointIndex(2, p))] = {cx + dx, cy + dy};
        s[size_t(pointIndex(3, p))] = {cx - dx - 3, cy + dy};
    }
    for (int type = 0; type < 2; ++type) {
        for (int i = 0; i < kPoints; ++i) {
            const PixelPoint pt = positions[size_t(type)][size_t(i)];
            // The box is centred on the point. PointBox::contains counts both borders, so a point
            // at x = 100 is hit from 95 to 105.
            boxes[size_t(type)][size_t(i)] = {pt.x - 5, pt.y - 5, 10, 10};
            for (int eye : {kGenOD, kGenOS})
                available[size_t(type)][size_t(eye)][size_t(i)] = generatorPointAvailable(type, eye, i) ? 1 : 0;
        }
    }
}

// Zero before build has run. Type and eye index the arrays directly and must be 0 or 1.
int GeneratorGrid::availableCount(int type, int eye) const {
    const auto& a = available[size_t(type)][size_t(eye)];
    return int(std::count(a.begin(), a.end(), uint8_t(1)));
}

void ClearGeneratorImage(plat::Canvas& c) {
    // The pen colour is put back at the end, but the solid white brush stays set for the rings
    // drawn next.
    const plat::Color pen = c.penColor();
    c.setBrushStyle(plat::BrushStyle::Solid);
    c.setBrushColor(plat::kWhite);
    c.setPenColor(plat::kWhite);
    c.rectangle(0, 0, c.width() + 1, c.height() + 1);
    c.setPenColor(pen);
}

void DrawGeneratorRings(plat::Canvas& c, const ChartGeometry& g) {
    c.setPenColor(plat::kMaroon);
    c.setPenWidth(1);
    c.setFontSize(8);
    const int D0 = g.referenceDiameter;
    // Largest first, each filled white, so the smaller ones stay visible.
    c.ellipse(g.outerLeft - 2, g.outerTop - 2, g.outerLeft + D0, g.outerTop + D0);
    for (int k = 0; k < kRings; ++k) {
        // The indices still count through g.rings, so the label tables below use positions in that
        // array.
        if (k == 1 || k == 3) continue;  // computed for the short type's points, not drawn
        const RingBox& r = g.rings[size_t(k)];
        c.ellipse(r.left - 2, r.top - 2, r.left + r.diameter, r.top + r.diameter);
    }
    // Measured after the font size is set, because the label offsets are multiples of one digit's
    // size.
    const int th = c.textHeight(QStringLiteral("0")), tw = c.textWidth(QStringLiteral("0"));
    const int cx = g.centreX, cy = g.centreY;
    struct L {
        int ring;
        const char* text;
    };
    static constexpr L vertical[] = {{0, "80°"}, {4, "60°"}, {6, "50°"}, {8, "40°"},
                                     {9, "30°"}, {10, "25°"}, {12, "20°"}, {14, "15°"}};
    // Labels above the centre are raised by a full text height, those below by a quarter only.
    // With cy = 200, radius 100 and th = 12 they go to y = 88 and y = 297.
    for (const L& l : vertical) c.textOut(cx - tw - 2, cy - h(g, l.ring) - th, QString::fromUtf8(l.text));
    for (const L& l : vertical) c.textOut(cx - tw - 2, cy + h(g, l.ring) - th / 4, QString::fromUtf8(l.text));
    static constexpr L horizontal[] = {{9, "30°"}, {8, "40°"}, {4, "60°"}};
    for (const L& l : horizontal) c.textOut(cx - h(g, l.ring) - tw - 2, cy - 2 * th, QString::fromUtf8(l.text));
    for (const L& l : horizontal) c.textOut(cx + h(g, l.ring) - tw - 2, cy - 2 * th, QString::fromUtf8(l.text));
}

void DrawGeneratorMeridians(plat::Canvas& c, const ChartGeometry& g) {
    c.setPenColor(plat::kMaroon);
    c.setPenWidth(1);
    c.setFontSize(8);
    // Meridian length comes from the canvas, not from g, so g must belong to this canvas size. A
    // 600 by 500 canvas gives 224, which leaves 26 pixels at each end of the shorter side for the
    // angle labels.
    const int half = (std::min(c.width(), c.height()) - 52) / 2;
    const int cx = g.centreX, cy = g.centreY, h10 = h(g, 10);
    auto C = [&](double a) { return truncToInt(std::cos(degToRad(a)) * half); };
    auto S = [&](double a) { return truncToInt(std::sin(degToRad(a)) * half); };
    auto t = [&](int x, int y, const char* s) { c.textOut(x, y, QString::fromUtf8(s)); };

    // Each block draws one line through the centre and labels both ends. co and s are reused, so a
    // block has to set them before its own line; cy - s is the upper side.
    int co = C(0), s = S(0);
    c.line(cx + co - 4, cy - s - 2, cx - co - 4, cy + s - 2);
    t(cx + co + 10, cy + s - 8, "0°");
    t(cx - co - 28, cy + s - 8, "180°");
    co = C(30), s = S(30);
    c.line(cx + co - 2, cy - s - 2, cx - co - 4, cy + s);
    t(cx + co + 10, cy - s - 12, "30°");
    t(cx - co - 36, cy + s - 2, "210°");
    co = C(60), s = S(60);
    c.line(cx + co, cy - s - 2, cx - co - 4, cy + s);
    t(cx + co + 6, cy - s - 20, "60°");
    t(cx - co - 28, cy + s + 6, "240°");
    co = C(90), s = S(90);
    c.line(cx + co - 2, cy - s - 4, cx + co - 2, cy + s - 2);
    t(cx + co - 8, cy - s - 24, "90°");
    t(cx + co - 12, cy + s + 8, "270°");
    // The lengths of 30 degrees again, with x mirrored, give the 150 to 330 degree line; 60
    // degrees serves 120 to 300 the same way.
    co = C(30), s = S(30);
    c.line(cx - co - 4, cy - s - 4, cx + co - 2, cy + s);
    t(cx - co - 34, cy - s - 16, "150°");
    t(cx + co + 6, cy + s + 4, "330°");
    co = C(60), s = S(60);
    c.line(cx - co - 4, cy - s - 4, cx + co - 2, cy + s - 2);
    t(cx - co - 28, cy - s - 24, "120°");
    t(cx + co - 2, cy + s + 8, "300°");

    // 15, 45 and 75 degrees: four short segments from the edge in to the "25°" ring.
    struct Short {
        double a;
        // Pixel shifts of the four labels, numbered like t1 to t4: lower right, upper right, lower
        // left, upper left.
        int l1x, l1y, l2x, l2y, l3x, l3y, l4x, l4y;
        const char *t1, *t2, *t3, *t4;
    };
    static constexpr Short shorts[] = {
        {15, 2, -2, 2, -8, -28, -2, -28, -8, "345°", "15°", "195°", "165°"},
        {45, -2, -2, 2, -18, -24, 2, -24, -18, "315°", "45°", "225°", "135°"},
        {75, -6, 2, -6, -18, -12, 2, -16, -22, "285°", "75°", "255°", "105°"},
    };
    for (const Short& m : shorts) {
        co = C(m.a), s = S(m.a);
        // Inner end of the segment: the same angle at the radius of ring 10. At 45 degrees and h10
        // = 90 both parts are 63.
        const int c2 = truncToInt(std::cos(degToRad(m.a)) * h10), s2 = truncToInt(std::sin(degToRad(m.a)) * h10);
        c.line(cx + co - 2, cy - s - 2, cx + c2 - 2, cy - s2 - 2);
        t(cx + co + m.l1x, cy + s + m.l1y, m.t1);
        t(cx + co + m.l2x, cy - s + m.l2y, m.t2);
        c.line(cx + co - 2, cy + s - 2, cx + c2 - 2, cy + s2 - 2);
        c.line(cx - co - 2, cy + s - 2, cx - c2 - 2, cy + s2 - 2);
        c.line(cx - co - 4, cy - s - 4, cx - c2 - 2, cy - s2 - 2);
        t(cx - co + m.l3x, cy + s + m.l3y, m.t3);
        t(cx - co + m.l4x, cy - s + m.l4y, m.t4);
    }
}

void DrawGeneratorCaption(plat::Canvas& c, int eye) {
    c.setFontColor(plat::kBlack);
    c.setFontSize(20);
    c.textOut(20, 20, eye == kGenOD ? QStringLiteral("OD ") : QStringLiteral("OS "));
}

void DrawGeneratorPoint(plat::Canvas& c, const PointBox& b) {
    c.setPenColor(plat::kBlack);
    // Ends one pixel inside the far borders of the box: a 10 by 10 box at (95, 75) is drawn from
    // there to (104, 84). Fill and pen width are whatever the canvas holds.
    c.ellipse(b.left, b.top, b.left + b.width - 1, b.top + b.height - 1);
}

}  // namespace lv
