// The main window's chart: recorded coordinates against the worked 600 x 600 figures, pixel
// probes on the image, the eye buttons' texts and the area display.
#include "chart/windows/ChartView.h"
#include "chart/ScreenChart.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

using namespace lv;
using Op = plat::RecordingCanvas::Op;

namespace {

struct ChartFixture : ::testing::Test {
    ExamState state;
    PointStates maskOD{}, maskOS{}, working{};
    ResultSet od{}, os{};
    ScreenChart chart{{state, maskOD, maskOS, working, od, os}, 600, 600};
    plat::RecordingCanvas rec{600, 600, &chart.imageCanvas()};

    void record() {
        rec.clear();
        chart.setCanvas(&rec);
    }
    QRgb pixel(int x, int y) const { return chart.image().pixel(x, y) & 0xffffff; }
    static bool hasOp(const std::vector<Op>& ops, const std::string& name, std::vector<int> args) {
        for (const Op& op : ops)
            if (op.name == name && op.args == args) return true;
        return false;
    }
    void completeRightEye(uint8_t cls) {
        state.deviceType = kDeviceFull;
        state.odComplete = 1;
        for (int i = 0; i < kPoints; ++i)
            if (slotOf(i) <= 52) od[i] = {1, 1, 0, cls, 0, 0, 0, 2000};
    }
};

}  // namespace

TEST_F(ChartFixture, BackgroundWorkedCoordinates) {
    record();
    chart.RedrawChart();
    const auto& ops = rec.ops();
    ASSERT_EQ(ops[0].name, "rectangle");
    EXPECT_EQ(ops[0].args, (std::vector<int>{0, 0, 600, 600}));
    const auto ellipses = rec.opsNamed("ellipse");
    ASSERT_EQ(ellipses.size(), 12u);
    EXPECT_EQ(ellipses[0].args, (std::vector<int>{31, 31, 565, 565}));
    EXPECT_EQ(ellipses[1].args, (std::vector<int>{41, 41, 555, 555}));
    EXPECT_EQ(ellipses[7].args, (std::vector<int>{185, 185, 412, 412}));
    EXPECT_EQ(ellipses[7].state.penWidth, 2);
    EXPECT_EQ(ellipses[8].state.penWidth, 1);
    EXPECT_TRUE(hasOp(ops, "line", {562, 298, 30, 298}));
    EXPECT_TRUE(hasOp(ops, "line", {298, 30, 298, 564}));
    EXPECT_TRUE(hasOp(ops, "line", {528, 166, 66, 432})) << "sin 30 x 266 truncates to 132";
    EXPECT_TRUE(hasOp(ops, "line", {554, 230, 406, 270}));
    EXPECT_EQ(rec.opsNamed("line").size(), 18u);

    // Labels: eight above and eight below the centre, then 21 angle labels; none at 180.
    std::vector<QString> texts;
    for (const Op& op : rec.opsNamed("textOut")) texts.push_back(op.text);
    ASSERT_GE(texts.size(), 16u + 21u + 1u);
    EXPECT_EQ(texts[0], QStringLiteral("80°"));
    EXPECT_EQ(texts[8], QStringLiteral("80°"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("180°")), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("90°")), 0);
    EXPECT_EQ(texts.back(), QStringLiteral("OS"));
    const Op upper80 = rec.opsNamed("textOut")[0];
    rec.setFontSize(8);
    const int h = rec.textHeight(QStringLiteral("0°"));
    EXPECT_EQ(upper80.args[1], 300 - 512 / 2 - h);

    // The outline and the blind-spot mark are part of every redraw; no cells without results.
    EXPECT_EQ(rec.opsNamed("polyBezier").size(), 1u);
    EXPECT_EQ(rec.opsNamed("polyBezier")[0].args.size(), 2u * 721);
    EXPECT_EQ(rec.opsNamed("arc").size(), 2u);
    EXPECT_TRUE(rec.opsNamed("polygon").empty());

    // A second redraw draws the same again and leaves pen black, brush white, the font as it was.
    const auto first = rec.ops();
    rec.clear();
    chart.RedrawChart();
    ASSERT_EQ(rec.ops().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(rec.ops()[i].args, first[i].args);
    EXPECT_EQ(rec.penColor(), plat::kBlack);
    EXPECT_EQ(rec.brushColor(), plat::kWhite);
    EXPECT_EQ(rec.font().size, 8);
    EXPECT_FALSE(rec.font().byHeight);
    EXPECT_TRUE(rec.opsNamed("textOut").back().state.font.byHeight);
    EXPECT_EQ(rec.opsNamed("textOut").back().state.font.height, 30);
}

TEST_F(ChartFixture, BackgroundPixels) {
    chart.RedrawChart();
    EXPECT_EQ(pixel(300, 31), 0x000000u) << "outer circle top";
    EXPECT_EQ(pixel(298, 100), 0x000000u) << "vertical meridian";
    EXPECT_EQ(pixel(0, 300), 0x000000u) << "frame of the cleared image";
    EXPECT_EQ(pixel(580, 300), 0xffffffu);
}

TEST_F(ChartFixture, MarkerSquareColoursAndState) {
    chart.ComputeChartGeometry();
    chart.ComputePointPositions();
    const struct { unsigned code; QRgb fill; } cases[] = {
        {0, 0xffffff}, {1, 0x00ff00}, {2, 0xffff00}, {3, 0xff0000},
        {4, 0x000000}, {5, 0x0000ff}, {6, 0x00ffff},
    };
    for (const auto& c : cases) {
        chart.DrawPointMarker(1, c.code);
        EXPECT_EQ(pixel(292, 292), c.fill) << "code " << c.code;
        EXPECT_EQ(pixel(288, 292), 0x000000u);
        EXPECT_EQ(pixel(297, 292), 0x000000u);
        EXPECT_EQ(pixel(292, 297), 0x000000u);
    }
    EXPECT_EQ(pixel(298, 292), 0xffffffu) << "the square covers 288..297";
    EXPECT_EQ(pixel(292, 298), 0xffffffu);
    EXPECT_EQ(pixel(287, 292), 0xffffffu);
    // A code above 6 keeps the brush of the moment, white after every marker.
    chart.imageCanvas().setBrushColor(plat::kRed);
    chart.DrawPointMarker(79, 9);
    EXPECT_EQ(pixel(304, 293), 0xff0000u);
    EXPECT_EQ(chart.imageCanvas().brushColor(), plat::kWhite);
    EXPECT_EQ(chart.imageCanvas().penWidth(), 1);
}

TEST_F(ChartFixture, MarkerRepaintReachesTheViewAtOnce) {
    ChartView view(chart);
    std::vector<QRect> changed;
    chart.setChangedHandler([&](const QRect& r) { changed.push_back(r); });
    chart.RedrawChart();
    changed.clear();
    chart.DrawPointMarker(1, 3);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], QRect(288, 288, 10, 10));
    EXPECT_EQ(pixel(292, 292), 0xff0000u);
    EXPECT_EQ(view.size(), QSize(600, 600));
    EXPECT_EQ(view.grab().toImage().pixel(292, 292) & 0xffffff, 0xff0000u) << "the view shows the image";
}

TEST_F(ChartFixture, EyeButtonsSwitchTheChart) {
    EyeButtons buttons(chart);
    std::vector<int> eyes;
    QObject::connect(&buttons, &EyeButtons::eyeChanged, [&](int e) { eyes.push_back(e); });
    EXPECT_EQ(buttons.button2()->text(), QStringLiteral("OD"));
    EXPECT_EQ(buttons.button1()->text(), QStringLiteral("OS"));
    buttons.button2()->click();
    EXPECT_EQ(state.currentEye, 1);
    buttons.button1()->click();
    EXPECT_EQ(state.currentEye, 0);
    EXPECT_EQ(eyes, (std::vector<int>{1, 0}));
}

TEST_F(ChartFixture, MethodMarkersAndCaption) {
    state.currentMethodCaption = QStringLiteral("Макула");
    maskOS[5].included = 1;
    maskOS[200].included = 1;
    maskOD[7].included = 1;
    working[9].included = 1;
    chart.RedrawChart();
    record();
    chart.DrawPointMarkers(false);
    const auto rects = rec.opsNamed("rectangle");
    ASSERT_EQ(rects.size(), 2u);
    const PixelPoint p5 = chart.screenPointPositions()[5];
    EXPECT_EQ(rects[0].args, (std::vector<int>{p5.x - 5, p5.y - 5, p5.x + 5, p5.y + 5}));
    const Op caption = rec.opsNamed("textOut")[0];
    EXPECT_EQ(caption.text, QStringLiteral("Макула"));
    EXPECT_EQ(caption.state.font.size, 12);
    EXPECT_EQ(caption.args[0], (600 - chart.imageCanvas().textWidth(QStringLiteral("Макула"))) / 2);
    EXPECT_EQ(rec.font().size, 12);

    // During the LED test the template is the working mask and no areas are drawn.
    state.link.ledTestRunning = 1;
    rec.clear();
    chart.RedrawChart();
    EXPECT_TRUE(rec.opsNamed("polyBezier").empty());
    chart.DrawPointMarkers(false);
    ASSERT_EQ(rec.opsNamed("rectangle").size(), 2u);  // the clear and one marker
    const PixelPoint p9 = chart.screenPointPositions()[9];
    EXPECT_EQ(rec.opsNamed("rectangle")[1].args[0], p9.x - 5);
}

// The caption over the chart, short or long, on either eye and on a narrower chart: a name that
// fits is centred as it always was; a longer one shows its start and "…", clear of the eye label.
TEST_F(ChartFixture, TheMethodCaptionStaysClearOfTheEyeLabel) {
    const QString longName =
        QStringLiteral("Очень длинное название методики для проверки окон каталога и кнопок быстрого выбора");
    struct Case {
        QString caption;
        uint8_t eye;
        int width;
        bool whole;
    } cases[] = {{QStringLiteral("Макула"), kEyeOS, 600, true},
                 {longName, kEyeOS, 600, false},
                 {longName, kEyeOD, 600, false},
                 {longName, kEyeOS, 420, false},
                 // As wide as the chart less a margin: it fits the chart but would reach the label.
                 {QStringLiteral("Центральное поле зрения и периферия с проверкой и флуктуацией ПЦЗ"), kEyeOD, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " " + std::to_string(c.width));
        chart.resize(c.width, c.width);
        rec = plat::RecordingCanvas(c.width, c.width, &chart.imageCanvas());
        state.currentEye = c.eye;
        state.currentMethodCaption = c.caption;
        record();
        chart.RedrawChart();
        chart.DrawMethodCaption();
        const auto texts = rec.opsNamed("textOut");
        const QString eye = c.eye == kEyeOD ? QStringLiteral("OD") : QStringLiteral("OS");
        const auto label = std::find_if(texts.begin(), texts.end(), [&](const Op& op) { return op.text == eye; });
        ASSERT_NE(label, texts.end());
        const Op& caption = texts.back();
        plat::Canvas& m = chart.imageCanvas();
        m.setFont(label->state.font);
        const int labelRight = label->args[0] + m.textWidth(eye);
        m.setFont(caption.state.font);
        const int left = caption.args[0];
        const int right = left + m.textWidth(caption.text);
        EXPECT_EQ(caption.state.font.size, 12);
        if (c.whole) {
            EXPECT_EQ(caption.text, c.caption);
            EXPECT_EQ(left, (c.width - m.textWidth(c.caption)) / 2);
        } else {
            ASSERT_TRUE(caption.text.endsWith(QChar(0x2026))) << caption.text.toStdString();
            const QString start = caption.text.chopped(1);
            EXPECT_GE(start.size(), 10);
            EXPECT_TRUE(c.caption.startsWith(start)) << caption.text.toStdString();
            EXPECT_FALSE(start.endsWith(' '));
        }
        EXPECT_GT(left, labelRight) << "clear of the eye label";
        EXPECT_LE(right, c.width - labelRight) << "centred between the label and its mirror";
        EXPECT_LE(std::abs(left - (c.width - right)), 1) << "centred";
    }
}

TEST_F(ChartFixture, ResultsAsPointsOrAreas) {
    completeRightEye(1);
    state.currentEye = 1;
    od[0].resultClass = 4;
    chart.setPointsMode(true);
    chart.RedrawChart();
    record();
    chart.DrawPointMarkers(true);
    EXPECT_EQ(rec.opsNamed("rectangle").size(), 212u);
    EXPECT_EQ(rec.opsNamed("rectangle")[0].state.brushColor, plat::kBlack);
    EXPECT_TRUE(rec.opsNamed("polygon").empty());

    // Areas: every examined point with a cell gets one polygon, in the area colours.
    chart.setPointsMode(false);
    rec.clear();
    chart.RedrawChart();
    const auto polys = rec.opsNamed("polygon");
    EXPECT_EQ(polys.size(), 189u);
    EXPECT_EQ(polys[0].state.brushColor, plat::kBlack);
    EXPECT_EQ(polys[0].state.penColor, plat::kBlack);
    EXPECT_EQ(polys[1].state.brushColor, plat::kGreen);
    EXPECT_EQ(polys[1].state.penColor, plat::kGreen);
    EXPECT_EQ(polys[1].state.penWidth, 1);
    EXPECT_EQ(rec.opsNamed("arc").back().state.penWidth, 2);
    // A cell drawn on the image: the centre cell of the right eye is green.
    EXPECT_EQ(pixel(302, 298), 0x008000u);

    // A short device shows results as nothing but the caption.
    state.deviceType = kDeviceShort;
    rec.clear();
    chart.DrawPointMarkers(true);
    EXPECT_EQ(rec.ops().size(), 1u);
    EXPECT_EQ(rec.ops()[0].name, "textOut");
}

TEST_F(ChartFixture, AreaPassRules) {
    completeRightEye(0);
    state.currentEye = 1;
    chart.setPointsMode(false);
    od[1].resultClass = 3;
    od[2].resultClass = 9;           // keeps the colours of the point before
    od[pointIndex(0, 8)].resultClass = 2;  // no cell there: nothing drawn
    chart.RedrawChart();
    record();
    chart.DrawResultAreas();
    const auto polys = rec.opsNamed("polygon");
    EXPECT_EQ(polys.size(), 189u);
    EXPECT_EQ(polys[1].state.brushColor, plat::kRed);
    EXPECT_EQ(polys[2].state.brushColor, plat::kRed);
    EXPECT_EQ(rec.penWidth(), 2);
    EXPECT_EQ(rec.penColor(), plat::kBlack);
    EXPECT_EQ(rec.brushColor(), plat::kWhite);

    // Not complete, or points mode: outline and mark only.
    state.odComplete = 0;
    rec.clear();
    chart.DrawResultAreas();
    EXPECT_TRUE(rec.opsNamed("polygon").empty());
    EXPECT_EQ(rec.opsNamed("arc").size(), 2u);
    state.odComplete = 1;
    chart.setPointsMode(true);
    rec.clear();
    chart.DrawResultAreas();
    EXPECT_TRUE(rec.opsNamed("polygon").empty());
    EXPECT_EQ(rec.opsNamed("polyBezier").size(), 1u);
}

TEST_F(ChartFixture, LeftEyeAreasUseTheLeftTable) {
    state.deviceType = kDeviceFull;
    state.osComplete = 1;
    state.currentEye = 0;
    for (int i : {pointIndex(0, 50), pointIndex(1, 8), pointIndex(2, 26), pointIndex(2, 36)})
        os[i] = {1, 1, 0, 2, 0, 0, 0, 2000};
    chart.setPointsMode(false);
    chart.RedrawChart();
    record();
    chart.DrawResultAreas();
    const auto polys = rec.opsNamed("polygon");
    ASSERT_EQ(polys.size(), 1u) << "only lower right 26 has a cell";
    EXPECT_EQ(polys[0].args.size(), 8u);
    // The left eye's outline starts right of the centre, the mark sits left of it.
    const auto bez = rec.opsNamed("polyBezier")[0];
    EXPECT_GT(bez.args[0], 300);
    EXPECT_LT(rec.opsNamed("arc")[0].args[0], 300);
}

TEST_F(ChartFixture, EyeButtonTexts) {
    state.deviceType = kDeviceFull;
    state.odComplete = 1;
    state.fixChecksOD = 20;
    state.fixLossesOD = 1;
    state.startLevelOD = 7;
    record();
    chart.Button2Click();
    EXPECT_EQ(state.currentEye, 1);
    EXPECT_EQ(chart.lastReliabilityText(), QStringLiteral(" 5.0"));
    EXPECT_EQ(chart.lastLevelText(), QStringLiteral(" 7"));
    const auto texts = rec.opsNamed("textOut");
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2].args, (std::vector<int>{10, 50}));
    EXPECT_EQ(texts.back().args, (std::vector<int>{560, 50}));
    EXPECT_EQ(texts.back().state.font.size, 20);
    EXPECT_EQ(rec.font().size, 20);

    state.fixChecksOD = 8;
    chart.Button2Click();
    EXPECT_EQ(chart.lastReliabilityText(), QStringLiteral("12.5"));

    // Incomplete eye: texts are formed but not drawn; no losses, no level: no texts.
    state.currentEye = 1;
    state.osComplete = 0;
    state.fixLossesOS = 0;
    rec.clear();
    chart.Button1Click();
    EXPECT_EQ(state.currentEye, 0);
    EXPECT_TRUE(chart.lastReliabilityText().isEmpty());
    EXPECT_TRUE(chart.lastLevelText().isEmpty());
    for (const Op& op : rec.opsNamed("textOut")) EXPECT_NE(op.args, (std::vector<int>{10, 50}));
}

// After "Новый" every stored position holds class 4; an eye left unexamined then shows the method's
// empty markers, no area and no figure, in both display modes, while the examined eye shows its own.
TEST_F(ChartFixture, AnEyeNotExaminedAfterNewShowsNoResults) {
    for (PointResult& p : os) p = {1, 1, 0, 4, 0, 0, 0, 2000};
    completeRightEye(2);
    state.fixChecksOD = 8;
    state.fixLossesOD = 2;
    state.startLevelOD = 9;
    for (int i = 0; i < 40; ++i) maskOS[i].included = 1;
    for (bool points : {true, false}) {
        SCOPED_TRACE(points ? "points" : "areas");
        chart.setPointsMode(points);
        record();
        chart.Button1Click();
        EXPECT_TRUE(rec.opsNamed("polygon").empty());
        int markers = 0;
        for (const Op& m : rec.opsNamed("rectangle")) {
            if (m.args[2] - m.args[0] != 10) continue;  // the chart's frame
            ++markers;
            EXPECT_EQ(m.state.brushColor, plat::kWhite);
        }
        EXPECT_EQ(markers, 40);
        for (const Op& t : rec.opsNamed("textOut")) EXPECT_NE(t.args, (std::vector<int>{10, 50})) << t.text.toStdString();
        record();
        chart.Button2Click();
        EXPECT_EQ(chart.lastReliabilityText(), QStringLiteral("25.0"));
        EXPECT_TRUE(hasOp(rec.opsNamed("textOut"), "textOut", {10, 50}));
    }
}

TEST(Reliability, FormatsAndGuards) {
    EXPECT_EQ(reliabilityText(kEyeOD, 20, 1), QStringLiteral(" 5.0"));
    EXPECT_EQ(reliabilityText(kEyeOD, 8, 1), QStringLiteral("12.5"));
    // The left eye's figure carries a percent sign after a blank.
    EXPECT_EQ(reliabilityText(kEyeOS, 20, 1), QStringLiteral(" 5.0 %"));
    EXPECT_EQ(reliabilityText(kEyeOS, 3, 3), QStringLiteral("100.0 %"));
    // Losses without checks (a damaged stored record) give no figure instead of a division by 0.
    EXPECT_TRUE(reliabilityText(kEyeOD, 0, 2).isEmpty());
    EXPECT_TRUE(reliabilityText(kEyeOS, 0, 2).isEmpty());
    EXPECT_TRUE(reliabilityText(kEyeOD, 5, 0).isEmpty());
    EXPECT_EQ(levelText(7), QStringLiteral(" 7"));
    EXPECT_EQ(levelText(12), QStringLiteral("12"));
    EXPECT_TRUE(levelText(0).isEmpty());
}
