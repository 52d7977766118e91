#pragma once
// Fields and methods shared by the examination tests.
#include <QString>
#include <string>
#include <vector>

#include "tests/exam/ExamRig.h"

namespace lvtest {

// Commands to the perimeter as tokens: "D(pos,level)", "Z", "A", "B(..)".
inline std::vector<std::string> tokens(const std::vector<uint8_t>& bytes, bool withPolls = false) {
    std::vector<std::string> out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        if (b == 'D' && i + 2 < bytes.size()) {
            out.push_back("D(" + std::to_string(bytes[i + 1]) + "," + std::to_string(bytes[i + 2]) + ")");
            i += 2;
        } else if (b == 'A') {
            if (withPolls) out.push_back("A");
        } else {
            out.push_back(std::string(1, char(b)));
        }
    }
    return out;
}

// A right-eye method of device points away from the blind spot, with a known field: normal points,
// an absolute scotoma, relative scotomas of both degrees at a start level of 25 or 30.
struct KnownField {
    std::vector<int> method;
    std::vector<int> absolute = {40, 41, 42};    // quadrant 0, slots 40..42
    std::vector<int> relative1 = {90, 91};       // seen at start - 6
    std::vector<int> relative2 = {170, 171};     // seen at start - 12 only
    int blindSpot = 122;                          // 122 and 123 are not seen
};

inline KnownField makeKnownField(Rig& rig) {
    KnownField f;
    f.method = {0, 3, 5, 12, 40, 41, 42, 90, 91, 96, 111, 160, 170, 171, 240, 250, 270};
    rig.setMethod(f.method, {0, 3});
    Patient& p = rig.patient;
    p.threshold.assign(lv::kPoints, 45);
    for (int i : f.absolute) p.threshold[i] = -100;
    for (int i : {122, 123}) p.threshold[i] = -100;
    // The fluctuation points are missed at the start level, so that phase ends after one cycle.
    for (int i : {1, 79, 157, 235}) p.threshold[i] = 0;
    // The initial points are seen up to 35: the start level becomes 36 - 6 = 30.
    for (int i : {2, 4, 19, 43, 80, 82, 97, 121, 158, 160, 175, 199, 236, 238, 253, 277}) p.threshold[i] = 35;
    p.blindSpot = f.blindSpot;
    return f;
}

// Thresholds of the relative points once the start level is known.
inline void setRelative(Rig& rig, const KnownField& f, int start) {
    for (int i : f.relative1) rig.patient.threshold[i] = start - 4;   // seen at start - 6
    for (int i : f.relative2) rig.patient.threshold[i] = start - 9;   // seen at start - 12 only
}

}  // namespace lvtest
