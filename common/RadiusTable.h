#pragma once
// The ring table of every field chart and the arithmetic helpers the chart formulas share.
#include <QString>
#include <array>
#include <cstdint>

namespace lv {

constexpr int kRings = 22;

// Ring k's circle has diameter D x RadiusTable[k]; the values are float32 and enter products as such.
inline constexpr std::array<float, kRings> RadiusTable = {
    0.963f, 0.942f, 0.922f, 0.896f, 0.872f, 0.819f, 0.77f, 0.716f, 0.654f, 0.506f, 0.424f,
    0.391f, 0.35f,  0.304f, 0.263f, 0.239f, 0.218f, 0.185f, 0.173f, 0.14f,  0.095f, 0.029f,
};

// The charts' own value of pi; a more exact one moves some pixels (sin 30 deg x 266 must give 132).
inline constexpr double kChartPi = 3.1415926535;

inline double degToRad(double degrees) { return degrees * kChartPi / 180.0; }

// Floating-point pixel values become integers by truncation toward zero.
inline int32_t truncToInt(double v) { return static_cast<int32_t>(v); }

// Eccentricity label written beside ring k on the screen and printed charts, empty when none.
QString ringLabel(int k);

}  // namespace lv
