#pragma once
// The figures the windows and the report show with decimals, laid out as printf's "%W.Df" does
// and written with the interface's decimal separator, so that one figure reads alike on the main
// window's chart, in the stored-examination window and on paper.
#include <QString>
#include <cstdint>

namespace lv {

// value with `decimals` decimals, padded with blanks on the left to at least `width` characters.
QString fixedFigure(double value, int width, int decimals);

// The reliability figure of an eye on the main window's chart: losses / checks x 100 with one
// decimal; empty without losses or without checks. The left eye's text carries " %" after it.
QString reliabilityText(uint8_t eye, uint8_t checks, uint8_t losses);
// The start level as "%2d"; empty for level 0.
QString levelText(uint8_t level);

}  // namespace lv
