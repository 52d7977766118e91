#pragma once
// The two charts of the stored-examination window: frame, point places, outline with the
// blind-spot mark, point squares and the texts of the legend and the chart labels. Drawn on the
// window's own images; the frame formulas are the chart core's with the window's style.
#include "common/ChartGeometry.h"
#include "common/ExamState.h"
#include "common/PointGrid.h"
#include "platform/Canvas.h"

#include <QString>
#include <array>

namespace lv {

constexpr int kArchiveImageWidth = 363;
constexpr int kArchiveImageHeight = 311;

// The frame of a chart centred in a width x height image, 24 pixels inside its shorter side.
ChartGeometry computeArchiveChartGeometry(int width, int height);

// The 312 places on one eye's chart; the lower copies of slots 43 and 44 are lifted by 12 pixels on
// the right eye's chart and by 9 on the left eye's.
void placeArchivePoints(const ChartGeometry& g, uint8_t eye, PointPositions& out);

// A white image with the eye's caption ("OS", "OD") at (10, 10).
void clearArchiveChart(plat::Canvas& c, uint8_t eye);
// Outer circle, rings, meridians and their labels.
void drawArchiveFrame(plat::Canvas& c, const ChartGeometry& g);
// The eye's normal-field outline and blind-spot mark, 2 pixels wide; leaves the pen at 1.
void drawArchiveBoundary(plat::Canvas& c, const ChartGeometry& g, uint8_t eye);

// Points per class 1..4 (index 0..3).
using GradationCounts = std::array<int, 4>;
// One 7 x 7 square for every examined point of class 1..4; other points are neither drawn nor
// counted.
GradationCounts drawArchivePointMarks(plat::Canvas& c, const ResultSet& results, const PointPositions& places);

struct GradationTexts {
    std::array<QString, 4> counts;    // "%3d"
    std::array<QString, 4> percents;  // share of all counted points, two decimals; empty for 0
};
GradationTexts gradationTexts(const GradationCounts& counts);

// A stored level or fluctuation value as "%3d"; empty for 0.
QString archiveLevelText(int value);
// Fixation losses per check in per cent, two decimals; empty without checks.
QString archiveReliabilityText(int losses, int checks);

}  // namespace lv
