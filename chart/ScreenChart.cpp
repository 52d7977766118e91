/*
 * Draws the field chart on an image it owns and reports changed rectangles to a handler. Drawing
 * goes through canvas_, which is the image's own canvas unless a caller redirects it. A redraw
 * keeps a fixed order: clear, geometry from the image size, point positions from that geometry,
 * rings, meridians, then results, because later steps read what earlier ones left in screenChart_
 * and positions_. The eye buttons set the current eye, redraw, and then add the caption, the
 * markers or areas, and the two result texts.
 */
#include "chart/ScreenChart.h"

namespace lv {

namespace {

constexpr int kEyeLabelX = 10;
constexpr int kEyeLabelY = 10;
constexpr int kEyeLabelHeight = 30;
constexpr int kEyeLabelGap = 8;  // between the eye label and the caption

}  // namespace

// The margin is kept free on both sides so that the text stays centred. With an eye label 40
// pixels wide it is 10 + 40 + 8 = 58, and a chart of 600 leaves 600 - 116 = 484 for the caption. A
// chart narrower than both margins leaves a room of 0.
MethodCaptionPlace placeMethodCaption(plat::Canvas& c, const QString& caption, int chartWidth) {
    MethodCaptionPlace place;
    place.y = c.textHeight(QStringLiteral("П")) / 4;
    // The eye label is measured at its own height, so the caption's font is put back before the
    // caption is measured.
    const plat::FontSpec captionFont = c.font();
    c.setFontHeight(kEyeLabelHeight);
    const int eyeLabel = std::max(c.textWidth(QStringLiteral("OD")), c.textWidth(QStringLiteral("OS")));
    c.setFont(captionFont);
    const int margin = kEyeLabelX + eyeLabel + kEyeLabelGap;
    const int room = std::max(0, chartWidth - 2 * margin);
    place.text = caption;
    if (c.textWidth(caption) > room) {
        // The longest start of the name that fits with the ellipsis after it.
        const QString ellipsis(QChar(0x2026));
        // Binary search in which lo is 0 or a length known to fit. Rounding mid up lets lo advance
        // when hi is lo + 1; rounding down would loop forever there. If not even one character
        // fits, the text is the ellipsis alone.
        int lo = 0, hi = int(caption.size());
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (c.textWidth(caption.left(mid).trimmed() + ellipsis) <= room) lo = mid;
            else hi = mid - 1;
        }
        place.text = caption.left(lo).trimmed() + ellipsis;
    }
    place.x = (chartWidth - c.textWidth(place.text)) / 2;
    return place;
}

ScreenChart::ScreenChart(const ScreenChartSources& sources, int width, int height) : src_(sources) {
    resize(width, height);
}

ScreenChart::~ScreenChart() = default;

// The image canvas is built on image_, so it is released before image_ is replaced and rebuilt
// afterwards with the kept state. A redirected canvas stays the target. Sizes below 1 are raised
// to 1, because a QImage with a zero side is null.
void ScreenChart::resize(int width, int height) {
    plat::CanvasState kept;
    if (imageCanvas_) kept = imageCanvas_->state();
    const bool redirected = imageCanvas_ && canvas_ != imageCanvas_.get();
    imageCanvas_.reset();
    image_ = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image_.fill(Qt::white);
    imageCanvas_ = std::make_unique<plat::PainterCanvas>(&image_);
    imageCanvas_->setState(kept);
    if (!redirected) canvas_ = imageCanvas_.get();
    notify(image_.rect());
}

void ScreenChart::setCanvas(plat::Canvas* canvas) {
    plat::Canvas* next = canvas ? canvas : imageCanvas_.get();
    // The outgoing canvas is read here, so it must still exist; a canvas passed in is not owned.
    next->setState(canvas_->state());  // pen, brush and font carry over
    canvas_ = next;
}

void ScreenChart::notify(const QRect& r) {
    if (changed_) changed_(r);
}

// Erases with the current pen and brush, so the chart turns white only while the brush is white.
// RedrawChart, DrawEmptyChart and DrawPointMarker leave it white.
void ScreenChart::ClearChart() {
    canvas_->rectangle(0, 0, image_.width(), image_.height());
}

void ScreenChart::ComputeChartGeometry() {
    screenChart_ = computeScreenChartGeometry(image_.width(), image_.height());
}

void ScreenChart::ComputePointPositions() { computeScreenPointPositions(screenChart_, positions_); }

void ScreenChart::DrawRings() {
    canvas_->setPenColor(plat::kBlack);
    drawChartRings(*canvas_, screenChart_, screenRingStyle());
}

void ScreenChart::DrawMeridians() { drawChartMeridians(*canvas_, screenChart_, screenMeridianStyle()); }

void ScreenChart::DrawEmptyChart() {
    ClearChart();
    ComputeChartGeometry();
    ComputePointPositions();
    DrawRings();
    DrawMeridians();
    canvas_->setPenColor(plat::kBlack);
    canvas_->setBrushColor(plat::kWhite);
    canvas_->setBrushStyle(plat::BrushStyle::Solid);
    imageChanged();
}

void ScreenChart::RedrawChart() {
    plat::Canvas& c = *canvas_;
    ClearChart();
    ComputeChartGeometry();
    ComputePointPositions();
    DrawRings();
    DrawMeridians();
    const plat::FontSpec remembered = c.font();
    c.setFontHeight(kEyeLabelHeight);
    if (!src_.state.link.ledTestRunning) DrawResultAreas();
    c.textOut(kEyeLabelX, kEyeLabelY, src_.state.currentEye != 0 ? QStringLiteral("OD") : QStringLiteral("OS"));
    // Only the three size fields go back; other font changes made since then stay.
    plat::FontSpec restored = c.font();
    restored.size = remembered.size;
    restored.height = remembered.height;
    restored.byHeight = remembered.byHeight;
    c.setFont(restored);
    c.setPenColor(plat::kBlack);
    c.setBrushColor(plat::kWhite);
    notify(image_.rect());
}

void ScreenChart::SetPointColour(int resultClass) { setAreaColour(*canvas_, screenAreaStyle(), resultClass); }

void ScreenChart::DrawResultAreas() {
    plat::Canvas& c = *canvas_;
    const ChartGeometry& g = screenChart_;
    const uint8_t eye = src_.state.currentEye != 0 ? kEyeOD : kEyeOS;
    FieldOutline outline;
    // The cells later trace runs of these same outline points, so outline and cells have to share
    // one centre and one diameter.
    BuildFieldOutline(g.centreX, g.centreY, g.referenceDiameter, eye, outline);
    drawFieldOutline(c, outline, 2);
    const CellRadii radii = cellRadiiFromRingDiameters(g);
    c.setPenWidth(1);
    c.setPenColor(plat::kBlack);
    // Cells need areas mode and a completed eye; otherwise the outline and the blind-spot mark are
    // drawn alone.
    const bool areas = !pointsMode();
    if (src_.state.currentEye == 1 && src_.state.odComplete != 0 && areas)
        drawAreaCells(c, areaCellTable(AreaDisplay::Screen, kEyeOD), src_.storedFullOD, screenAreaStyle(),
                      g.centreX, g.centreY, radii, outline);
    if (src_.state.currentEye == 0 && src_.state.osComplete != 0 && areas)
        drawAreaCells(c, areaCellTable(AreaDisplay::Screen, kEyeOS), src_.storedFullOS, screenAreaStyle(),
                      g.centreX, g.centreY, radii, outline);
    drawBlindSpotMark(c, BlindSpotMark(g.centreX, g.centreY, g.rings[12].diameter, g.rings[14].diameter, eye), 2);
    notify(image_.rect());
}

void ScreenChart::DrawMethodCaption() {
    plat::Canvas& c = *canvas_;
    c.setFontColor(plat::kBlack);
    c.setFontSize(12);
    const MethodCaptionPlace place = placeMethodCaption(c, src_.state.currentMethodCaption, image_.width());
    c.textOut(place.x, place.y, place.text);
    notify(image_.rect());
}

void ScreenChart::DrawPointMarkers(bool withResults) {
    DrawMethodCaption();
    const ExamState& st = src_.state;
    if (!withResults) {
        // While the LED test runs, the working mask takes precedence over the mask of either eye.
        const PointStates& mask = st.link.ledTestRunning ? src_.workingMask
                                  : st.currentEye != 0    ? src_.methodMaskOD
                                                          : src_.methodMaskOS;
        for (int i = 0; i < kPoints; ++i)
            if (mask[i].included != 0) DrawPointMarker(i, 0);
    } else if (st.deviceType != 0) {
        // For device type 0 the result display stops at the caption.
        if (pointsMode()) {
            const ResultSet& set = st.currentEye != 0 ? src_.storedFullOD : src_.storedFullOS;
            for (int i = 0; i < kPoints; ++i)
                if (set[i].examined == 1) DrawPointMarker(i, set[i].resultClass);
        } else {
            DrawResultAreas();
        }
    }
    notify(image_.rect());
}

void ScreenChart::DrawPointMarker(int index, unsigned code) {
    if (index < 0 || index >= kPoints) return;
    static constexpr plat::Color kMarker[7] = {plat::kWhite, plat::kLime,  plat::kYellow, plat::kRed,
                                               plat::kBlack, plat::kBlue,  plat::kAqua};
    plat::Canvas& c = *canvas_;
    c.setPenWidth(1);
    c.setPenColor(plat::kBlack);
    // A code above 6 keeps the brush the canvas already has.
    if (code <= 6) c.setBrushColor(kMarker[code]);
    const PixelPoint p = positions_[index];
    c.rectangle(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
    c.setPenColor(plat::kBlack);
    c.setBrushColor(plat::kWhite);
    notify(QRect(p.x - 5, p.y - 5, 10, 10));
}

// currentEye is set first because the redraw and the choice of markers read it. The two texts are
// assigned in either case but drawn only for a complete eye, and after the redraw, which would
// erase them.
void ScreenChart::eyeButton(uint8_t eye) {
    ExamState& st = src_.state;
    st.currentEye = eye;
    RedrawChart();
    const bool complete = (eye == kEyeOD ? st.odComplete : st.osComplete) == 1;
    DrawPointMarkers(complete);
    if (eye == kEyeOD) {
        reliability_ = reliabilityText(eye, st.fixChecksOD, st.fixLossesOD);
        level_ = levelText(st.startLevelOD);
    } else {
        reliability_ = reliabilityText(eye, st.fixChecksOS, st.fixLossesOS);
        level_ = levelText(st.startLevelOS);
    }
    plat::Canvas& c = *canvas_;
    c.setFontSize(20);
    if (complete) {
        c.textOut(10, 50, reliability_);
        c.textOut(image_.width() - 40, 50, level_);
    }
    notify(image_.rect());
}

void ScreenChart::Button2Click() { eyeButton(kEyeOD); }
void ScreenChart::Button1Click() { eyeButton(kEyeOS); }

}  // namespace lv
