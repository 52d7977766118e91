#pragma once
// The point text of a set of grid indexes, as the method tables store it: 39 groups of 8 flags,
// the first flag in bit 7, each group "%3d".
#include <QString>
#include <set>

namespace lvtest {

inline QString pointText(const std::set<int>& points) {
    QString s;
    for (int g = 0; g < 39; ++g) {
        int v = 0;
        for (int b = 0; b < 8; ++b)
            if (points.count(g * 8 + b)) v |= 0x80 >> b;
        s += QString::asprintf("%3d", v);
    }
    return s;
}

}  // namespace lvtest
