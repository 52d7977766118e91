#pragma once
// The area cells of the field charts: for each eye, for each of the 312 grid positions, no cell or
// the vertex list of the polygon that shows that point's result. One set of cells serves the
// screen chart and the printed area map of the full layout; what differs between the two displays
// is listed explicitly (see AreaDisplay). Vertices are tokens: a radius term at a local angle
// (0..90 degrees from the horizontal meridian inside the quadrant), the centre, or a run of
// outline points by index.
#include "common/ChartGeometry.h"
#include <QString>
#include <array>
#include <vector>

namespace lv {

// Radius terms of the cells: the 22 rings and the nine boundaries between two rings.
enum CellRadius : uint8_t {
    kCellR0 = 0,  // kCellR0 + k is ring k
    kCellB20_21 = 22,
    kCellB19_20,
    kCellB18_19,
    kCellB14_16,
    kCellB13_14,
    kCellB12_13,
    kCellB11_12,
    kCellB9_10,
    kCellB8_9,
    kCellRadiusCount,
};

struct CellToken {
    enum Kind : uint8_t { Vertex, Centre, Run };
    Kind kind = Vertex;
    uint8_t radius = 0;  // CellRadius, for Vertex
    double angle = 0;    // local angle in degrees, for Vertex
    int16_t k1 = 0;      // outline run from k1 to k2 (either direction), for Run
    int16_t k2 = 0;
    bool operator==(const CellToken&) const = default;
};

using AreaCell = std::vector<CellToken>;  // empty: no cell

int cellVertexCount(const AreaCell& cell);

struct AreaCellTable {
    std::array<AreaCell, kPoints> cells;
    int cellCount() const;
    int largestCell() const;
};

constexpr int kCellBufferSize = 100;

// The displays that draw area cells. The printed area map of the full layout has no cell at the
// left eye's index 182 (lower right, slot 26); the screen chart has one there, the right eye's cell
// of that index, lying beyond the left eye's outline.
enum class AreaDisplay : uint8_t { Screen, PrintFull };

// The table of one display and eye, built once on first use.
const AreaCellTable& areaCellTable(AreaDisplay display, uint8_t eye);

// Sets cells from rows "position|quadrants|vertex count|vertices", quadrants named UL UR LR LL.
// Vertices: C the centre; R(k) or Rk ring k and M(a,b) or Ba/b the boundary between rings a and b,
// each followed by @ and the local angle; O(a1..a2) a run of the eye's outline points by local
// angle, or Ok1..k2 by point number (either direction). An empty vertex list removes the cell.
// Throws std::logic_error on a malformed row or a vertex count that does not match.
void applyCellRows(AreaCellTable& table, const char* const* rows, size_t n, uint8_t eye);

// Radius terms in the chart's pixels.
struct CellRadii {
    std::array<float, kCellRadiusCount> r{};
};

// Screen: each ring radius is the exact half of the chart's integer ring diameter.
CellRadii cellRadiiFromRingDiameters(const ChartGeometry& g);
// Printed area map: ring radii from the scale Rp - 2 and the ring table, in float32.
CellRadii cellRadiiFromScale(int chartRadius);

// Vertices of one cell in quadrant q around (cx, cy) into buf (room for kCellBufferSize);
// returns the vertex count.
int buildCellPolygon(const AreaCell& cell, int quadrant, int cx, int cy, const CellRadii& radii,
                     const FieldOutline& outline, PixelPoint* buf);

// Canonical text of a table, one line per cell: eye, index, quadrant, slot, vertex count, tokens.
QString cellRadiusName(int radius);
QString cellTokenText(const CellToken& t);
QString areaCellTableText(const AreaCellTable& table, uint8_t eye);

}  // namespace lv
