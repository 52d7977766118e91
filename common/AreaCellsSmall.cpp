#include "common/AreaCellsSmall.h"

namespace lv {

namespace {

// The left eye's rows that differ from the full layout's printed left eye; an empty vertex list
// removes the full layout's cell. Rows are "slot|quadrant|vertex count|vertices" as applyCellRows
// reads them; runs are by outline point number, in the direction written.
const char* const kSmallLeftEyeRows[] = {
    // Upper left, the wide side: one cell above 60 degrees from B8/9 out to the outline, and a
    // band of finer cells divided at R4, R3 and R2 below it.
    "8 |UL|0 |",
    "14|UL|0 |",
    "26|UL|0 |",
    "35|UL|0 |",
    "36|UL|0 |",
    "37|UL|0 |",
    "38|UL|0 |",
    "49|UL|0 |",
    "7 |UL|65|B8/9@90 B8/9@75 B8/9@60 O240..180 B8/9@90",
    "25|UL|6 |B8/9@60 B8/9@45 B8/9@37.5 R6@37.5 R6@45 R6@60",
    "59|UL|26|R6@60 R6@49 O262..240 R6@60",
    "62|UL|30|R4@49 R4@36 O288..262 R4@49",
    "64|UL|4 |R6@49 R6@39 R4@39 R4@49",
    "66|UL|4 |R6@39 R6@36 R4@36 R4@39",
    "67|UL|10|R6@36 R6@33 O294..288 R6@36",
    "68|UL|25|R3@33 R3@22.5 O315..294 R3@33",
    "69|UL|4 |R6@33 R6@22.5 R3@22.5 R3@33",
    "70|UL|4 |R8@22.5 R8@7.5 R3@7.5 R3@22.5",
    "71|UL|34|R3@22.5 R3@7.5 O345..315 R3@22.5",
    "72|UL|12|R2@7.5 R2@3.5 O353..345 R2@7.5",
    "73|UL|4 |R6@7.5 R6@3.5 R2@3.5 R2@7.5",
    "74|UL|4 |R6@3.5 R6@0 R4@0 R4@3.5",
    "75|UL|4 |R4@3.5 R4@0 R2@0 R2@3.5",
    "76|UL|11|R2@3.5 R2@0 O360..353 R2@3.5",
    // Lower right, the narrow side: the band from B8/9 to the outline above 37.5 degrees is two
    // cells, divided at 60 degrees.
    "7 |LR|65|B8/9@90 O540..600 B8/9@60 B8/9@75 B8/9@90",
    "8 |LR|0 |",
    "14|LR|0 |",
    "25|LR|49|B8/9@60 O600..645 B8/9@37.5 B8/9@45",
    // Lower left, the wide side: the full layout's outer cells give way to 24 finer cells.
    "8 |LL|0 |",
    "14|LL|0 |",
    "26|LL|0 |",
    "35|LL|0 |",
    "36|LL|0 |",
    "37|LL|0 |",
    "38|LL|0 |",
    "49|LL|0 |",
    "50|LL|0 |",
    "51|LL|0 |",
    "52|LL|0 |",
    "53|LL|5 |R7@90 R7@67.5 R5@67.5 R5@75 R5@90",
    "54|LL|50|R5@90 R5@75 R5@67.5 O495..540 R5@90",
    "55|LL|34|R5@67.5 R5@52.5 O465..495 R5@67.5",
    "56|LL|5 |B8/9@67.5 B8/9@60 B8/9@52.5 R5@52.5 R5@67.5",
    "57|LL|5 |R6@52.5 R6@49 R3@49 R3@52.5 R5@52.5",
    "58|LL|11|R3@52.5 R3@49 O458..465 R3@52.5",
    "59|LL|4 |R6@49 R6@46 R3@46 R3@49",
    "60|LL|10|R3@49 R3@46 O452..458 R3@49",
    "61|LL|4 |R6@46 R6@43 R3@43 R3@46",
    "62|LL|10|R3@46 R3@43 O446..452 R3@46",
    "63|LL|12|R3@43 R3@39 O438..446 R3@43",
    "64|LL|4 |R6@43 R6@39 R3@39 R3@43",
    "65|LL|10|R3@39 R3@36 O432..438 R3@39",
    "66|LL|4 |R6@39 R6@36 R3@36 R3@39",
    "67|LL|10|R6@36 R6@33 O426..432 R6@36",
    "68|LL|26|R3@33 R3@22.5 O404..426 R3@33",
    "69|LL|4 |R6@33 R6@22.5 R3@22.5 R3@33",
    "70|LL|4 |R8@22.5 R8@7.5 R3@7.5 R3@22.5",
    "71|LL|33|R3@22.5 R3@7.5 O375..404 R3@22.5",
    "72|LL|12|R2@7.5 R2@3.5 O367..375 R2@7.5",
    "73|LL|4 |R6@7.5 R6@3.5 R2@3.5 R2@7.5",
    "74|LL|4 |R6@3.5 R6@0 R4@0 R4@3.5",
    "75|LL|4 |R4@3.5 R4@0 R2@0 R2@3.5",
    "76|LL|11|R2@3.5 R2@0 O360..367 R2@3.5",
};

// The right eye's cells that do not follow the mirror rule. On its narrow upper-left side the
// outer cells run from the ring vertices' own outline points, as the full layout's right eye does;
// lower left 7 leaves out the repeated closing vertex of the left eye's cell (same polygon).
const char* const kSmallRightEyeExceptions[] = {
    "7 |UL|33|B8/9@75 O150..180 B8/9@90",
    "13|UL|34|B9/10@60 O120..150 B9/10@75 B9/10@67.5",
    "25|UL|49|B8/9@37.5 O75..120 B8/9@60 B8/9@45",
    "34|UL|33|B8/9@22.5 O45..75 B8/9@37.5",
    "39|UL|33|R10@7.5 O15..45 R10@22.5",
    "48|UL|18|B8/9@0 O0..15 B8/9@7.5",
    "7 |LL|64|B8/9@90 O540..600 B8/9@60 B8/9@75",
};

// The right eye takes, slot by slot, the left eye's cell of the quadrant across the vertical
// meridian: same tokens, drawn with its own quadrant's signs and its own (mirrored) outline.
AreaCellTable mirroredEye(const AreaCellTable& left) {
    AreaCellTable t;
    for (int q = 0; q < 4; ++q)
        for (int p = 0; p < kSlotsPerQuadrant; ++p)
            t.cells[pointIndex(q, p)] = left.cells[pointIndex(q ^ 1, p)];
    return t;
}

struct SmallTables {
    AreaCellTable os, od;
    SmallTables() {
        os = areaCellTable(AreaDisplay::PrintFull, kEyeOS);
        applyCellRows(os, kSmallLeftEyeRows, std::size(kSmallLeftEyeRows), kEyeOS);
        od = mirroredEye(os);
        applyCellRows(od, kSmallRightEyeExceptions, std::size(kSmallRightEyeExceptions), kEyeOD);
    }
};

}  // namespace

const AreaCellTable& smallLayoutCellTable(uint8_t eye) {
    static const SmallTables t;
    return eye == kEyeOD ? t.od : t.os;
}

const AreaCellTable& areaMapCellTable(uint8_t deviceType, uint8_t eye) {
    return deviceType != kDeviceShort ? areaCellTable(AreaDisplay::PrintFull, eye) : smallLayoutCellTable(eye);
}

}  // namespace lv
