/*
 * Converts between three ways of naming a stimulus: the grid index, the position byte on the line
 * and a place in degrees. An index splits into a quadrant (index / 78) and a slot (index % 78),
 * and each half picks its own part of the answer from constant tables. The byte is a sector code
 * ORed with a point code, and a reverse table built once undoes it. Places are worked out for the
 * upper right quadrant and mirrored into the others. Nothing here changes after initialisation.
 */
#include "tools/simulator/Grid.h"

#include <cmath>

namespace lv::sim {

namespace {

// Sector code of each quadrant, in bits 4-3 of the position byte.
constexpr std::array<uint8_t, kQuadrants> kSectorCodes = {8, 0, 16, 24};
// LED row (bits 7-5) and column (bits 2-0) of each lit slot.
constexpr std::array<uint8_t, kLitSlots> kPointCodes = {
    32,  0,   33,  64,  96,  128, 160, 192, 193, 129,  //
    97,  98,  130, 161, 194, 162, 65,  34,  35,  66,   //
    99,  100, 131, 132, 163, 195, 224, 164, 133, 101,  //
    67,  102, 134, 165, 196, 225, 226, 197, 227, 1,    //
    166, 36,  68,  2,   103, 135, 167, 3,   198, 228,  //
    229, 230, 231};
// Indexed by slot like kPointCodes, so the two tables must keep the same order.
constexpr std::array<uint8_t, kLitSlots> kLevelSteps = {
    10, 13, 10, 8, 7, 6, 6, 3,  3, 6,  //
    7,  7,  6,  6, 3, 6, 8, 10, 10, 8,  //
    7,  7,  6,  6, 6, 3, 0, 6,  6, 7,  //
    8,  7,  6,  6, 3, 0, 0, 3,  0, 6,  //
    6,  10, 8,  7, 7, 6, 6, 6,  3, 0,  //
    0,  0,  0};

// Chart ring sizes (fractions of the chart diameter) and the eccentricities the chart labels.
constexpr std::array<double, 22> kRingFractions = {
    0.963, 0.942, 0.922, 0.896, 0.872, 0.819, 0.77,  0.716, 0.654, 0.506, 0.424,
    0.391, 0.35,  0.304, 0.263, 0.239, 0.218, 0.185, 0.173, 0.14,  0.095, 0.029};
struct Label {
    double fraction;
    double degrees;
};
// Must stay in ascending order of fraction, because ringDegrees() stops at the first label that is
// not below the ring.
constexpr Label kLabels[] = {{0, 0},      {0.263, 15}, {0.35, 20},  {0.424, 25}, {0.506, 30},
                             {0.654, 40}, {0.77, 50},  {0.872, 60}, {0.963, 80}};

// One coordinate of a slot, in the chart's own terms.
struct Term {
    // Cos and Sin scale a ring's radius by the angle, Ring takes the radius itself, and E is one
    // small fixed offset that uses neither field.
    enum Kind : uint8_t { Cos, Sin, Ring, E, Zero } kind;
    double angle;
    int ring;
};
struct Slot {
    Term dx, dy;
};
constexpr Slot P(double a, int k) { return {{Term::Cos, a, k}, {Term::Sin, a, k}}; }
// A slot beside the horizontal midline. The E offset, about 1.17 degrees, keeps its mirror images
// in the upper and lower quadrants apart.
constexpr Slot Axis(int k) { return {{Term::Ring, 0, k}, {Term::E, 0, 0}}; }

// Slots 53 to 77 have a place but no LED. Places are not unique: slots 26 and 61 are both P(45,
// 5), so a place cannot be turned back into one index. A dropped entry would still compile and
// shift every later slot.
const std::array<Slot, kSlots> kSlotTable = {
    Slot{{Term::Cos, 15, 20}, {Term::E, 0, 0}},  // 0
    P(45, 21), P(75, 20), P(82.5, 18), P(82.5, 14), P(82.5, 12), P(82.5, 9), P(82.5, 8),
    P(75, 6), P(75, 11),                                                       // 1-9
    P(75, 13), P(67.5, 14), P(67.5, 12), P(67.5, 9), P(60, 7), P(60, 10), P(60, 18), P(45, 20),
    P(45, 19), P(45, 16),                                                      // 10-19
    P(52.5, 14), P(45, 13), P(52.5, 12), P(45, 11), P(52.5, 9), P(45, 8), P(45, 5), P(37.5, 9),
    P(37.5, 12), P(37.5, 14),                                                  // 20-29
    P(30, 18), P(22.5, 14), P(22.5, 12), P(30, 10), P(30, 8), P(30, 4), P(15, 2), P(15, 6),
    Axis(0), P(15, 9),                                                         // 30-39
    P(15, 11), Axis(19), Axis(17), P(15, 15),
    Slot{{Term::Ring, 0, 13}, {Term::Sin, 15, 15}},  // 44
    Axis(12), Axis(10), Axis(9), Axis(8), Axis(4),                             // 45-49
    P(60, 4), P(82.5, 4), P(45, 0), P(75, 7), P(75, 4), P(67.5, 5), P(67.5, 7), P(60, 6),
    P(60, 3), P(52.5, 6),                                                      // 50-59
    P(52.5, 3), P(45, 5), P(45, 3), P(41.5, 3), P(41.5, 7), P(33.5, 2), P(33.5, 6), P(30, 4),
    P(22.5, 1), P(22.5, 5),                                                    // 60-69
    P(15, 6), P(15, 2), P(7.5, 1), P(7.5, 4), Axis(6), Axis(4), Axis(1),
    Slot{{Term::Zero, 0, 0}, {Term::Zero, 0, 0}},  // 77
};

constexpr double kPi = 3.1415926535;

double term(const Term& t) {
    switch (t.kind) {
        case Term::Cos: return std::cos(t.angle * kPi / 180) * ringDegrees(t.ring);
        case Term::Sin: return std::sin(t.angle * kPi / 180) * ringDegrees(t.ring);
        case Term::Ring: return ringDegrees(t.ring);
        case Term::E: return std::sin(45 * kPi / 180) * ringDegrees(21);
        case Term::Zero: break;
    }
    return 0;
}

// Inverse of positionByte(). The 53 point codes are distinct and share no bits with the sector
// codes, so no entry is written twice; bytes left over, such as 4, keep -1. Indexes reach 286,
// hence int16_t.
struct Decoder {
    std::array<int16_t, 256> index{};
    Decoder() {
        index.fill(-1);
        for (int q = 0; q < kQuadrants; ++q)
            for (int s = 0; s < kLitSlots; ++s) index[kSectorCodes[q] | kPointCodes[s]] = int16_t(q * kSlots + s);
    }
};

}  // namespace

// Index 80 is quadrant 1, slot 2, which gives 0 | 33 = 33. Index 131 is slot 53 and gives -1.
int positionByte(int index) {
    if (index < 0 || index >= kGridPoints) return -1;
    const int slot = index % kSlots;
    if (slot >= kLitSlots) return -1;
    return kSectorCodes[index / kSlots] | kPointCodes[slot];
}

int indexForPositionByte(uint8_t b) {
    static const Decoder d;
    return d.index[b];
}

int levelStep(int slot) { return slot >= 0 && slot < kLitSlots ? kLevelSteps[slot] : 0; }

// Interpolates linearly between the two labels around the ring. Ring 13 has fraction 0.304,
// between 0.263 (15 degrees) and 0.35 (20 degrees), so it lies at about 17.4 degrees. An unknown
// ring gives 0.
double ringDegrees(int k) {
    if (k < 0 || k >= int(kRingFractions.size())) return 0;
    const double f = kRingFractions[k];
    for (size_t i = 1; i < std::size(kLabels); ++i) {
        const Label& a = kLabels[i - 1];
        const Label& b = kLabels[i];
        if (f <= b.fraction) return a.degrees + (f - a.fraction) / (b.fraction - a.fraction) * (b.degrees - a.degrees);
    }
    return kLabels[std::size(kLabels) - 1].degrees;
}

double FieldPos::eccentricity() const { return std::hypot(x, y); }

// An index outside the grid gives (0, 0), the same as slot 77, so a caller that must tell them
// apart has to check the index first.
FieldPos fieldPosition(int index) {
    if (index < 0 || index >= kGridPoints) return {};
    const Slot& s = kSlotTable[index % kSlots];
    const double dx = term(s.dx);
    const double dy = term(s.dy);
    switch (index / kSlots) {
        case 0: return {-dx, dy};   // upper left
        case 1: return {dx, dy};    // upper right
        case 2: return {dx, -dy};   // lower right
        default: return {-dx, -dy}; // lower left
    }
}

}  // namespace lv::sim
