/*
 * Draws one eye's chart of a stored examination and words the figures shown around it. The
 * geometry has to be computed before the frame, the point places and the boundary, which all take
 * it as input, and the clearing has to precede the drawing it would otherwise cover. The counts
 * gathered while the squares are drawn feed the legend texts.
 */
#include "archive/windows/ArchiveChart.h"

#include "chart/ChartCore.h"

#include "common/FigureText.h"

namespace lv {

ChartGeometry computeArchiveChartGeometry(int width, int height) {
    return centredChartGeometry(width, height, 24, 0);
}

void placeArchivePoints(const ChartGeometry& g, uint8_t eye, PointPositions& out) {
    placePointGrid(g, eye == kEyeOD ? 12 : 9, out);
}

void clearArchiveChart(plat::Canvas& c, uint8_t eye) {
    c.setBrushColor(plat::kWhite);
    c.setBrushStyle(plat::BrushStyle::Solid);
    // A fill without an outline: the pen takes the brush's colour for this one box.
    const plat::Color pen = c.penColor();
    const int width = c.penWidth();
    c.setPenColor(plat::kWhite);
    c.setPenWidth(1);
    c.rectangle(0, 0, c.width(), c.height());
    // The pen is put back so that the white used for the fill does not carry over into later
    // drawing; the brush stays white and solid.
    c.setPenColor(pen);
    c.setPenWidth(width);
    c.textOut(10, 10, eye == kEyeOD ? QStringLiteral("OD") : QStringLiteral("OS"));
}

void drawArchiveFrame(plat::Canvas& c, const ChartGeometry& g) {
    drawChartRings(c, g, archiveRingStyle());
    drawChartMeridians(c, g, archiveMeridianStyle());
}

void drawArchiveBoundary(plat::Canvas& c, const ChartGeometry& g, uint8_t eye) {
    FieldOutline outline;
    BuildFieldOutline(g.centreX, g.centreY, g.referenceDiameter, eye, outline, OutlineRadians::DoubleDivide);
    drawFieldOutline(c, outline, 2);
    // The mark is sized from rings 12 and 14, so the geometry must already have its rings filled
    // in.
    drawBlindSpotMark(c, BlindSpotMark(g.centreX, g.centreY, g.rings[12].diameter, g.rings[14].diameter, eye), 2);
    c.setPenWidth(1);
}

GradationCounts drawArchivePointMarks(plat::Canvas& c, const ResultSet& results, const PointPositions& places) {
    static constexpr plat::Color kColours[5] = {plat::kWhite, plat::kLime, plat::kYellow, plat::kRed, plat::kBlack};
    GradationCounts counts{};
    c.setPenWidth(1);
    c.setPenColor(plat::kBlack);
    c.setBrushStyle(plat::BrushStyle::Solid);
    for (int i = 0; i < kPoints; ++i) {
        const PointResult& r = results[i];
        // A class above 4 never comes from this program's save: such a point is left out.
        if (r.examined == 0 || r.resultClass == 0 || r.resultClass > 4) continue;
        c.setBrushColor(kColours[r.resultClass]);
        // Counting in the same pass as drawing keeps the legend in step with the squares. A class
        // 3 point at (100, 80) turns red, adds one to counts[2] and spans (97, 77) to (103, 83).
        ++counts[r.resultClass - 1];
        const PixelPoint& p = places[i];
        c.rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    }
    return counts;
}

GradationTexts gradationTexts(const GradationCounts& counts) {
    GradationTexts t;
    const int total = counts[0] + counts[1] + counts[2] + counts[3];
    for (int k = 0; k < 4; ++k) {
        t.counts[k] = QString::number(counts[k]).rightJustified(3);
        // A count above zero implies a total above zero, so the division never meets a zero total.
        // Counts of 30, 10, 0 and 0 give 75 and 25 per cent and two empty strings.
        if (counts[k] > 0)
            t.percents[k] = fixedFigure(double(counts[k]) / total * 100.0, 4, 2);
    }
    return t;
}

QString archiveLevelText(int value) {
    return value > 0 ? QString::number(value).rightJustified(3) : QString();
}

QString archiveReliabilityText(int losses, int checks) {
    // Returning here avoids a division by zero. Otherwise 3 losses in 20 checks give 15 per cent.
    if (checks <= 0) return QString();
    return fixedFigure(double(losses) / checks * 100.0, 4, 2);
}

}  // namespace lv
