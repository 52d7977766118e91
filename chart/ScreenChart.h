#pragma once
// The main window's field chart (Image1): rings, meridians, labels, the point markers coloured by
// result class, the normal-field outline with the blind-spot mark and the area display. Draws on
// its own QImage; the main window embeds it and passes the records it reads by reference.
#include "chart/ChartCore.h"
#include "common/ChartGeometry.h"
#include "common/ExamState.h"
#include "common/FigureText.h"
#include "common/PointGrid.h"
#include "platform/Canvas.h"
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

namespace lv {

// The records the chart reads, owned by the main window for the whole run.
struct ScreenChartSources {
    ExamState& state;                 // written only by the eye buttons (currentEye)
    const PointStates& methodMaskOD;  // MethodMaskOD
    const PointStates& methodMaskOS;  // MethodMaskOS
    const PointStates& workingMask;   // WorkingMask, the template while the LED test runs
    const ResultSet& storedFullOD;    // StoredResultsFullOD
    const ResultSet& storedFullOS;    // StoredResultsFullOS
};

// The method caption as the chart writes it: centred at the top, or, when it would reach an eye
// label ("OD"/"OS" in the upper left corner, mirrored on the right to keep it centred), cut to
// the room between them and ended by "…", so the operator reads the name from its start.
struct MethodCaptionPlace {
    int x = 0;
    int y = 0;
    QString text;
};
// Measures with c's current font (the caption's) and, for the eye label, its font.
MethodCaptionPlace placeMethodCaption(plat::Canvas& c, const QString& caption, int chartWidth);

class ScreenChart {
public:
    explicit ScreenChart(const ScreenChartSources& sources, int width = 600, int height = 600);
    ~ScreenChart();

    // Image1's size. A new size gives a white image; the next redraw lays the chart out for it.
    void resize(int width, int height);
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }
    QImage snapshot() const { return image_.copy(); }

    // CheckBox11 "Точки / Области": ticked shows points, unticked areas.
    void setPointsModeSource(std::function<bool()> source) { pointsMode_ = std::move(source); }
    void setPointsMode(bool points) {
        pointsMode_ = [points] { return points; };
    }
    // Called with the changed part of the image after every drawing operation.
    void setChangedHandler(std::function<void(const QRect&)> handler) { changed_ = std::move(handler); }
    // Tells the view that the image changed; for drawings made on canvas() outside the chart.
    void imageChanged() { notify(image_.rect()); }
    // Draws through another canvas (a recorder in tests); nullptr returns to the image.
    void setCanvas(plat::Canvas* canvas);
    plat::Canvas& canvas() { return *canvas_; }
    plat::Canvas& imageCanvas() { return *imageCanvas_; }

    // The chart's entry points.
    void RedrawChart();
    void ClearChart();
    void ComputeChartGeometry();
    void ComputePointPositions();
    void DrawRings();
    void DrawMeridians();
    // The empty frame (geometry, point positions, rings, meridians) with a black pen and a white
    // brush, shown at once: nothing of an earlier examination stays under the LED test.
    void DrawEmptyChart();
    void DrawPointMarkers(bool withResults);
    void DrawMethodCaption();  // currentMethodCaption at the top, black, 12 points
    void DrawPointMarker(int index, unsigned code);
    void DrawResultAreas();
    void SetPointColour(int resultClass);
    void Button2Click();  // "OD"
    void Button1Click();  // "OS"

    const ChartGeometry& screenChart() const { return screenChart_; }
    const PointPositions& screenPointPositions() const { return positions_; }
    // The texts the last eye button wrote (empty when none).
    const QString& lastReliabilityText() const { return reliability_; }
    const QString& lastLevelText() const { return level_; }

private:
    void eyeButton(uint8_t eye);
    void notify(const QRect& r);
    bool pointsMode() const { return pointsMode_ ? pointsMode_() : true; }

    ScreenChartSources src_;
    QImage image_;
    std::unique_ptr<plat::PainterCanvas> imageCanvas_;
    plat::Canvas* canvas_ = nullptr;
    std::function<bool()> pointsMode_;
    std::function<void(const QRect&)> changed_;
    ChartGeometry screenChart_{};
    PointPositions positions_{};
    QString reliability_;
    QString level_;
};

}  // namespace lv
