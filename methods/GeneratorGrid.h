#pragma once
// The method generator's own drawing of the field grid: its frame, the image place of every
// position for both device types, which positions each type and eye has, the hit boxes, and the
// drawing of rings, meridians, the eye caption and the points on a canvas.
#include <array>

#include "common/ChartGeometry.h"
#include "common/PointGrid.h"
#include "platform/Canvas.h"

namespace lv {

// Device type index of the generator: 0 full, 1 short. Eye index: 0 OD, 1 OS.
constexpr int kGenFull = 0, kGenShort = 1;
constexpr int kGenOD = 0, kGenOS = 1;

// Whether the type's grid has position index (0..311) for the eye: the positions the perimeter
// lights for that eye and the save keeps. The generator offers only these.
bool generatorPointAvailable(int type, int eye, int index);

struct PointBox {
    int left = 0, top = 0, width = 10, height = 10;
    bool contains(int x, int y) const { return left <= x && x <= left + width && top <= y && y <= top + height; }
};

struct GeneratorGrid {
    ChartGeometry frame;
    std::array<PointPositions, 2> positions{};                     // [type]
    std::array<std::array<std::array<uint8_t, kPoints>, 2>, 2> available{};  // [type][eye]
    std::array<std::array<PointBox, kPoints>, 2> boxes{};          // [type]

    // Frame from the image size (radius = smaller side div 2 - 24).
    static ChartGeometry frameFor(int width, int height);
    // Positions, availability and boxes of both types for the frame.
    void build(const ChartGeometry& g);
    int availableCount(int type, int eye) const;
};

// White over the whole image.
void ClearGeneratorImage(plat::Canvas& c);
// Outer circle, the drawn rings and their labels.
void DrawGeneratorRings(plat::Canvas& c, const ChartGeometry& g);
// Meridian lines and angle labels.
void DrawGeneratorMeridians(plat::Canvas& c, const ChartGeometry& g);
// "OD " or "OS " at the top left.
void DrawGeneratorCaption(plat::Canvas& c, int eye);
// One point's circle with the brush already set.
void DrawGeneratorPoint(plat::Canvas& c, const PointBox& b);

}  // namespace lv
