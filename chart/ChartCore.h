#pragma once
// The chart core shared by the screen chart, the stored-examination charts, the printed report
// and the printed area map: rings, meridians and labels, the normal-field outline, the blind-spot
// mark and the area cells, each drawn from the chart's frame and a small style record. The style
// record holds what differs between the charts; the formulas are the same for all.
#include "common/AreaCells.h"
#include "common/ChartGeometry.h"
#include "common/ExamState.h"
#include "platform/Canvas.h"
#include <array>
#include <vector>

namespace lv {

struct RingPen {
    int8_t ring = 0;
    int8_t width = 1;
    plat::Color color = plat::kBlack;
};

struct RingStyle {
    // Screen and print: labels above the centre left of the vertical meridian and below it to the
    // right. Stored-examination window: the same places measured by one digit, and 30, 40 and 60
    // repeated on the horizontal meridian.
    enum class Labels : uint8_t { AcrossVerticalMeridian, WithMeridianRepeats };
    Labels labels = Labels::AcrossVerticalMeridian;
    int outerWidth = 1;
    plat::Color outerColor = plat::kBlack;
    std::vector<RingPen> rings;  // in drawing order
    int fontSize = 8;
};

struct MeridianStyle {
    // Screen and print: label places measured from the texts; stored-examination window: fixed
    // pixel offsets from the line ends, with "90°" and "270°".
    enum class Labels : uint8_t { Measured, FixedOffsets };
    Labels labels = Labels::Measured;
    int penWidth = 1;
    plat::Color penColor = plat::kBlack;
    int fontSize = 8;
    bool label180 = false;  // the printed chart writes "180°", the screen chart does not
};

// Positions of four angle labels that the printed page places its legend by.
struct MeridianAnchors {
    int legendLeft = 0;   // x of "180°"
    int eyeLabelTop = 0;  // y of "105°"
    int startLevelX = 0;  // x of "0°"
    int legendTop = 0;    // cy + q(75)
};

// How a display walks and colours the area cells.
struct AreaStyle {
    int slotLimit = 53;          // slots 0 .. slotLimit-1 of each quadrant are visited
    int penWidth = 1;            // set before every visited slot
    bool skipClassZero = false;  // the print draws nothing for class 0; the screen does
    bool penFollowsClass = true; // screen: pen and brush take the class colour; print: pen black
    bool setBrushSolid = false;  // print sets the brush style with the colour
    std::array<plat::Color, 5> classColours{};  // index 1..4
    plat::Color finalBrush = plat::kWhite;
    plat::Color finalPen = plat::kBlack;
    bool finalBrushClear = false;
};

RingStyle screenRingStyle();
MeridianStyle screenMeridianStyle();
AreaStyle screenAreaStyle();
// The printed report's charts; the bold ring depends on the device type.
RingStyle printRingStyle(uint8_t deviceType);
MeridianStyle printMeridianStyle();
AreaStyle printAreaStyle(bool grey);
// The stored-examination window's charts.
RingStyle archiveRingStyle();
MeridianStyle archiveMeridianStyle();

// Outer circle, rings and eccentricity labels. Leaves pen width 1.
void drawChartRings(plat::Canvas& c, const ChartGeometry& g, const RingStyle& style);

// Six diameters, twelve short meridians and their angle labels.
MeridianAnchors drawChartMeridians(plat::Canvas& c, const ChartGeometry& g, const MeridianStyle& style);

// The outline as a chain of cubic Bezier segments over P[0] .. P[720], black, the given width.
void drawFieldOutline(plat::Canvas& c, const FieldOutline& outline, int penWidth);

// The blind-spot mark, black, the given width.
void drawBlindSpotMark(plat::Canvas& c, const BlindSpotArcs& arcs, int penWidth);

// Sets pen and brush for one cell by the style; other classes leave both as they are.
void setAreaColour(plat::Canvas& c, const AreaStyle& style, int resultClass);

// One pass over the cells of an eye's results, in index order.
void drawAreaCells(plat::Canvas& c, const AreaCellTable& table, const ResultSet& results,
                   const AreaStyle& style, int cx, int cy, const CellRadii& radii,
                   const FieldOutline& outline);

}  // namespace lv
