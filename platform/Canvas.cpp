/*
 * Draws shapes and text through QPainter and, in a second canvas, logs them. Setters of the base
 * class only change state_; PainterCanvas carries that state to its painter at the start of each
 * drawing call, through applyPenBrush for shapes and currentFont for text. Drawing and measuring
 * text share canvasFont and the per-glyph advances, so a measured width matches the painted cell.
 * RecordingCanvas stores a snapshot for each drawing call, then copies its whole state to the
 * forward canvas, if there is one, and repeats the call there.
 */
#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace plat {

namespace {

QColor qcolor(Color c) { return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff); }

// Box of a rectangle or ellipse call: corners normalised, right and bottom edges left out.
QRect boxOf(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // QPainter's outline of a QRect reaches one pixel past its width and height, hence the extra
    // -1: corners 10 and 20 give a width of 9, and a one-pixel pen covers pixels 10 to 19.
    return QRect(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
}

// Pixel size whose cell height is the largest not above the wanted height.
int pixelSizeForCellHeight(const QFont& base, int height, int dpiY) {
    // The search builds a font for each size it tries, so results are kept for the life of the
    // process, keyed by everything that changes between calls.
    static std::map<std::tuple<QString, int, int>, int> cache;
    const auto key = std::make_tuple(base.family(), height, dpiY);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
    int best = 1;
    // Stops at the first size that is too tall, relying on the cell height not shrinking as the
    // pixel size grows. If even one pixel is too tall, the result is still 1.
    for (int px = 1; px <= std::max(2, height * 2); ++px) {
        QFont f = base;
        f.setPixelSize(px);
        if (QFontMetrics(f, &probe).height() <= height) best = px;
        else break;
    }
    cache.emplace(key, best);
    return best;
}

}  // namespace

void forEachGlyph(const QString& text, const std::function<void(const QString&)>& f) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character in two UTF-16 units and must stay together to be
        // drawn; a high surrogate at the very end is passed on alone.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        f(text.mid(i, pair ? 2 : 1));
        if (pair) ++i;
    }
}

int advanceSum(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    forEachGlyph(text, [&](const QString& g) { w += fm.horizontalAdvance(g); });
    return w;
}

QFont canvasFont(const FontSpec& spec, int dpiY, bool antialias) {
    QFont f;
    f.setKerning(false);
    f.setStyleStrategy(antialias ? QFont::PreferDefault : QFont::NoAntialias);
    if (spec.byHeight) {
        f.setPixelSize(pixelSizeForCellHeight(f, std::max(1, spec.height), dpiY));
    } else {
        // Points to pixels by the device's resolution, rounded as the window system does.
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size * dpiY / 72.0))));
    }
    return f;
}

// ---- PainterCanvas ----

PainterCanvas::PainterCanvas(QPaintDevice* device)
    : device_(device), antialias_(device->devType() != QInternal::Image), dpiY_(device->logicalDpiY()) {
    painter_.begin(device);
    painter_.setRenderHint(QPainter::Antialiasing, antialias_);
    painter_.setRenderHint(QPainter::TextAntialiasing, antialias_);
}

PainterCanvas::~PainterCanvas() {
    // painter() hands the painter out, so a caller may already have ended it.
    if (painter_.isActive()) painter_.end();
}

int PainterCanvas::width() const { return device_->width(); }
int PainterCanvas::height() const { return device_->height(); }

// Must run before each shape: the setters never touch the painter, and textOut leaves its own pen
// in it.
void PainterCanvas::applyPenBrush() {
    // Qt takes width 0 as a cosmetic pen, so anything below 1 is drawn as 1.
    const int w = std::max(1, state_.penWidth);
    QPen pen(qcolor(state_.penColor), w, Qt::SolidLine, w > 1 ? Qt::RoundCap : Qt::FlatCap,
             w > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    painter_.setPen(pen);
    if (state_.brushStyle == BrushStyle::Solid) painter_.setBrush(qcolor(state_.brushColor));
    else painter_.setBrush(Qt::NoBrush);
}

const QFont& PainterCanvas::currentFont() {
    // The font is rebuilt only when the spec differs from the one it was made for; fontValid_
    // covers the first call, when the default key could already equal the state.
    if (!fontValid_ || !(fontKey_ == state_.font)) {
        FontSpec key = state_.font;
        font_ = canvasFont(key, dpiY_, antialias_);
        fontKey_ = key;
        fontValid_ = true;
    }
    return font_;
}

void PainterCanvas::rectangle(int x1, int y1, int x2, int y2) {
    applyPenBrush();
    painter_.drawRect(boxOf(x1, y1, x2, y2));
}

void PainterCanvas::ellipse(int x1, int y1, int x2, int y2) {
    applyPenBrush();
    painter_.drawEllipse(boxOf(x1, y1, x2, y2));
}

void PainterCanvas::line(int x1, int y1, int x2, int y2) {
    applyPenBrush();
    painter_.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    applyPenBrush();
    const QRect box = boxOf(x1, y1, x2, y2);
    // An arc is an outline only, so the brush just applied is taken off again.
    painter_.setBrush(Qt::NoBrush);
    if (xs == xe && ys == ye) {  // equal rays: the whole ellipse
        painter_.drawEllipse(box);
        return;
    }
    // The ellipse's own pixels, kept only in the counter-clockwise wedge between the two rays
    // from the box centre: the arc then starts and ends where the rays meet the ellipse, on the
    // same pixels as the ellipse operation.
    const double cx = (box.left() + box.right() + 1) / 2.0;
    // QRect's bottom() is top + height - 1, so the added 1 gives the true middle: top 10 and
    // height 9 give 14.5.
    const double cy = (box.top() + box.bottom() + 1) / 2.0;
    const double start = std::atan2(cy - ys, xs - cx);
    // Screen y grows downwards, so cy - y flips it and angles grow counter-clockwise. A span of
    // zero or less gets a full turn added: from straight up (π/2) to the right (0) is -π/2, which
    // becomes 3π/2.
    double span = std::atan2(cy - ye, xe - cx) - start;
    while (span <= 0) span += 2 * M_PI;
    // The wedge's rim must lie beyond the ellipse and its pen, or the clip would cut the arc
    // itself.
    const double reach = 2.0 * (box.width() + box.height()) + 16 + state_.penWidth;
    QPolygonF wedge;
    wedge << QPointF(cx, cy);
    // One step for every 5 degrees or less, so a quarter turn takes about 18; the straight chords
    // between steps stay well outside the ellipse at this reach.
    const int steps = std::max(2, static_cast<int>(std::ceil(span / (M_PI / 36))));
    for (int i = 0; i <= steps; ++i) {
        const double t = start + span * i / steps;
        wedge << QPointF(cx + reach * std::cos(t), cy - reach * std::sin(t));
    }
    QPainterPath clip;
    clip.addPolygon(wedge);
    clip.closeSubpath();
    const bool clipped = painter_.hasClipping();
    const QPainterPath oldClip = painter_.clipPath();
    // A clip already set on the painter still applies, as the wedge is intersected with it;
    // afterwards it is put back, or clipping is switched off if there was none.
    painter_.setClipPath(clip, clipped ? Qt::IntersectClip : Qt::ReplaceClip);
    painter_.drawEllipse(box);
    if (clipped) painter_.setClipPath(oldClip);
    else painter_.setClipping(false);
}

void PainterCanvas::polyBezier(const QPoint* points, int count) {
    if (count < 4) return;
    applyPenBrush();
    QPainterPath path(points[0]);
    // Each segment starts where the last one ended and takes three more points: 7 points give two
    // segments, while with 6 the last two are ignored.
    for (int i = 1; i + 2 < count; i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
}

void PainterCanvas::polygon(const QPoint* points, int count) {
    if (count < 2) return;
    applyPenBrush();
    painter_.drawPolygon(points, count, Qt::OddEvenFill);
}

void PainterCanvas::textOut(int x, int y, const QString& text) {
    const QFont& f = currentFont();
    painter_.setFont(f);
    const QFontMetrics fm(f, device_);
    // The background goes down before the glyphs, which would otherwise be covered.
    if (state_.brushStyle == BrushStyle::Solid)
        painter_.fillRect(QRect(x, y, advanceSum(fm, text), fm.height()), qcolor(state_.brushColor));
    painter_.setPen(qcolor(state_.font.color));
    // Glyph by glyph on whole-pixel advances, so the text fills exactly the measured cell.
    int pen = x;
    forEachGlyph(text, [&](const QString& g) {
        // drawText places the baseline, so the ascent is added to make y the top of the cell.
        painter_.drawText(QPoint(pen, y + fm.ascent()), g);
        pen += fm.horizontalAdvance(g);
    });
}

int PainterCanvas::textWidth(const QString& text) { return advanceSum(QFontMetrics(currentFont(), device_), text); }

// The text is ignored: an empty string is as tall as any other.
int PainterCanvas::textHeight(const QString&) { return QFontMetrics(currentFont(), device_).height(); }

// ---- RecordingCanvas ----

RecordingCanvas::RecordingCanvas(int width, int height, Canvas* forward)
    : width_(width), height_(height), forward_(forward), metricsDevice_(1, 1, QImage::Format_RGB32) {}

std::vector<RecordingCanvas::Op> RecordingCanvas::opsNamed(const std::string& name) const {
    std::vector<Op> out;
    for (const Op& op : ops_)
        if (op.name == name) out.push_back(op);
    return out;
}

// Replaces the forward canvas's entire state, so pens, brushes or fonts set directly on that
// canvas do not survive the next call.
void RecordingCanvas::sync() {
    if (forward_) forward_->setState(state_);
}

void RecordingCanvas::record(const char* name, std::vector<int> args, const QString& text) {
    // The state is copied into the entry, so later setter calls leave recorded operations
    // unchanged.
    ops_.push_back({name, std::move(args), text, state_});
}

void RecordingCanvas::rectangle(int x1, int y1, int x2, int y2) {
    record("rectangle", {x1, y1, x2, y2});
    sync();
    if (forward_) forward_->rectangle(x1, y1, x2, y2);
}

void RecordingCanvas::ellipse(int x1, int y1, int x2, int y2) {
    record("ellipse", {x1, y1, x2, y2});
    sync();
    if (forward_) forward_->ellipse(x1, y1, x2, y2);
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2) {
    record("line", {x1, y1, x2, y2});
    sync();
    if (forward_) forward_->line(x1, y1, x2, y2);
}

void RecordingCanvas::arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    record("arc", {x1, y1, x2, y2, xs, ys, xe, ye});
    sync();
    if (forward_) forward_->arc(x1, y1, x2, y2, xs, ys, xe, ye);
}

void RecordingCanvas::polyBezier(const QPoint* points, int count) {
    std::vector<int> args;
    for (int i = 0; i < count; ++i) {
        args.push_back(points[i].x());
        args.push_back(points[i].y());
    }
    // Points are stored flat as x, y pairs, so the point count is half the number of arguments.
    // The call is recorded even when it has too few points for PainterCanvas to draw.
    record("polyBezier", std::move(args));
    sync();
    if (forward_) forward_->polyBezier(points, count);
}

void RecordingCanvas::polygon(const QPoint* points, int count) {
    std::vector<int> args;
    for (int i = 0; i < count; ++i) {
        args.push_back(points[i].x());
        args.push_back(points[i].y());
    }
    record("polygon", std::move(args));
    sync();
    if (forward_) forward_->polygon(points, count);
}

void RecordingCanvas::textOut(int x, int y, const QString& text) {
    record("textOut", {x, y}, text);
    sync();
    if (forward_) forward_->textOut(x, y, text);
}

int RecordingCanvas::textWidth(const QString& text) {
    if (forward_) {
        // Measuring is not recorded, but the forward canvas still needs the current font before it
        // can answer.
        sync();
        return forward_->textWidth(text);
    }
    return advanceSum(QFontMetrics(canvasFont(state_.font, 96, false), &metricsDevice_), text);
}

int RecordingCanvas::textHeight(const QString& text) {
    if (forward_) {
        sync();
        return forward_->textHeight(text);
    }
    return QFontMetrics(canvasFont(state_.font, 96, false), &metricsDevice_).height();
}

}  // namespace plat
