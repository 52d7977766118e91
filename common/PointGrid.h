#pragma once
// The fixed polar grid of 312 test positions: the base offsets of the 78 slots of a quadrant and
// their placement on a chart. Every chart places the same slots; only the final lift of four
// lower-quadrant positions differs between them and is passed in.
#include "common/ChartGeometry.h"
#include <array>

namespace lv {

// One coordinate of a slot's base offset, on the chart's own rings (r(k) = diameter div 2).
struct SlotTerm {
    enum Kind : uint8_t {
        Cos,        // trunc(cos(angle) x r(ring))
        Sin,        // trunc(sin(angle) x r(ring))
        RingMinus,  // r(ring) - minus
        AxisE,      // e = trunc(sin 45 x r(21)), the offset of slots along the horizontal meridian
        Zero,
    };
    Kind kind = Zero;
    double angle = 0;  // degrees from the horizontal meridian
    int8_t ring = 0;
    int8_t minus = 0;
};

struct SlotRule {
    SlotTerm dx;  // away from the centre along the horizontal meridian
    SlotTerm dy;  // away from the centre along the vertical meridian
};

extern const std::array<SlotRule, kSlotsPerQuadrant> PointGridSlots;

struct SlotOffset {
    int32_t dx = 0;
    int32_t dy = 0;
};

using SlotOffsets = std::array<SlotOffset, kSlotsPerQuadrant>;
using PointPositions = std::array<PixelPoint, kPoints>;

SlotOffsets computeSlotOffsets(const ChartGeometry& g);

// Places the grid around the chart centre and lifts indexes 199, 200, 277 and 278 by lowerLift
// pixels (screen 12; stored-examination window 12 for OD and 9 for OS; printed charts 9).
void placePointGrid(const ChartGeometry& g, int lowerLift, PointPositions& out);

// The main window's positions, ScreenPointPositions.
void computeScreenPointPositions(const ChartGeometry& g, PointPositions& out);

}  // namespace lv
