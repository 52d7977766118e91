#pragma once
// The perimeter's view of the test grid: the position byte of a stimulus, the LED row's level
// step, and where each grid index lies in the visual field.
#include <array>
#include <cstdint>

namespace lv::sim {

constexpr int kQuadrants = 4;
constexpr int kSlots = 78;            // slots of a quadrant
constexpr int kLitSlots = 53;         // slots 0..52 have an LED
constexpr int kGridPoints = kQuadrants * kSlots;

// Position byte for grid index (quadrant * 78 + slot); -1 when the slot has no LED.
int positionByte(int index);
// Grid index lit by a position byte; -1 when no LED answers to it.
int indexForPositionByte(uint8_t b);

// The workstation lowers the level byte by this step for the slot's LED row (0 for slots 53..77).
int levelStep(int slot);

// A place in the visual field as the chart shows it, in degrees from the fixation point:
// x to the right, y upwards. Right-eye blind spot lies at positive x.
struct FieldPos {
    double x = 0;
    double y = 0;
    double eccentricity() const;
};
FieldPos fieldPosition(int index);
// Eccentricity in degrees of ring k of the chart (0 the outermost, 80 degrees).
double ringDegrees(int k);

}  // namespace lv::sim
