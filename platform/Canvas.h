#pragma once
// The drawing surface of the charts and printed pages: a canvas that keeps its pen, brush and font
// between operations, with the box, line, arc and text rules the chart formulas assume:
// - rectangle and ellipse leave out the right and bottom edges of their box; crossed corners are
//   normalised;
// - a line leaves out its end pixel; pens wider than 1 have round caps and joins;
// - arc takes a bounding box and start and end rays and runs counter-clockwise;
// - polyBezier draws 3n+1 points as n cubic segments without closing;
// - polygon fills with the alternate rule and closes itself;
// - textOut puts the top-left of the text cell at the point and paints the cell with the brush
//   when the brush is solid; text is drawn in the font's colour;
// - textHeight is the font's cell height, textWidth the sum of advances without kerning;
// - a font size in points becomes a pixel height by the device's resolution.
// PainterCanvas draws on any QPaintDevice (an image, a printer page); RecordingCanvas records
// every operation with the state it ran in, for tests, and can pass it on to another canvas.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

using Color = uint32_t;  // 0xRRGGBB
constexpr Color rgb(int r, int g, int b) {
    return (static_cast<Color>(r) << 16) | (static_cast<Color>(g) << 8) | static_cast<Color>(b);
}
constexpr Color kBlack = rgb(0, 0, 0);
constexpr Color kWhite = rgb(255, 255, 255);
constexpr Color kLime = rgb(0, 255, 0);
constexpr Color kGreen = rgb(0, 128, 0);
constexpr Color kYellow = rgb(255, 255, 0);
constexpr Color kRed = rgb(255, 0, 0);
constexpr Color kBlue = rgb(0, 0, 255);
constexpr Color kAqua = rgb(0, 255, 255);
constexpr Color kMaroon = rgb(128, 0, 0);
constexpr Color kSilver = rgb(192, 192, 192);
constexpr Color kGray = rgb(128, 128, 128);

enum class BrushStyle : uint8_t { Solid, Clear };

// A font is given either by its size in points or by its cell height in pixels.
struct FontSpec {
    int size = 8;         // points, when byHeight is false
    int height = 0;       // cell height in pixels, when byHeight is true
    bool byHeight = false;
    Color color = kBlack;
    bool operator==(const FontSpec&) const = default;
};

struct CanvasState {
    Color penColor = kBlack;
    int penWidth = 1;
    Color brushColor = kWhite;
    BrushStyle brushStyle = BrushStyle::Solid;
    FontSpec font;
    bool operator==(const CanvasState&) const = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    const CanvasState& state() const { return state_; }
    void setState(const CanvasState& s) { state_ = s; }

    void setPenColor(Color c) { state_.penColor = c; }
    Color penColor() const { return state_.penColor; }
    void setPenWidth(int w) { state_.penWidth = w; }
    int penWidth() const { return state_.penWidth; }
    void setBrushColor(Color c) { state_.brushColor = c; }
    Color brushColor() const { return state_.brushColor; }
    void setBrushStyle(BrushStyle s) { state_.brushStyle = s; }
    BrushStyle brushStyle() const { return state_.brushStyle; }
    void setFontSize(int points) {
        state_.font.size = points;
        state_.font.byHeight = false;
    }
    void setFontHeight(int pixels) {
        state_.font.height = pixels;
        state_.font.byHeight = true;
    }
    void setFontColor(Color c) { state_.font.color = c; }
    const FontSpec& font() const { return state_.font; }
    void setFont(const FontSpec& f) { state_.font = f; }

    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) = 0;
    virtual void polyBezier(const QPoint* points, int count) = 0;
    virtual void polygon(const QPoint* points, int count) = 0;
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;

protected:
    CanvasState state_;
};

// The Qt font for a spec on a device of this vertical resolution.
QFont canvasFont(const FontSpec& spec, int dpiY, bool antialias);
// Text width as the sum of the glyphs' whole-pixel advances, without kerning.
int advanceSum(const QFontMetrics& fm, const QString& text);
void forEachGlyph(const QString& text, const std::function<void(const QString&)>& f);

class PainterCanvas : public Canvas {
public:
    // Begins painting on the device; ends when destroyed. Antialiasing is off on images.
    explicit PainterCanvas(QPaintDevice* device);
    ~PainterCanvas() override;

    QPainter& painter() { return painter_; }
    QPaintDevice* device() const { return device_; }

    int width() const override;
    int height() const override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void ellipse(int x1, int y1, int x2, int y2) override;
    void line(int x1, int y1, int x2, int y2) override;
    void arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) override;
    void polyBezier(const QPoint* points, int count) override;
    void polygon(const QPoint* points, int count) override;
    void textOut(int x, int y, const QString& text) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;

private:
    void applyPenBrush();
    const QFont& currentFont();

    QPaintDevice* device_;
    QPainter painter_;
    bool antialias_;
    int dpiY_;
    FontSpec fontKey_{};
    QFont font_;
    bool fontValid_ = false;
};

// Records every operation with its arguments and the state it ran in. Measures text with the
// forward canvas when there is one, else with a 96-dpi device.
class RecordingCanvas : public Canvas {
public:
    struct Op {
        std::string name;
        std::vector<int> args;
        QString text;
        CanvasState state;
    };

    RecordingCanvas(int width, int height, Canvas* forward = nullptr);

    const std::vector<Op>& ops() const { return ops_; }
    void clear() { ops_.clear(); }
    // Operations of one kind, in order.
    std::vector<Op> opsNamed(const std::string& name) const;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void rectangle(int x1, int y1, int x2, int y2) override;
    void ellipse(int x1, int y1, int x2, int y2) override;
    void line(int x1, int y1, int x2, int y2) override;
    void arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) override;
    void polyBezier(const QPoint* points, int count) override;
    void polygon(const QPoint* points, int count) override;
    void textOut(int x, int y, const QString& text) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;

private:
    void record(const char* name, std::vector<int> args, const QString& text = QString());
    void sync();

    int width_;
    int height_;
    Canvas* forward_;
    std::vector<Op> ops_;
    QImage metricsDevice_;
};

}  // namespace plat
