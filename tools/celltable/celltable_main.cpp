// Prints an area cell table in its canonical text form, one line per cell:
//   eye index quadrant slot vertex-count tokens...
// Usage: lorvane-celltable [screen|print] [OD|OS|both]
#include "common/AreaCells.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    lv::AreaDisplay display = lv::AreaDisplay::Screen;
    bool od = true, os = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "screen")) display = lv::AreaDisplay::Screen;
        else if (!std::strcmp(argv[i], "print")) display = lv::AreaDisplay::PrintFull;
        else if (!std::strcmp(argv[i], "OD")) os = false;
        else if (!std::strcmp(argv[i], "OS")) od = false;
        else if (!std::strcmp(argv[i], "both")) od = os = true;
        else {
            std::fprintf(stderr, "usage: %s [screen|print] [OD|OS|both]\n", argv[0]);
            return 2;
        }
    }
    for (uint8_t eye : {lv::kEyeOD, lv::kEyeOS}) {
        if ((eye == lv::kEyeOD && !od) || (eye == lv::kEyeOS && !os)) continue;
        const QByteArray text = lv::areaCellTableText(lv::areaCellTable(display, eye), eye).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    }
    return 0;
}
