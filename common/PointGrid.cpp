/*
 * Turns a table of 78 slot rules into pixel offsets for one quadrant, mirrors them about the chart
 * centre into four quadrants, and answers which positions a device type has. computeSlotOffsets
 * evaluates the rules against a chart's rings and placePointGrid adds the centre and the lift, so
 * the positions follow the chart's size. deviceHasPosition works apart from the pixels: it looks
 * up a quadrant mask by slot and use, and mirrors it for the left eye. What ties the two halves
 * together is the slot numbering, so a renumbered rule needs its slot group changed as well.
 */
#include "common/PointGrid.h"

#include <cmath>

namespace lv {

namespace {

// The cast is needed because braces refuse to narrow an int parameter to int8_t; ring numbers stay
// below 22, so they fit.
constexpr SlotTerm C(double a, int k) { return {SlotTerm::Cos, a, static_cast<int8_t>(k), 0}; }
constexpr SlotTerm S(double a, int k) { return {SlotTerm::Sin, a, static_cast<int8_t>(k), 0}; }
constexpr SlotTerm Rm(int k, int minus) {
    return {SlotTerm::RingMinus, 0, static_cast<int8_t>(k), static_cast<int8_t>(minus)};
}
constexpr SlotTerm E() { return {SlotTerm::AxisE, 0, 0, 0}; }
constexpr SlotTerm Z() { return {SlotTerm::Zero, 0, 0, 0}; }
// A point on ring k itself, at angle a from the horizontal meridian.
constexpr SlotRule P(double a, int k) { return {C(a, k), S(a, k)}; }

}  // namespace

// The array position is the slot number, so rows cannot be reordered or inserted. Some slots share
// a rule, such as 26 and 61, both P(45, 5): they land on the same pixels but belong to different
// slot groups.
const std::array<SlotRule, kSlotsPerQuadrant> PointGridSlots = {{
    {C(15, 20), E()},  // 0: x from 15 deg, y on the meridian
    P(45, 21), P(75, 20), P(82.5, 18), P(82.5, 14), P(82.5, 12), P(82.5, 9), P(82.5, 8),  // 1-7
    P(75, 6), P(75, 11), P(75, 13),                                                     // 8-10
    P(67.5, 14), P(67.5, 12), P(67.5, 9),                                               // 11-13
    P(60, 7), P(60, 10), P(60, 18),                                                     // 14-16
    P(45, 20), P(45, 19), P(45, 16), P(52.5, 14), P(45, 13), P(52.5, 12), P(45, 11),    // 17-23
    P(52.5, 9), P(45, 8), P(45, 5),                                                     // 24-26
    P(37.5, 9), P(37.5, 12), P(37.5, 14),                                               // 27-29
    P(30, 18), P(22.5, 14), P(22.5, 12), P(30, 10), P(30, 8), P(30, 4),                 // 30-35
    P(15, 2), P(15, 6),                                                                 // 36-37
    {Rm(0, 1), E()},                                                                    // 38
    P(15, 9), P(15, 11),                                                                // 39-40
    {Rm(19, 1), E()}, {Rm(17, 0), E()},                                                 // 41-42
    P(15, 15), {Rm(13, 2), S(15, 15)},                                                  // 43-44
    {Rm(12, 1), E()}, {Rm(10, 1), E()}, {Rm(9, 1), E()}, {Rm(8, 1), E()}, {Rm(4, 1), E()},  // 45-49
    P(60, 4), P(82.5, 4), P(45, 0),                                                     // 50-52
    P(75, 7), P(75, 4), P(67.5, 5), P(67.5, 7), P(60, 6), P(60, 3),                     // 53-58
    P(52.5, 6), P(52.5, 3), P(45, 5), P(45, 3), P(41.5, 3), P(41.5, 7),                 // 59-64
    P(33.5, 2), P(33.5, 6), P(30, 4), P(22.5, 1), P(22.5, 5),                           // 65-69
    P(15, 6), P(15, 2), P(7.5, 1), P(7.5, 4),                                           // 70-73
    {Rm(6, 1), E()}, {Rm(4, 1), E()}, {Rm(1, 1), E()},                                  // 74-76
    {Z(), Z()},                                                                         // 77: the centre
}};

namespace {

// The radius is halved before the product, and the product is then cut, not rounded. With a radius
// of 100, S(30) gives 49 because kChartPi lies just below pi. The caller supplies e for AxisE
// terms.
int32_t evalTerm(const SlotTerm& t, const ChartGeometry& g, int32_t e) {
    auto r = [&](int k) { return g.rings[k].diameter / 2; };
    switch (t.kind) {
    case SlotTerm::Cos: return truncToInt(std::cos(degToRad(t.angle)) * r(t.ring));
    case SlotTerm::Sin: return truncToInt(std::sin(degToRad(t.angle)) * r(t.ring));
    case SlotTerm::RingMinus: return r(t.ring) - t.minus;
    case SlotTerm::AxisE: return e;
    case SlotTerm::Zero: break;
    }
    return 0;
}

}  // namespace

SlotOffsets computeSlotOffsets(const ChartGeometry& g) {
    // Worked out first because the AxisE rules take it as input; a Sin term ignores the e
    // argument, so 0 serves here. A ring 21 radius of 10 gives 7.
    const int32_t e = evalTerm(S(45, 21), g, 0);
    SlotOffsets out{};
    for (int s = 0; s < kSlotsPerQuadrant; ++s) {
        out[s].dx = evalTerm(PointGridSlots[s].dx, g, e);
        out[s].dy = evalTerm(PointGridSlots[s].dy, g, e);
    }
    return out;
}

void placePointGrid(const ChartGeometry& g, int lowerLift, PointPositions& out) {
    const SlotOffsets off = computeSlotOffsets(g);
    const int32_t cx = g.centreX;
    const int32_t cy = g.centreY;
    for (int s = 0; s < kSlotsPerQuadrant; ++s) {
        const int32_t dx = off[s].dx;
        const int32_t dy = off[s].dy;
        // Screen y grows downward, and positions left of or above the centre move 3 pixels further
        // out. With the centre at (300, 300), dx 50 and dy 7, the quadrants get (247, 290), (350,
        // 290), (350, 307) and (247, 307). The centre slot, with zero offsets, thus still gives
        // four distinct positions.
        out[pointIndex(0, s)] = {cx - dx - 3, cy - dy - 3};
        out[pointIndex(1, s)] = {cx + dx, cy - dy - 3};
        out[pointIndex(2, s)] = {cx + dx, cy + dy};
        out[pointIndex(3, s)] = {cx - dx - 3, cy + dy};
    }
    // The lift must follow the loop, which assigns y afresh.
    for (int i : {199, 200, 277, 278}) out[i].y -= lowerLift;
}

void computeScreenPointPositions(const ChartGeometry& g, PointPositions& out) {
    placePointGrid(g, 12, out);
}

// ---- Which positions each device type has ----

namespace {

// Quadrants of the right eye, bit q for quadrant q; the left eye's are the mirror image (q ^ 1).
constexpr uint8_t None = 0, UL = 1, UR = 2, LR = 4, LL = 8, All = UL | UR | LR | LL;

// An unused range keeps -1, and the slot >= 0 test in slotQuadrants skips it.
struct SlotRange {
    int8_t from = -1, to = -1;
};

struct SlotGroup {
    std::array<SlotRange, 5> ranges;
    // The quadrants by SlotUse (Led, Field, Loaded, Stored, Printed), of each device type.
    std::array<uint8_t, 5> full, shortType;
};

constexpr uint8_t Low = LR | LL;

// One row a slot group; for each device type the quadrants of each use, in the order
// {Led, Field, Loaded, Stored, Printed}.
const SlotGroup kSlotGroups[] = {
    {.ranges = {{{0, 7}, {9, 13}, {15, 25}, {27, 34}, {39, 48}}},
     .full = {All, All, All, All, All},
     .shortType = {All, All, All, All, All}},
    {.ranges = {{{8, 8}, {14, 14}}},
     .full = {All, UR | Low, All, All, All},
     .shortType = {None, None, All, None, UR | LR}},
    {.ranges = {{{26, 26}, {35, 38}, {49, 49}}},
     .full = {All, UR | LR, All, All, All},
     .shortType = {None, None, All, None, UR | LR}},
    {.ranges = {{{50, 52}}},
     .full = {Low, LR, All, LR, Low},
     .shortType = {None, None, All, None, UR | LR}},
    {.ranges = {{{53, 58}, {60, 61}, {63, 63}, {65, 65}}},
     .full = {None, None, All, None, None},
     .shortType = {None, LR, Low, LR, LR}},
    {.ranges = {{{59, 59}, {62, 62}, {64, 64}, {66, 76}}},
     .full = {None, None, All, None, None},
     .shortType = {None, UR | LR, All, UR | LR, UR | LR}},
    {.ranges = {{{77, 77}}},
     .full = {None, None, All, None, None},
     .shortType = {None, UR, All, UR | LR, UR | LR}},
};

// The quadrant set of every slot, by device type (0 short, 1 full) and use.
using SlotQuadrants = std::array<std::array<std::array<uint8_t, kSlotsPerQuadrant>, 5>, 2>;

// Expands the groups into a direct lookup. Together the ranges cover slots 0 to 77 once each; a
// slot left out would have no quadrant for any use, and one listed twice would take the later row.
SlotQuadrants slotQuadrants() {
    SlotQuadrants out{};
    for (const SlotGroup& g : kSlotGroups)
        for (const SlotRange& r : g.ranges)
            for (int slot = r.from; slot >= 0 && slot <= r.to; ++slot)
                for (size_t use = 0; use < 5; ++use) {
                    out[0][use][size_t(slot)] = g.shortType[use];
                    out[1][use][size_t(slot)] = g.full[use];
                }
    return out;
}

}  // namespace

bool deviceHasPosition(uint8_t deviceType, SlotUse use, uint8_t eye, int index) {
    // Built on the first call and kept, as the charts ask for many positions.
    static const SlotQuadrants table = slotQuadrants();
    // Must come before slotOf, whose result indexes the table.
    if (index < 0 || index >= kPoints) return false;
    const int q = quadrantOf(index);
    const uint8_t quadrants = table[deviceType == kDeviceFull ? 1 : 0][size_t(use)][size_t(slotOf(index))];
    // q ^ 1 swaps left and right within the upper or lower half. For Field on the full type, slots
    // 50 to 52 hold LR: the right eye has them in quadrant 2, and the left eye in quadrant 3,
    // since 3 ^ 1 is 2.
    return (quadrants >> (eye == kEyeOD ? q : q ^ 1)) & 1;
}

}  // namespace lv
