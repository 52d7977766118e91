/*
 * Draws one eye's results as filled cells on its printed chart. DrawAreaMap gathers the radii,
 * field outline, cell table and style for the eye and device type and passes them to
 * drawAreaCells; the four PrintArea functions only fix the eye and the layout.
 */
#include "report/AreaMap.h"

#include "chart/ChartCore.h"
#include "common/AreaCells.h"
#include "common/AreaCellsSmall.h"

namespace lv {

bool DrawAreaMap(plat::Canvas& c, const ChartGeometry& frame, const ResultSet& results, uint8_t eye,
                 uint8_t deviceType, uint8_t grey) {
    // Everything that touches the canvas is inside the try, so an exception becomes a false result
    // and does not reach the report.
    try {
        c.setPenWidth(2);
        c.setPenColor(plat::kBlack);
        const int cx = frame.centreX;
        const int cy = frame.centreY;
        // Scale Rp - 2; the map keeps its own copy of the outline, in the printed charts' radians.
        const CellRadii radii = cellRadiiFromScale(frame.radius);
        FieldOutline outline;
        // The size passed is twice the radius less 2: a radius of 300 gives 596, which is 2 * 298.
        // The cell radii above take the full 300.
        BuildFieldOutline(cx, cy, 2 * frame.radius - 4, eye, outline, OutlineRadians::DoubleDivide);
        drawAreaCells(c, areaMapCellTable(deviceType, eye), results, printAreaStyle(grey != 0), cx, cy,
                      radii, outline);
        return true;
    } catch (...) {
        return false;
    }
}

bool PrintAreaOD(plat::Canvas& c, const ChartGeometry& PrintChartOD, const ResultSet& ResultsOD, uint8_t grey) {
    return DrawAreaMap(c, PrintChartOD, ResultsOD, kEyeOD, kDeviceFull, grey);
}

bool PrintAreaOS(plat::Canvas& c, const ChartGeometry& PrintChartOS, const ResultSet& ResultsOS, uint8_t grey) {
    return DrawAreaMap(c, PrintChartOS, ResultsOS, kEyeOS, kDeviceFull, grey);
}

bool PrintAreaShortOD(plat::Canvas& c, const ChartGeometry& PrintChartOD, const ResultSet& ResultsOD, uint8_t grey) {
    return DrawAreaMap(c, PrintChartOD, ResultsOD, kEyeOD, kDeviceShort, grey);
}

bool PrintAreaShortOS(plat::Canvas& c, const ChartGeometry& PrintChartOS, const ResultSet& ResultsOS, uint8_t grey) {
    return DrawAreaMap(c, PrintChartOS, ResultsOS, kEyeOS, kDeviceShort, grey);
}

}  // namespace lv
