/*
 * Turns a chart's centre and radius into integer pixel data: ring boxes, the field outline and two
 * blind-spot arcs. Centring a chart ends by filling its rings, which also sets the reference
 * diameter that scales the outline. Nothing is kept between calls, so the caller carries one
 * frame's values from step to step.
 */
#include "common/ChartGeometry.h"

#include <cmath>

namespace lv {

void fillChartRings(ChartGeometry& g, int outerInset) {
    const int32_t R = g.radius;
    g.outerLeft = g.centreX - R + outerInset;
    g.outerTop = g.centreY - R + outerInset;
    g.referenceDiameter = 2 * R - 4;
    const double D = g.referenceDiameter;
    for (int k = 0; k < kRings; ++k) {
        const double t = RadiusTable[k];
        // Corner and diameter are truncated separately, so a box need not be exactly symmetric
        // about the centre.
        g.rings[k].left = truncToInt(g.centreX - D * 0.5 * t);
        g.rings[k].top = truncToInt(g.centreY - D * 0.5 * t);
        g.rings[k].diameter = truncToInt(D * t);
    }
}

ChartGeometry centredChartGeometry(int width, int height, int margin, int outerInset) {
    ChartGeometry g;
    if (height < width) {
        // Two separate halvings can lose a pixel against width / 2: 640 x 481 gives 79 + 240 =
        // 319, not 320.
        g.centreX = (width - height) / 2 + height / 2;
        g.centreY = height / 2;
        g.radius = height / 2 - margin;
    } else {
        g.centreX = width / 2;
        g.centreY = (height - width) / 2 + width / 2;
        g.radius = width / 2 - margin;
    }
    fillChartRings(g, outerInset);
    return g;
}

ChartGeometry computeScreenChartGeometry(int width, int height) {
    return centredChartGeometry(width, height, 32, 1);
}

namespace {

constexpr double kOutlineFactors[48] = {
    1.0002, 1.0002, 1.0002, 1.0002, 1.0002, 1.0002, 1.0004, 1.0006,  // from 0
    1.0007, 1.0009, 1.001,  1.0011, 1.0012, 1.0012, 1.0015, 1.002,   // from 60
    1.0022, 1.0021, 1.0019, 1.0018, 1.0015, 1.001,  1.0005, 1.0001,  // from 120
    0.9999, 0.9999, 0.9999, 0.9999, 0.9998, 0.9996, 0.9994, 0.9991,  // from 180
    0.9988, 0.9985, 0.9984, 0.9983, 0.9982, 0.9981, 0.998,  0.998,   // from 240
    0.9982, 0.9984, 0.9987, 0.9991, 0.9995, 0.9998, 1.0,    1.0,     // from 300
};

double outlineRadians(float a, OutlineRadians mode) {
    if (mode == OutlineRadians::DoubleDivide) return static_cast<double>(a) * kChartPi / 180.0;
    const long double t = static_cast<long double>(a) * static_cast<long double>(kChartPi) *
                          (1.0L / 180.0L);
    return static_cast<double>(t);
}

}  // namespace

double outlineFactor(int sector) { return kOutlineFactors[sector]; }

void BuildFieldOutline(int cx, int cy, int referenceDiameter, uint8_t eye, FieldOutline& out,
                       OutlineRadians radians) {
    // The right eye's outline is the left eye's mirrored about the vertical axis.
    const int sx = eye == kEyeOD ? -1 : 1;
    const float v = static_cast<float>(referenceDiameter * 0.5);
    float r = static_cast<float>((static_cast<double>(v) * RadiusTable[6] +
                                  static_cast<double>(v) * RadiusTable[8]) * 0.5);
    out[0] = {cx + sx * truncToInt(r), cy};
    int k = 1;
    for (int s = 0; s < 48; ++s) {
        // Angle 0 is already in out[0], so sector 0 starts at 0.5 and has 14 steps; the middle
        // sectors have 15 and the last 17, up to 360.5. That fills the array exactly, with point k
        // at k / 2 degrees.
        float a = s == 0 ? 0.5f : static_cast<float>(7.5 * s);
        const float end = s == 47 ? 361.0f : static_cast<float>(7.5 * (s + 1));
        for (; a < end; a += 0.5f) {
            // The factor compounds at every half degree and r is rounded to float each time, so a
            // point depends on all earlier ones.
            r = static_cast<float>(static_cast<double>(r) * kOutlineFactors[s]);
            const double t = outlineRadians(a, radians);
            const float ys = static_cast<float>(std::sin(t) * static_cast<double>(r));
            const float xs = static_cast<float>(std::cos(t) * static_cast<double>(r));
            out[k] = {cx + sx * truncToInt(xs), cy - truncToInt(ys)};
            ++k;
        }
    }
}

BlindSpotArcs BlindSpotMark(int cx, int cy, int d12, int d14, uint8_t eye) {
    // With d12 = 200 and d14 = 160, h is 4 * (90 - 80) / 3 = 13 and bx lies 80 pixels from cx.
    const int h = (4 * ((d12 + d14) / 4 - d14 / 2)) / 3;
    const int bx = eye == kEyeOD ? cx + d14 / 2 : cx - d14 / 2;
    BlindSpotArcs arcs;
    arcs.upper = {bx - h, cy - h, bx + h, cy + h, bx + h, cy, bx - h, cy};
    arcs.lower = {bx - h, cy - h, bx + h, cy + (3 * h) / 2, bx - h, cy, bx + h, cy};
    return arcs;
}

}  // namespace lv
