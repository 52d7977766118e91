#pragma once
// The pixel frame of one drawn chart, the normal-field outline and the blind-spot mark geometry.
// Every chart of the system (screen, stored examination, printed report, printed area map) builds
// these from its own centre and radius; what differs between the charts is passed in explicitly.
#include "common/ExamState.h"
#include "common/RadiusTable.h"
#include <array>
#include <cstdint>

namespace lv {

struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PixelPoint&) const = default;
};

struct RingBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t diameter = 0;
    bool operator==(const RingBox&) const = default;
};

struct ChartGeometry {
    int32_t outerLeft = 0;
    int32_t outerTop = 0;
    int32_t referenceDiameter = 0;  // D = 2 x radius - 4
    std::array<RingBox, kRings> rings{};
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t radius = 0;
};

// Fills the outer box, D and the 22 ring boxes from centreX, centreY and radius.
// outerInset: the screen chart's outer box corner is centre - radius + 1, the others' centre - radius.
void fillChartRings(ChartGeometry& g, int outerInset);

// A chart centred in a width x height image, radius = smaller side div 2 - margin
// (screen: margin 32, inset 1; stored-examination window: margin 24, inset 0).
ChartGeometry centredChartGeometry(int width, int height, int margin, int outerInset);

// The main window's chart frame for an Image1 of this size.
ChartGeometry computeScreenChartGeometry(int width, int height);

// ---- Normal-field outline ----

constexpr int kOutlinePoints = 722;      // P[0] .. P[721]; P[721] is computed but never used
constexpr int kOutlineDrawnPoints = 721; // P[0] .. P[720], 240 cubic segments

// Degrees-to-radians step of the outline: the screen chart forms a x pi x (1/180) in extended
// precision, the printed charts a x pi / 180 in double. Kept apart so neither chart moves.
enum class OutlineRadians : uint8_t { ExtendedReciprocal, DoubleDivide };

using FieldOutline = std::array<PixelPoint, kOutlinePoints>;

// Growth factor of the 7.5-degree sector s = 0..47 of the outline angle.
double outlineFactor(int sector);

// The outline of one eye around (cx, cy) for the reference diameter D (= 2R - 4).
void BuildFieldOutline(int cx, int cy, int referenceDiameter, uint8_t eye, FieldOutline& out,
                       OutlineRadians radians = OutlineRadians::ExtendedReciprocal);

// ---- Blind-spot mark ----

struct ArcSpec {
    int32_t x1, y1, x2, y2;  // bounding box
    int32_t xs, ys, xe, ye;  // start and end rays, counter-clockwise
};

struct BlindSpotArcs {
    ArcSpec upper;
    ArcSpec lower;
};

// Two arcs on the horizontal meridian at ring 14, on the temporal side of the eye.
BlindSpotArcs BlindSpotMark(int cx, int cy, int d12, int d14, uint8_t eye);

}  // namespace lv
