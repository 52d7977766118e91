#pragma once
// The printed area map: one eye's field on its printed chart as filled cells, one fixed polygon
// for each examined grid point that the layout shows, filled by the point's result class (colours
// or grey tones) and outlined in black. The report page draws the rings, meridians, outline and
// legend first and then calls the map of each finished eye on the same canvas, so the cells cover
// what lies beneath them.
#include "common/ChartGeometry.h"
#include "common/ExamState.h"
#include "platform/Canvas.h"
#include <cstdint>

namespace lv {

// Draws the cells of one eye (kEyeOD, kEyeOS) on the printed chart frame of that eye (only its
// centre and radius are read), with the layout of the device type (kDeviceFull or any non-zero
// value: the full layout; kDeviceShort: the small layout). grey non-zero gives grey tones. Leaves
// the pen black, width 2, and the brush white and clear. Returns false when drawing failed; the
// cells drawn until then stay and the brush is left as it was at that moment.
bool DrawAreaMap(plat::Canvas& c, const ChartGeometry& frame, const ResultSet& results, uint8_t eye,
                 uint8_t deviceType, uint8_t grey);

// The four variants the report calls: the right eye's results on PrintChartOD, the left eye's on
// PrintChartOS.
bool PrintAreaOD(plat::Canvas& c, const ChartGeometry& PrintChartOD, const ResultSet& ResultsOD, uint8_t grey);
bool PrintAreaOS(plat::Canvas& c, const ChartGeometry& PrintChartOS, const ResultSet& ResultsOS, uint8_t grey);
bool PrintAreaShortOD(plat::Canvas& c, const ChartGeometry& PrintChartOD, const ResultSet& ResultsOD, uint8_t grey);
bool PrintAreaShortOS(plat::Canvas& c, const ChartGeometry& PrintChartOS, const ResultSet& ResultsOS, uint8_t grey);

}  // namespace lv
