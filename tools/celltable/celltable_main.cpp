// Prints an area cell table in its canonical text form, one line per cell:
//   eye index quadrant slot vertex-count tokens...
// Usage: lorvane-celltable [screen|print|small] [OD|OS|both]
//   print: the printed area map of the full layout; small: that of the small layout
#include "common/AreaCells.h"
#include "common/AreaCellsSmall.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    lv::AreaDisplay display = lv::AreaDisplay::Screen;
    bool small = false;
    bool od = true, os = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "screen")) display = lv::AreaDisplay::Screen;
        else if (!std::strcmp(argv[i], "print")) display = lv::AreaDisplay::PrintFull;
        else if (!std::strcmp(argv[i], "small")) small = true;
        else if (!std::strcmp(argv[i], "OD")) os = false;
        else if (!std::strcmp(argv[i], "OS")) od = false;
        else if (!std::strcmp(argv[i], "both")) od = os = true;
        else {
            std::fprintf(stderr, "usage: %s [screen|print|small] [OD|OS|both]\n", argv[0]);
            return 2;
        }
    }
    for (uint8_t eye : {lv::kEyeOD, lv::kEyeOS}) {
        if ((eye == lv::kEyeOD && !od) || (eye == lv::kEyeOS && !os)) continue;
        const lv::AreaCellTable& table = small ? lv::smallLayoutCellTable(eye) : lv::areaCellTable(display, eye);
        const QByteArray text = lv::areaCellTableText(table, eye).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    }
    return 0;
}
