#pragma once
// The cells of the printed area map of the short device type (the small layout). They keep the
// full layout's inner cells and change only the cells at the outline: on the eye's wide side a band
// of finer cells out to the outline, on the narrow lower side two outer cells where the full layout
// has four. Held as the full layout's printed table plus the rows that differ.
#include "common/AreaCells.h"

namespace lv {

// The small layout's table of one eye, built once on first use.
const AreaCellTable& smallLayoutCellTable(uint8_t eye);

// The printed area map's table for a device type (kDeviceFull or kDeviceShort) and eye.
const AreaCellTable& areaMapCellTable(uint8_t deviceType, uint8_t eye);

}  // namespace lv
