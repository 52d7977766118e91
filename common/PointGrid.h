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

// ---- Which positions each device type has ----
// A slot can be there for one purpose and not for another: the perimeter has LEDs at fewer
// positions than the grid, an eye sees only its own side of the far field, and the stored text and
// the printed report keep the positions they have always kept. The table behind this lists them
// side by side, slot group by slot group (PointGrid.cpp).
enum class SlotUse : uint8_t {
    Led,      // the perimeter has an LED there, for either eye: the device test lights it
    Field,    // in the eye's field on this device: the generator offers it, the screen chart has its cell
    Loaded,   // a method loaded for this device keeps the point (the same for both eyes)
    Stored,   // the result text keeps its examined byte
    Printed,  // the report keeps its examined byte
};

// Whether the device type has the point index for the eye and use; any type other than
// kDeviceFull is the short one.
bool deviceHasPosition(uint8_t deviceType, SlotUse use, uint8_t eye, int index);

}  // namespace lv
