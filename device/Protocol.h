#pragma once
// The perimeter's one-byte command protocol: command bytes, the position code of a grid slot and
// the level correction of its LED zone.
#include <array>
#include <cstdint>

namespace lv {

namespace cmd {
constexpr uint8_t Poll = 'A';
constexpr uint8_t Stimulus = 'D';
constexpr uint8_t LampOff = 'Z';
constexpr uint8_t FixationMark = 'B';
constexpr uint8_t Light = 'L';
constexpr uint8_t ShutDown = '0';
constexpr uint8_t Greeting[4] = {'1', 'r', '0', 'k'};
}  // namespace cmd

// By quadrant 0..3: the sector code in bits 4-3.
constexpr std::array<uint8_t, 4> SectorCodes = {8, 0, 16, 24};

// By slot 0..52: LED row << 5 | LED column.
constexpr std::array<uint8_t, 53> PointCodes = {
    32,  0,   33,  64,  96,  128, 160, 192, 193, 129,  // 0-9
    97,  98,  130, 161, 194, 162, 65,  34,  35,  66,   // 10-19
    99,  100, 131, 132, 163, 195, 224, 164, 133, 101,  // 20-29
    67,  102, 134, 165, 196, 225, 226, 197, 227, 1,    // 30-39
    166, 36,  68,  2,   103, 135, 167, 3,   198, 228,  // 40-49
    229, 230, 231,                                     // 50-52
};

// By slot 0..52: the level step of the slot's LED zone.
constexpr std::array<uint8_t, 53> LevelZones = {
    10, 13, 10, 8, 7, 6, 6, 3, 3, 6,  // 0-9
    7,  7,  6,  6, 3, 6, 8, 10, 10, 8,  // 10-19
    7,  7,  6,  6, 6, 3, 0, 6, 6, 7,   // 20-29
    8,  7,  6,  6, 3, 0, 0, 3, 0, 6,   // 30-39
    6,  10, 8,  7, 7, 6, 6, 6, 3, 0,   // 40-49
    0,  0,  0,                         // 50-52
};

// The position byte of 'D' for a quadrant and a slot 0..52.
inline uint8_t PositionByte(int quadrant, int slot) {
    return uint8_t(SectorCodes[quadrant & 3] | PointCodes[slot]);
}

// The level byte actually sent: reduced by 2 above 2, then by the zone's step; a level below the
// step is sent as the step itself (the perimeter's calibration expects it), limited to 0..40.
inline uint8_t CorrectedLevel(int slot, uint8_t level) {
    int v = level > 2 ? level - 2 : level;
    const int step = LevelZones[slot];
    if (v >= step) v -= step;
    else v = step;
    if (v < 0) v = 0;
    if (v > 40) v = 40;
    return uint8_t(v);
}

}  // namespace lv
