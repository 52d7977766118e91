// The printed area map: the walk over an eye's results, pen and brush per class, the vertices of
// worked cells on a 500-pixel chart, failure, and renders of all four variants.
#include "report/AreaMap.h"

#include "chart/ChartCore.h"
#include "common/AreaCellsSmall.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace lv;

namespace {

ChartGeometry frameAt(int cx, int cy, int radius) {
    ChartGeometry g;
    g.centreX = cx;
    g.centreY = cy;
    g.radius = radius;
    return g;
}

std::vector<PixelPoint> vertices(const plat::RecordingCanvas::Op& op) {
    std::vector<PixelPoint> out;
    for (size_t i = 0; i + 1 < op.args.size(); i += 2) out.push_back({op.args[i], op.args[i + 1]});
    return out;
}

ResultSet only(int index, uint8_t cls) {
    ResultSet r{};
    r[index].examined = 1;
    r[index].resultClass = cls;
    return r;
}

std::vector<plat::RecordingCanvas::Op> polygonsOf(const ResultSet& results, uint8_t eye, uint8_t device,
                                                  uint8_t grey = 0) {
    plat::RecordingCanvas c(2000, 2000);
    EXPECT_TRUE(DrawAreaMap(c, frameAt(1000, 1000, 500), results, eye, device, grey));
    return c.opsNamed("polygon");
}

class ThrowingCanvas : public plat::RecordingCanvas {
public:
    explicit ThrowingCanvas(int okPolygons) : RecordingCanvas(2000, 2000), left_(okPolygons) {}
    void polygon(const QPoint* points, int count) override {
        if (left_-- == 0) throw std::runtime_error("printer gone");
        RecordingCanvas::polygon(points, count);
    }

private:
    int left_;
};

}  // namespace

TEST(AreaMap, NothingDrawnWithoutAnExaminedClassAndFinalState) {
    ResultSet r{};
    r[1].examined = 1;  // class 0
    r[2].resultClass = 2;  // not examined
    r[pointIndex(1, 8)].examined = 1;  // full left eye: no cell there
    r[pointIndex(1, 8)].resultClass = 3;
    r[pointIndex(0, 60)].examined = 1;  // beyond the quadrant's range
    r[pointIndex(0, 60)].resultClass = 4;
    plat::RecordingCanvas c(2000, 2000);
    c.setPenWidth(5);
    c.setPenColor(plat::kRed);
    c.setBrushColor(plat::kAqua);
    EXPECT_TRUE(DrawAreaMap(c, frameAt(1000, 1000, 500), r, kEyeOS, kDeviceFull, 0));
    EXPECT_TRUE(c.opsNamed("polygon").empty());
    EXPECT_EQ(c.penWidth(), 2);
    EXPECT_EQ(c.penColor(), plat::kBlack);
    EXPECT_EQ(c.brushColor(), plat::kWhite);
    EXPECT_EQ(c.brushStyle(), plat::BrushStyle::Clear);
}

TEST(AreaMap, ClassColoursAndGreyTones) {
    ResultSet r{};
    for (int k = 1; k <= 4; ++k) {
        r[k].examined = 1;
        r[k].resultClass = static_cast<uint8_t>(k);
    }
    const struct { uint8_t grey; std::array<plat::Color, 4> brush; } cases[] = {
        {0, {plat::kLime, plat::kYellow, plat::kRed, plat::kBlack}},
        {1, {plat::kWhite, plat::kSilver, plat::kGray, plat::kBlack}},
        {2, {plat::kWhite, plat::kSilver, plat::kGray, plat::kBlack}},
    };
    for (const auto& c : cases) {
        for (uint8_t device : {kDeviceFull, kDeviceShort}) {
            const auto ops = polygonsOf(r, kEyeOD, device, c.grey);
            ASSERT_EQ(ops.size(), 4u);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(ops[k].state.brushColor, c.brush[k]) << "grey " << int(c.grey) << " class " << k + 1;
                EXPECT_EQ(ops[k].state.brushStyle, plat::BrushStyle::Solid);
                EXPECT_EQ(ops[k].state.penColor, plat::kBlack);
                EXPECT_EQ(ops[k].state.penWidth, 2);
            }
        }
    }
}

TEST(AreaMap, ClassAboveFourTakesTheBrushAsItIs) {
    ResultSet r{};
    auto set = [&](int i, uint8_t cls) {
        r[i].examined = 1;
        r[i].resultClass = cls;
    };
    set(0, 7);                   // first cell: the canvas's brush as the call found it
    set(1, 3);                   // red
    set(pointIndex(1, 8), 2);    // no cell, but the brush turns yellow
    set(pointIndex(1, 9), 6);    // drawn yellow
    plat::RecordingCanvas c(2000, 2000);
    c.setBrushColor(plat::kAqua);
    c.setBrushStyle(plat::BrushStyle::Clear);
    c.setPenColor(plat::kBlue);
    ASSERT_TRUE(DrawAreaMap(c, frameAt(1000, 1000, 500), r, kEyeOS, kDeviceFull, 0));
    const auto ops = c.opsNamed("polygon");
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].state.brushColor, plat::kAqua);
    EXPECT_EQ(ops[0].state.brushStyle, plat::BrushStyle::Clear);
    EXPECT_EQ(ops[0].state.penColor, plat::kBlack);
    EXPECT_EQ(ops[1].state.brushColor, plat::kRed);
    EXPECT_EQ(ops[2].state.brushColor, plat::kYellow);
    EXPECT_EQ(ops[2].state.brushStyle, plat::BrushStyle::Solid);
}

TEST(AreaMap, CellsDrawnPerQuadrantAndLayout) {
    auto examined = [](int firstQ, int lastQ, int lastSlot) {
        ResultSet r{};
        for (int q = firstQ; q <= lastQ; ++q)
            for (int p = 0; p <= lastSlot; ++p) {
                r[pointIndex(q, p)].examined = 1;
                r[pointIndex(q, p)].resultClass = 1;
            }
        return r;
    };
    // Right eye, full layout: 42 + 50 cells above the centre, 53 + 44 below it.
    EXPECT_EQ(polygonsOf(examined(0, 1, 49), kEyeOD, kDeviceFull).size(), 92u);
    EXPECT_EQ(polygonsOf(examined(2, 3, 52), kEyeOD, kDeviceFull).size(), 97u);
    for (uint8_t eye : {kEyeOS, kEyeOD}) {
        EXPECT_EQ(polygonsOf(examined(0, 3, 77), eye, kDeviceFull).size(), 189u);
        EXPECT_EQ(polygonsOf(examined(0, 3, 77), eye, kDeviceShort).size(), 206u);
    }
    // A short-type and a full-type print of the narrow upper side give the same picture.
    for (uint8_t eye : {kEyeOD, kEyeOS}) {
        const int q = eye == kEyeOD ? 0 : 1;
        const ResultSet narrow = examined(q, q, 77);
        const auto full = polygonsOf(narrow, eye, kDeviceFull);
        const auto small = polygonsOf(narrow, eye, kDeviceShort);
        ASSERT_EQ(full.size(), 42u);
        ASSERT_EQ(small.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i) EXPECT_EQ(full[i].args, small[i].args) << i;
    }
}

TEST(AreaMap, WorkedVerticesOnA500PixelChart) {
    // Centre (1000, 1000), radius 500: scale 498, B8/9 288.84, R2 459.156, R4 434.256, outline
    // starting radius 354.576.
    const struct {
        uint8_t eye, device;
        int index;
        size_t count;
        std::vector<std::pair<int, PixelPoint>> at;  // vertex number, page point
    } cases[] = {
        // B8/9 at 0 degrees, outline point 0 left of the centre, B8/9 at 7.5 degrees.
        {kEyeOD, kDeviceFull, 48, 18, {{0, {711, 1000}}, {1, {646, 1000}}, {17, {713, 962}}}},
        // Upper left 7: B8/9 on the vertical meridian, the downward run from O240 to O180.
        {kEyeOS, kDeviceShort, 7, 65, {{0, {1000, 711}}, {3, {788, 633}}, {63, {1000, 613}}, {64, {1000, 711}}}},
        {kEyeOS, kDeviceShort, 62, 30, {{0, {715, 672}}, {1, {648, 744}}, {28, {709, 665}}, {29, {715, 672}}}},
        {kEyeOS, kDeviceShort, 76, 11, {{0, {541, 971}}, {1, {540, 1000}}, {2, {501, 1000}}}},
        {kEyeOS, kDeviceShort, 305, 33, {{31, {539, 1186}}}},
        // The right eye's mirrored side: outline points reflected about x = cx.
        {kEyeOD, kDeviceShort, pointIndex(2, 76), 11, {{0, {1458, 1028}}, {1, {1459, 1000}}, {2, {1499, 1000}}}},
        {kEyeOD, kDeviceShort, 241, 64, {{0, {1000, 1288}}, {1, {1000, 1439}}, {61, {805, 1338}}}},
        // Right eye, full layout: upper right 8 touches the vertical meridian above the centre,
        // lower right 51 ends on it below the centre.
        {kEyeOD, kDeviceFull, 86, 48, {{0, {1000, 643}}, {1, {1000, 613}}, {47, {1136, 670}}}},
        {kEyeOD, kDeviceFull, 207, 48, {{0, {1156, 1376}}, {46, {1000, 1439}}, {47, {1000, 1407}}}},
    };
    for (const auto& c : cases) {
        const auto ops = polygonsOf(only(c.index, 2), c.eye, c.device);
        ASSERT_EQ(ops.size(), 1u) << c.index;
        const auto v = vertices(ops[0]);
        ASSERT_EQ(v.size(), c.count) << c.index;
        for (auto [k, p] : c.at) EXPECT_EQ(v[k], p) << "index " << c.index << " vertex " << k;
    }
    // Slots without a cell draw nothing, whatever the class.
    const struct { uint8_t eye, device; int index; } none[] = {
        {kEyeOD, kDeviceFull, 8},   {kEyeOD, kDeviceFull, 260}, {kEyeOS, kDeviceFull, 182},
        {kEyeOS, kDeviceShort, 52}, {kEyeOD, kDeviceShort, pointIndex(1, 60)}, {kEyeOD, kDeviceShort, 164},
    };
    for (const auto& c : none) EXPECT_TRUE(polygonsOf(only(c.index, 4), c.eye, c.device).empty()) << c.index;
    EXPECT_EQ(polygonsOf(only(182, 4), kEyeOD, kDeviceFull).size(), 1u);
}

TEST(AreaMap, FailureStopsTheDrawingAndKeepsTheBrush) {
    ResultSet r{};
    for (int i : {0, 1, 2}) {
        r[i].examined = 1;
        r[i].resultClass = static_cast<uint8_t>(i + 2);
    }
    ThrowingCanvas c(1);
    EXPECT_FALSE(DrawAreaMap(c, frameAt(1000, 1000, 500), r, kEyeOS, kDeviceShort, 0));
    EXPECT_EQ(c.opsNamed("polygon").size(), 1u);
    EXPECT_EQ(c.brushColor(), plat::kRed);  // the class of the cell that failed
    EXPECT_EQ(c.brushStyle(), plat::BrushStyle::Solid);
}

TEST(AreaMap, RendersOfBothLayoutsEyesAndTones) {
    const QString dir = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + QStringLiteral("/renders");
    QDir().mkpath(dir);
    const int cx = 700, cy = 700, R = 600;
    ChartGeometry g = frameAt(cx, cy, R);
    fillChartRings(g, 0);
    // Slot 1 black at the centre, slot 76 (small layout's outermost cell on the wide side) class 2,
    // slot 38 (the full layout's cell there) class 3, the rest by index.
    ResultSet results{};
    for (int i = 0; i < kPoints; ++i) {
        results[i].examined = 1;
        results[i].resultClass = static_cast<uint8_t>(1 + (i * 7 / 3) % 4);
        if (slotOf(i) == 1) results[i].resultClass = 4;
        if (slotOf(i) == 76) results[i].resultClass = 2;
        if (slotOf(i) == 38) results[i].resultClass = 3;
    }
    auto at = [](const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
    for (uint8_t device : {kDeviceFull, kDeviceShort}) {
        for (uint8_t eye : {kEyeOS, kEyeOD}) {
            for (uint8_t grey : {0, 1}) {
                QImage img(2 * cx, 2 * cy, QImage::Format_RGB32);
                img.fill(Qt::white);
                {
                    plat::PainterCanvas c(&img);
                    drawChartRings(c, g, printRingStyle(device));
                    FieldOutline outline;
                    BuildFieldOutline(cx, cy, g.referenceDiameter, eye, outline, OutlineRadians::DoubleDivide);
                    drawFieldOutline(c, outline, 2);
                    ASSERT_TRUE(DrawAreaMap(c, g, results, eye, device, grey));
                }
                const QString name = QStringLiteral("%1/areamap_%2_%3_%4.png")
                                         .arg(dir, device == kDeviceFull ? "full" : "small",
                                              eye == kEyeOD ? "od" : "os", grey ? "grey" : "colour");
                EXPECT_TRUE(img.save(name)) << name.toStdString();
                const plat::Color c2 = grey ? plat::kSilver : plat::kYellow;
                const plat::Color c3 = grey ? plat::kGray : plat::kRed;
                // Near the centre, in every quadrant: slot 1, black.
                for (int sx : {-1, 1})
                    for (int sy : {-1, 1}) EXPECT_EQ(at(img, cx + 12 * sx, cy + 12 * sy), plat::kBlack);
                // On the wide side between ring 2 and the outline, a degree above the meridian.
                const int wide = eye == kEyeOS ? -1 : 1;
                EXPECT_EQ(at(img, cx + wide * 575, cy - 10), device == kDeviceFull ? c3 : c2)
                    << name.toStdString();
                // The same place on the narrow side lies beyond the outline: untouched.
                EXPECT_EQ(at(img, cx - wide * 575, cy - 10), plat::kWhite) << name.toStdString();
            }
        }
    }
}
