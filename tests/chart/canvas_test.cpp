// The canvas rules the chart formulas rely on, each on a small image.
#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::PainterCanvas;

namespace {

// White everywhere, so a pixel that differs was painted by the canvas. RGB32 has no transparency
// to blend with.
QImage whiteImage(int w, int h) {
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(Qt::white);
    return im;
}

// Pure red (grey 87) and pure blue (39) count as dark too, so beside such a fill this cannot tell
// the fill from a black outline. Yellow (215) does not.
bool dark(const QImage& im, int x, int y) { return qGray(im.pixel(x, y)) < 128; }
// pixel() returns alpha 255 in the top byte; masking it off allows comparison with plain 0xrrggbb
// values.
QRgb px(const QImage& im, int x, int y) { return im.pixel(x, y) & 0xffffff; }

}  // namespace

TEST(Canvas, RectangleLeavesOutRightAndBottomAndNormalisesCorners) {
    for (bool crossed : {false, true}) {
        QImage im = whiteImage(20, 20);
        {
            // The inner block destroys the canvas before the pixels are read. The other image
            // tests mostly follow the same pattern.
            PainterCanvas c(&im);
            c.setBrushColor(plat::kRed);
            // Crossed corners must cover the same pixels as ordered ones, columns and rows 5 to
            // 14.
            if (crossed) c.rectangle(15, 15, 5, 5);
            else c.rectangle(5, 5, 15, 15);
        }
        EXPECT_TRUE(dark(im, 5, 5));
        EXPECT_TRUE(dark(im, 14, 14));
        EXPECT_FALSE(dark(im, 15, 10)) << "right edge is left out";
        EXPECT_FALSE(dark(im, 10, 15)) << "bottom edge is left out";
        EXPECT_EQ(px(im, 10, 10), 0xff0000u) << "filled with the brush";
    }
}

TEST(Canvas, ClearBrushLeavesTheInside) {
    QImage im = whiteImage(20, 20);
    // A blue marker inside the outline: a fill in any other colour, even white on the white image,
    // would wipe it out.
    im.setPixel(10, 10, qRgb(0, 0, 255));
    {
        PainterCanvas c(&im);
        c.setBrushStyle(plat::BrushStyle::Clear);
        c.rectangle(5, 5, 15, 15);
    }
    EXPECT_EQ(px(im, 10, 10), 0x0000ffu);
    // The pen still draws the outline although the brush is clear.
    EXPECT_TRUE(dark(im, 5, 10));
}

TEST(Canvas, EllipseStaysInsideItsBox) {
    QImage im = whiteImage(30, 30);
    {
        PainterCanvas c(&im);
        // The box's right and bottom edges are left out here as well, so the last painted column
        // and row are 15 and the middle is pixel 10.
        c.ellipse(5, 5, 16, 16);  // covers 5..15
    }
    EXPECT_TRUE(dark(im, 5, 10));
    EXPECT_TRUE(dark(im, 15, 10));
    EXPECT_TRUE(dark(im, 10, 5));
    EXPECT_TRUE(dark(im, 10, 15));
    EXPECT_FALSE(dark(im, 16, 10));
    EXPECT_FALSE(dark(im, 10, 16));
    EXPECT_FALSE(dark(im, 10, 10));
}

TEST(Canvas, LineLeavesOutItsEndPixelWidePensAreRound) {
    QImage im = whiteImage(40, 20);
    {
        PainterCanvas c(&im);
        // Paints columns 2 to 9; the end point (10, 2) stays white. The slanting line below must
        // leave out (10, 8) in the same way.
        c.line(2, 2, 10, 2);
        c.line(2, 5, 10, 8);
        c.setPenWidth(5);
        c.line(10, 14, 30, 14);
    }
    EXPECT_TRUE(dark(im, 2, 2));
    EXPECT_TRUE(dark(im, 9, 2));
    EXPECT_FALSE(dark(im, 10, 2));
    EXPECT_FALSE(dark(im, 10, 8));
    // Round caps reach past the ends, but not into the corners of a square cap.
    EXPECT_TRUE(dark(im, 31, 14));
    EXPECT_TRUE(dark(im, 8, 14));
    // With a pen 5 wide the cap's radius is 2.5. The pixel (31, 14) is 1 from the end point (30,
    // 14) and is covered, while (32, 16) is about 2.8 away and is not; a square cap would cover
    // it.
    EXPECT_FALSE(dark(im, 32, 16));
}

TEST(Canvas, NoAntialiasingOnImages) {
    QImage im = whiteImage(40, 40);
    {
        PainterCanvas c(&im);
        c.setPenWidth(2);
        // Slanting lines, curves and glyphs are where smoothing would leave grey pixels.
        c.line(1, 1, 37, 23);
        c.ellipse(3, 3, 35, 30);
        c.setFontSize(12);
        c.textOut(5, 10, QStringLiteral("Ab°"));
    }
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QRgb p = px(im, x, y);
            // ASSERT stops at the first grey pixel, so a smoothed image gives one message with its
            // position instead of hundreds.
            ASSERT_TRUE(p == 0 || p == 0xffffff) << x << "," << y;
        }
}

TEST(Canvas, ArcRunsCounterClockwiseBetweenRays) {
    // Upper half of a circle: from the ray through the right end to the ray through the left end.
    QImage im = whiteImage(40, 40);
    {
        PainterCanvas c(&im);
        // The first four numbers are the box, then come a point on the start ray and a point on
        // the end ray. Going counter-clockwise from the right end to the left end passes over the
        // top; swapping the two points would give the lower half.
        c.arc(5, 5, 35, 35, 35, 20, 5, 20);
    }
    EXPECT_TRUE(dark(im, 20, 5));
    int below = 0;
    // Starts a few rows below the rays at y 20, which leaves room for rounding at the arc's two
    // ends.
    for (int y = 23; y < 40; ++y)
        for (int x = 0; x < 40; ++x) below += dark(im, x, y);
    EXPECT_EQ(below, 0);

    // The lower part of a taller ellipse: rays turned into the ellipse's own angles, so the arc
    // ends where the rays through the box's side points meet it, just above the box centre.
    QImage low = whiteImage(60, 80);
    {
        PainterCanvas c(&low);
        // Here the start ray points left and the end ray right, so counter-clockwise leads down
        // through the bottom.
        c.arc(10, 10, 50, 70, 10, 30, 50, 30);  // box centre (29.5, 39.5), rays slightly upward
    }
    EXPECT_TRUE(dark(low, 29, 69) || dark(low, 30, 69));  // bottom of the ellipse
    int top = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 60; ++x) top += dark(low, x, y);
    EXPECT_EQ(top, 0) << "nothing above the rays";
    bool nearRayEnd = false;  // the left ray meets the ellipse a little above y 39
    // The left ray runs from (29.5, 39.5) towards (10, 30) and crosses the ellipse near (11, 30).
    // Rows 33 to 39 at the left side are therefore on the arc, and one dark pixel among them is
    // enough.
    for (int y = 33; y <= 39; ++y) nearRayEnd |= dark(low, 10, y) || dark(low, 11, y);
    EXPECT_TRUE(nearRayEnd);
}

TEST(Canvas, PolyBezierDrawsCubicSegmentsWithoutClosing) {
    QImage im = whiteImage(60, 40);
    // Seven points make two curves: a start point, then two control points and an end point for
    // each. The end (25, 30) of the first curve is the start of the second.
    const QPoint pts[7] = {{5, 30}, {5, 5}, {25, 5}, {25, 30}, {25, 35}, {50, 35}, {55, 30}};
    {
        PainterCanvas c(&im);
        c.polyBezier(pts, 7);
    }
    EXPECT_TRUE(dark(im, 5, 29) || dark(im, 5, 30));
    // Halfway along, the first curve is at x = (5 + 3*5 + 3*25 + 25) / 8 = 15 and y = (30 + 3*5 +
    // 3*5 + 30) / 8 = 11.25, so row 11 or 12 may hold it.
    EXPECT_TRUE(dark(im, 15, 11) || dark(im, 15, 12));  // the first curve's top
    EXPECT_FALSE(dark(im, 5, 5)) << "control points are not on the curve";
    // A closing segment would run along row 30 from (55, 30) to (5, 30). The second curve itself
    // passes x 30 lower down, near row 33.
    EXPECT_FALSE(dark(im, 30, 30)) << "no closing segment from the last point to the first";
}

TEST(Canvas, PolygonFillsAlternateAndCloses) {
    QImage im = whiteImage(60, 60);
    // A pentagram: its centre lies inside twice and stays empty with the alternate rule.
    const QPoint star[5] = {{30, 2}, {47, 55}, {3, 21}, {57, 21}, {13, 55}};
    {
        PainterCanvas c(&im);
        c.setBrushColor(plat::kRed);
        c.polygon(star, 5);
    }
    EXPECT_EQ(px(im, 30, 32), 0xffffffu);
    // The upper arm lies inside the outline once, so it is filled.
    EXPECT_EQ(px(im, 30, 12), 0xff0000u);
    bool closing = false;  // the edge from the last vertex (13, 55) back to the first (30, 2)
    for (int x = 20; x <= 23; ++x) closing |= dark(im, x, 28);
    EXPECT_TRUE(closing);
}

TEST(Canvas, TextCellAtThePointPaintedWithASolidBrush) {
    QImage im = whiteImage(80, 40);
    int w = 0, h = 0;
    {
        PainterCanvas c(&im);
        c.setFontSize(12);
        c.setFontColor(plat::kBlue);
        c.setBrushColor(plat::kYellow);
        // Measured on the same canvas and with the same font as the drawing, because the checks
        // below locate the cell's edges from w and h.
        w = c.textWidth(QStringLiteral("WW"));
        h = c.textHeight(QStringLiteral("WW"));
        c.textOut(10, 5, QStringLiteral("WW"));
        c.setBrushStyle(plat::BrushStyle::Clear);
        c.textOut(50, 5, QStringLiteral("W"));
    }
    EXPECT_EQ(px(im, 10, 5), 0xffff00u);
    // The cell covers columns 10 to 10 + w - 1 and rows 5 to 5 + h - 1; the next column must still
    // be white.
    EXPECT_EQ(px(im, 10 + w - 1, 5 + h - 1), 0xffff00u);
    EXPECT_EQ(px(im, 10 + w, 5), 0xffffffu);
    EXPECT_EQ(px(im, 9, 5 + h / 2), 0xffffffu);
    bool blue = false, yellowAtClear = false;
    for (int y = 5; y < 5 + h; ++y)
        for (int x = 10; x < 10 + w; ++x) blue |= px(im, x, y) == 0x0000ffu;
    for (int y = 0; y < 40; ++y)
        for (int x = 48; x < 80; ++x) yellowAtClear |= px(im, x, y) == 0xffff00u;
    EXPECT_TRUE(blue) << "text in the font's colour";
    EXPECT_FALSE(yellowAtClear) << "a clear brush paints no cell";
}

TEST(Canvas, TextMetrics) {
    QImage im = whiteImage(10, 10);
    PainterCanvas c(&im);
    c.setFontSize(8);
    const QFont f = plat::canvasFont(c.font(), im.logicalDpiY(), false);
    // 8 x 96 / 72 = 10.67, rounded to 11. At 192 dpi below, 21.33 becomes 21, so the size is
    // rounded to the nearest pixel.
    EXPECT_EQ(f.pixelSize(), 11) << "8 points at 96 dpi";
    EXPECT_EQ(c.textHeight(QStringLiteral("0°")), QFontMetrics(f, &im).height());
    // A and V are a classic kerning pair: with kerning the word would come out narrower than the
    // sum of its letters.
    EXPECT_EQ(c.textWidth(QStringLiteral("AVAV")),
              2 * c.textWidth(QStringLiteral("A")) + 2 * c.textWidth(QStringLiteral("V")))
        << "advances summed without kerning";
    // A cell height asks for the cell, not the character size.
    c.setFontHeight(30);
    EXPECT_LE(c.textHeight(QStringLiteral("OD")), 30);
    // The cell may fall a few pixels short of the height asked for, but must not exceed it.
    EXPECT_GE(c.textHeight(QStringLiteral("OD")), 27);
    // Points scale with the device's resolution.
    QImage hi = whiteImage(10, 10);
    hi.setDotsPerMeterX(7559);  // 192 dpi
    hi.setDotsPerMeterY(7559);
    PainterCanvas ch(&hi);
    ch.setFontSize(8);
    EXPECT_EQ(plat::canvasFont(ch.font(), hi.logicalDpiY(), false).pixelSize(), 21);
}

TEST(Canvas, StateStaysBetweenOperations) {
    QImage im = whiteImage(30, 30);
    {
        PainterCanvas c(&im);
        c.setPenColor(plat::kRed);
        c.setBrushColor(plat::kBlue);
        c.rectangle(2, 2, 10, 10);
        c.ellipse(12, 12, 28, 28);
        EXPECT_EQ(c.penColor(), plat::kRed);
        EXPECT_EQ(c.brushColor(), plat::kBlue);
    }
    // The rectangle's left edge shows the pen and the ellipse's middle the brush, so the second
    // shape was drawn with the state set before the first.
    EXPECT_EQ(px(im, 2, 5), 0xff0000u);
    EXPECT_EQ(px(im, 20, 20), 0x0000ffu);
}

TEST(Canvas, SameClassDrawsOnAPrinterPage) {
    // Declared before the printer and so destroyed after it: the folder still exists while the
    // printer is shut down.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    int h = 0;
    {
        // The canvas must be gone before the file size is checked, since a PDF is finished only
        // when painting on the printer ends.
        PainterCanvas c(&printer);
        c.setFontSize(8);
        h = c.textHeight(QStringLiteral("0"));
        c.ellipse(100, 100, 1000, 1000);
        c.textOut(100, 1100, QStringLiteral("ОD"));
        EXPECT_GT(c.width(), 3000);
    }
    EXPECT_GT(h, 40) << "8 points at the printer's resolution";
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("page.pdf"))).size(), 0);
}

TEST(Canvas, RecorderKeepsOperationsWithTheirStateAndForwards) {
    QImage im = whiteImage(20, 20);
    PainterCanvas target(&im);
    plat::RecordingCanvas rec(20, 20, &target);
    rec.setPenWidth(2);
    rec.setBrushColor(plat::kRed);
    rec.rectangle(2, 2, 12, 12);
    rec.textOut(1, 1, QStringLiteral("x"));
    // Setters add no operation of their own; their values show up in the state stored with each
    // drawing call. ASSERT guards the indexing that follows.
    ASSERT_EQ(rec.ops().size(), 2u);
    EXPECT_EQ(rec.ops()[0].name, "rectangle");
    EXPECT_EQ(rec.ops()[0].args, (std::vector<int>{2, 2, 12, 12}));
    EXPECT_EQ(rec.ops()[0].state.penWidth, 2);
    EXPECT_EQ(rec.ops()[0].state.brushColor, plat::kRed);
    EXPECT_EQ(rec.ops()[1].text, QStringLiteral("x"));
    // Read from the target's image, so the recorder passed on the brush as well as the rectangle.
    EXPECT_EQ(px(im, 7, 7), 0xff0000u);
}
