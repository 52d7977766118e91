// The printed report through a recording printer: the refusals, the page layout on a page 4800
// pixels wide, the legend block, the positions left out by device type, the reaction-time page,
// the print buttons' snapshot, both pages into a PDF file; the printer as last chosen, the files
// written beside the last one, and every failure named with nothing half written.
#include "report/Report.h"

#include "report/AreaMap.h"
#include "report/PrinterChoice.h"
#include "report/windows/PrintDialog.h"

#include "common/FigureText.h"

#include "platform/Dialogs.h"
#include "tests/support/PrintOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

using namespace lv;
using Op = plat::RecordingCanvas::Op;

namespace {

// A printer whose documents are recording canvases, drawing also on a real printer when given
// one; optionally fails to start or fails at the normal-field outline.
class RecordingPrinter : public ReportPrinter {
public:
    explicit RecordingPrinter(int width = 4800, ReportPrinter* to = nullptr) : width_(width), to_(to) {}

    class Canvas : public plat::RecordingCanvas {
    public:
        Canvas(int w, int h, RecordingPrinter& p, plat::Canvas* forward) : RecordingCanvas(w, h, forward), p_(p) {}
        void polyBezier(const QPoint* pts, int n) override {
            if (p_.failOutline) throw std::runtime_error("canvas failed");
            RecordingCanvas::polyBezier(pts, n);
        }

    private:
        RecordingPrinter& p_;
    };

    void beginJob() override {
        endJob();
        if (to_) to_->beginJob();
        open_ = true;
        ++begun;
        if (begun == failOutlineInDocument) failOutline = true;
    }
    bool jobOpen() const override { return open_; }
    int pageWidth() const override { return to_ ? to_->pageWidth() : width_; }
    int pageHeight() const override { return to_ ? to_->pageHeight() : 6800; }
    plat::Canvas& canvas() override {
        if (!open_) throw std::runtime_error("no document");
        if (failStart) throw PrintStartError("printer did not start");
        if (!current_) {
            plat::Canvas* forward = to_ ? &to_->canvas() : nullptr;
            docs.push_back(std::make_unique<Canvas>(pageWidth(), pageHeight(), *this, forward));
            current_ = docs.back().get();
            current_->setState(carried_);
        }
        return *current_;
    }
    void newPage() override {
        ++sheets;
        if (to_) to_->newPage();
    }
    void endJob() override {
        if (open_) ++ended;
        close();
        if (to_) to_->endJob();
    }
    void abortJob() override {
        if (open_) ++aborted;
        close();
        if (to_) to_->abortJob();
    }
    bool finish() override { return to_ ? to_->finish() : true; }
    QString outputFile() const override { return to_ ? to_->outputFile() : QString(); }

    std::vector<std::unique_ptr<Canvas>> docs;  // one for each document drawn on
    int begun = 0, ended = 0, aborted = 0, sheets = 0;
    bool failOutline = false, failStart = false;
    int failOutlineInDocument = 0;  // from this document on

private:
    void close() {
        if (current_) carried_ = current_->state();
        current_ = nullptr;
        open_ = false;
    }
    int width_;
    ReportPrinter* to_;
    bool open_ = false;
    Canvas* current_ = nullptr;
    plat::CanvasState carried_;
};

struct MessagesGuard {
    plat::ScriptedMessages m;
    MessagesGuard() { plat::setMessages(&m); }
    ~MessagesGuard() { plat::setMessages(nullptr); }
};

PointResult graded(uint8_t cls, int16_t reaction = 0) {
    PointResult p;
    p.examined = 1;
    p.presented = 1;
    p.resultClass = cls;
    p.reactionTime = reaction;
    return p;
}

struct Fixture {
    ExamState snap;
    PatientRecord patient;
    PrintResultSets sets;
    Fixture() {
        snap.deviceType = kDeviceFull;
        snap.odComplete = 1;
        snap.osComplete = 1;
        patient.surname = QStringLiteral("Иванов");
        patient.firstName = QStringLiteral("Пётр");
        patient.patronymic = QStringLiteral("Ильич");
        patient.sex = QStringLiteral("М");
        patient.dateText = QStringLiteral("31.12.2026 9:30:00");
    }
};

std::vector<Op> textsOf(const plat::RecordingCanvas& c, const QString& t) {
    std::vector<Op> out;
    for (const Op& op : c.opsNamed("textOut"))
        if (op.text == t) out.push_back(op);
    return out;
}

const Op& onlyText(const plat::RecordingCanvas& c, const QString& t) {
    static Op none;
    const auto all = textsOf(c, t);
    EXPECT_EQ(all.size(), 1u) << t.toStdString();
    return all.empty() ? none : *std::find_if(c.ops().begin(), c.ops().end(),
                                              [&](const Op& o) { return o.name == "textOut" && o.text == t; });
}

// Rectangles of point symbols: the outer squares 2u on a side.
std::vector<Op> squares(const plat::RecordingCanvas& c, int u) {
    std::vector<Op> out;
    for (const Op& op : c.opsNamed("rectangle"))
        if (op.args[2] - op.args[0] == 2 * u && op.args[3] - op.args[1] == 2 * u) out.push_back(op);
    return out;
}

bool hasSquareAt(const plat::RecordingCanvas& c, int u, int x, int y) {
    for (const Op& op : squares(c, u))
        if (op.args[0] == x - u && op.args[1] == y - u) return true;
    return false;
}

}  // namespace

TEST(Report, RefusalsShowTheirMessageAndPrintNothing) {
    struct Case {
        const char* name;
        bool anyClass;
        uint8_t od, os;
        QString message;
    } cases[] = {
        {"no class, no eye complete", false, 0, 0, report_msg::kNoPoints},
        {"no class, both complete", false, 1, 1, report_msg::kNoPoints},
        {"classes, no eye complete", true, 0, 0, report_msg::kNotExamined},
    };
    for (const Case& c : cases) {
        MessagesGuard g;
        Fixture f;
        f.snap.odComplete = c.od;
        f.snap.osComplete = c.os;
        f.snap.printReaction = 1;
        // After "Новый": class 4 everywhere, nothing complete.
        if (c.anyClass) f.sets.ResultsOS.fill(graded(4));
        RecordingPrinter p;
        PrintReport(p, {}, f.snap, f.patient, f.sets);
        EXPECT_EQ(g.m.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(p.begun, 1) << c.name;
        EXPECT_EQ(p.ended, 1) << c.name;
        EXPECT_FALSE(p.jobOpen()) << c.name;
        EXPECT_TRUE(p.docs.empty()) << c.name << ": nothing is drawn or sent";
    }
}

TEST(Report, FieldsPageLayoutOnA4800PixelPage) {
    MessagesGuard g;
    Fixture f;
    f.sets.ResultsOD[78] = graded(1);   // position 0, upper right
    f.sets.ResultsOD[0] = graded(2);    // position 0, upper left
    f.sets.ResultsOD[199] = graded(3);  // position 43, lower right, lifted by 9
    f.sets.ResultsOD[116] = graded(4);  // position 38 upper right
    f.sets.ResultsOS[272] = graded(1);  // position 38 lower left
    RecordingPrinter p(4800);
    PrintReport(p, {true, true}, f.snap, f.patient, f.sets);
    ASSERT_TRUE(g.m.shown.empty());
    ASSERT_EQ(p.docs.size(), 1u);
    EXPECT_EQ(p.ended, 1);
    const plat::RecordingCanvas& c = *p.docs[0];

    // Title centred by its own width, topped by the height of "И" at 14 points.
    plat::RecordingCanvas m(4800, 100);
    m.setFontSize(14);
    const QString title = QStringLiteral("ИССЛЕДОВАНИЕ ПОЛЕЙ ЗРЕНИЯ");
    const int t = m.textHeight(QStringLiteral("И"));
    EXPECT_EQ(onlyText(c, title).args, (std::vector<int>{2400 - m.textWidth(title) / 2, t}));
    EXPECT_EQ(onlyText(c, title).state.font.size, 14);

    // Both charts: radius W div 5, OD in the right half, same centre height.
    const ReportLayout& L = reportLayout();
    m.setFontSize(8);
    const int mOD = m.textWidth(QStringLiteral("180°")) + 960;
    EXPECT_EQ(L.PrintChartOD.radius, 960);
    EXPECT_EQ(L.PrintChartOD.centreX, 4800 - mOD);
    EXPECT_EQ(L.PrintChartOD.centreY, mOD + 2 * m.textHeight(QStringLiteral("0")) + t);
    EXPECT_EQ(L.PrintChartOS.radius, 960);
    EXPECT_EQ(L.PrintChartOS.centreY, L.PrintChartOD.centreY);
    EXPECT_EQ(L.PrintChartOD.referenceDiameter, 1916);
    const int diam[kRings] = {1845, 1804, 1766, 1716, 1670, 1569, 1475, 1371, 1253, 969, 812,
                              749,  670,  582,  503,  457,  417,  354,  331,  268,  182, 55};
    for (int k = 0; k < kRings; ++k) EXPECT_EQ(L.PrintChartOD.rings[k].diameter, diam[k]) << k;
    EXPECT_EQ(L.PointHalfSide, 18);
    EXPECT_EQ(L.SymbolInsetStep, 4);

    // Two frames: outer circles at width 6, the 25 degree ring bold on the full device.
    const auto e = c.opsNamed("ellipse");
    ASSERT_GE(e.size(), 26u);
    EXPECT_EQ(e[0].state.penWidth, 6);
    EXPECT_EQ(e[8].state.penWidth, 6);   // ring 10
    EXPECT_EQ(e[7].state.penWidth, 2);   // ring 9
    EXPECT_EQ(e[13].state.penWidth, 6);  // the OS outer circle
    EXPECT_EQ(textsOf(c, QStringLiteral("180°")).size(), 2u);
    EXPECT_TRUE(textsOf(c, QStringLiteral("90°")).empty());

    // Outlines and blind-spot marks, width 6: OD mirrored, its mark right of the centre.
    const auto bez = c.opsNamed("polyBezier");
    ASSERT_EQ(bez.size(), 2u);
    EXPECT_EQ(bez[0].state.penWidth, 6);
    EXPECT_EQ(bez[0].args.size(), 2u * 721);
    EXPECT_LT(bez[0].args[0], L.PrintChartOD.centreX);
    EXPECT_GT(bez[1].args[0], L.PrintChartOS.centreX);
    const auto arcs = c.opsNamed("arc");
    ASSERT_EQ(arcs.size(), 4u);
    const int s = 503 / 2, q = (((670 + 503) / 4 - s) * 4) / 3;
    EXPECT_EQ(arcs[0].args[0], L.PrintChartOD.centreX + s - q);
    EXPECT_EQ(arcs[2].args[0], L.PrintChartOS.centreX - s - q);

    // Point squares of the right eye, colour: the places of the worked positions.
    const int cx = L.PrintChartOD.centreX, cy = L.PrintChartOD.centreY;
    const auto sq = squares(c, 18);
    ASSERT_EQ(sq.size(), 5u);
    EXPECT_EQ(sq[0].args, (std::vector<int>{cx - 90 - 18, cy - 22 - 18, cx - 90 + 18, cy - 22 + 18}));
    EXPECT_EQ(sq[0].state.brushColor, plat::kYellow);
    EXPECT_EQ(sq[1].args[0], cx + 87 - 18);
    EXPECT_EQ(sq[1].args[1], cy - 22 - 18);
    EXPECT_EQ(sq[1].state.brushColor, plat::kLime);
    EXPECT_TRUE(hasSquareAt(c, 18, cx + 921, cy - 22));  // index 116
    EXPECT_TRUE(hasSquareAt(c, 18, cx + 220, cy + 50));  // index 199 after the lift
    const int ox = L.PrintChartOS.centreX, oy = L.PrintChartOS.centreY;
    EXPECT_TRUE(hasSquareAt(c, 18, ox - 924, oy + 19));  // index 272 on the left chart
    for (const Op& op : sq) {
        EXPECT_EQ(op.state.penWidth, 1);
        EXPECT_EQ(op.state.brushStyle, plat::BrushStyle::Solid);
    }
}

TEST(Report, BlackAndWhiteSymbolsAndUnitsByPageWidth) {
    struct Case {
        int width, u, s;
        int insets[3];  // classes 1 to 3
    } cases[] = {{4800, 18, 4, {0, 6, 12}}, {1000, 3, 1, {0, 1, 3}}};
    for (const Case& k : cases) {
        MessagesGuard g;
        Fixture f;
        f.snap.osComplete = 0;
        for (int cls = 1; cls <= 4; ++cls) f.sets.ResultsOD[78 + cls] = graded(cls);
        f.sets.ResultsOD[78 + 5] = graded(0);  // examined without a class: not drawn
        RecordingPrinter p(k.width);
        PrintReport(p, {true, false}, f.snap, f.patient, f.sets);
        ASSERT_EQ(p.docs.size(), 1u);
        EXPECT_EQ(reportLayout().PointHalfSide, k.u);
        EXPECT_EQ(reportLayout().SymbolInsetStep, k.s);
        // After the frames and legends, two rectangles for classes 1 to 3 (black square, white
        // inset) and the black square alone for class 4, as the legend shows it.
        std::vector<Op> rects;
        for (const Op& op : p.docs[0]->opsNamed("rectangle"))
            if (op.state.penWidth == 1 && op.args[2] - op.args[0] <= 2 * k.u && op.args[0] > 2 * k.width / 3)
                rects.push_back(op);
        const auto& pos = reportLayout().PrintPointPositions;
        ASSERT_GE(rects.size(), 7u);
        const std::vector<Op> pts(rects.end() - 7, rects.end());
        for (int cls = 1; cls <= 4; ++cls) {
            const PixelPoint at = pos[78 + cls];
            const Op& outer = pts[2 * (cls - 1)];
            const int u = k.u;
            EXPECT_EQ(outer.args, (std::vector<int>{at.x - u, at.y - u, at.x + u, at.y + u})) << cls;
            EXPECT_EQ(outer.state.brushColor, plat::kBlack);
            if (cls == 4) break;
            const int b = k.insets[cls - 1];
            const Op& inner = pts[2 * (cls - 1) + 1];
            EXPECT_EQ(inner.args, (std::vector<int>{at.x - u + b, at.y - u + b, at.x + u - b, at.y + u - b})) << cls;
            EXPECT_EQ(inner.state.brushColor, plat::kWhite);
        }
    }
}

// A conclusion as long as a clinician writes it stays whole on the page, in lines of its eye's column.
TEST(Report, LongConclusionsWrapInsideTheirColumns) {
    MessagesGuard g;
    Fixture f;
    for (int i = 0; i < 12; ++i) f.sets.ResultsOS[i] = f.sets.ResultsOD[i] = graded(1);
    QString words;
    for (int i = 0; words.size() < 1900; ++i) words += QStringLiteral("слово%1 ").arg(i);
    f.patient.conclusionOS = words + QString(300, QChar(u'ж'));  // and one word wider than a line
    f.patient.conclusionOD = words.trimmed();
    RecordingPrinter p;
    PrintReport(p, {true, true}, f.snap, f.patient, f.sets);
    ASSERT_EQ(p.docs.size(), 1u);
    plat::RecordingCanvas& c = *p.docs[0];
    const int W = c.width();
    for (uint8_t eye : {kEyeOS, kEyeOD}) {
        SCOPED_TRACE(eye == kEyeOD ? "OD" : "OS");
        const MeridianAnchors& a = eye == kEyeOD ? reportLayout().LegendAnchorsOD : reportLayout().LegendAnchorsOS;
        const QString& text = eye == kEyeOD ? f.patient.conclusionOD : f.patient.conclusionOS;
        const int right = a.legendLeft < W / 2 ? W / 2 : W;
        QString printed;
        int lines = 0, lastY = -1;
        for (const Op& op : c.opsNamed("textOut")) {
            if (op.args[0] != a.legendLeft || op.args[1] < a.legendTop + 13 * reportLayout().LegendLineHeight) continue;
            if (op.text.isEmpty() || !(op.text.startsWith(QStringLiteral("слово")) || op.text.startsWith(QChar(u'ж')) ||
                                       text.contains(op.text)))
                continue;
            EXPECT_LE(op.args[0] + c.textWidth(op.text), right) << op.text.toStdString();
            EXPECT_GT(op.args[1], lastY) << "each line below the one before";
            EXPECT_LE(op.args[1] + reportLayout().LegendLineHeight, c.height()) << "on the page";
            lastY = op.args[1];
            printed += (printed.isEmpty() || op.text.startsWith(QChar(u'ж')) ? QString() : QStringLiteral(" ")) + op.text;
            ++lines;
        }
        EXPECT_GT(lines, 1);
        EXPECT_EQ(printed.remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' '))) << "every word printed, in order";
    }
}

TEST(Report, LegendBlockFigures) {
    MessagesGuard g;
    Fixture f;
    for (int i = 0; i < 12; ++i) f.sets.ResultsOS[i] = graded(1);
    for (int i = 12; i < 48; ++i) f.sets.ResultsOS[i] = graded(2);
    f.patient.birthYear = 1950;
    f.patient.cardNumber = QStringLiteral("К-17");
    f.patient.conclusionOS = QStringLiteral("Норма OS");
    f.snap.fixChecksOS = 8;
    f.snap.fixLossesOS = 3;
    f.snap.fluctuation[1] = 5;
    f.snap.startLevelOS = 7;
    f.snap.odComplete = 0;
    RecordingPrinter p;
    PrintReport(p, {true, true}, f.snap, f.patient, f.sets);
    ASSERT_EQ(p.docs.size(), 1u);
    const plat::RecordingCanvas& c = *p.docs[0];
    const MeridianAnchors& a = reportLayout().LegendAnchorsOS;
    const MeridianAnchors& aOD = reportLayout().LegendAnchorsOD;
    EXPECT_EQ(a.legendLeft, onlyText(c, QStringLiteral("OS")).args[0]);

    plat::RecordingCanvas m(4800, 100);
    m.setFontSize(8);
    const int h = m.textHeight(QStringLiteral("ОS")), w = m.textWidth(QStringLiteral("ОS"));
    const int C = m.textWidth(QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ")) + 2 * w;
    const int X = a.legendLeft, Y = a.legendTop;
    EXPECT_EQ(onlyText(c, QStringLiteral("OS")).args, (std::vector<int>{X, a.eyeLabelTop - h}));
    EXPECT_EQ(onlyText(c, QStringLiteral("OS")).state.font.height, 4 * h);

    const auto norm = textsOf(c, QStringLiteral("12.0       25.0"));
    ASSERT_EQ(norm.size(), 1u);
    EXPECT_EQ(norm[0].args, (std::vector<int>{X + 2 * w + C, Y + 3 * h}));
    EXPECT_EQ(textsOf(c, QStringLiteral("36.0       75.0")).size(), 1u);
    EXPECT_EQ(textsOf(c, QStringLiteral(" 0.0        0.0")).size(), 2u);
    // The class labels at X + 4w, or right of the symbols where these are wider (so on this page,
    // measured at 96 dpi).
    const int labelX = std::max(X + 4 * w, X + w + (5 * 4800) / 128 + w / 2);
    EXPECT_EQ(onlyText(c, QStringLiteral("НОРМА")).args, (std::vector<int>{labelX, Y + 3 * h}));
    EXPECT_EQ(onlyText(c, QStringLiteral("48")).args, (std::vector<int>{X + 2 * w + C, Y + 7 * h}));
    EXPECT_EQ(textsOf(c, QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ")).size(), 1u) << "the OD eye has no graded point";
    EXPECT_EQ(textsOf(c, QStringLiteral("ГРАДАЦИИ ЯРКОСТИ")).size(), 2u);

    EXPECT_EQ(onlyText(c, QStringLiteral("Год рождения 1950")).args, (std::vector<int>{X, Y + 9 * h}));
    EXPECT_EQ(onlyText(c, QStringLiteral("1950")).args, (std::vector<int>{aOD.legendLeft, aOD.legendTop + 9 * h}));
    EXPECT_EQ(textsOf(c, QStringLiteral("МУЖСКОЙ")).size(), 2u);
    EXPECT_EQ(onlyText(c, QStringLiteral("31.12.2026 9:30:00     37.5 %")).args, (std::vector<int>{X, Y + 11 * h}));
    EXPECT_EQ(onlyText(c, QStringLiteral("31.12.2026 9:30:00     ")).args[0], aOD.legendLeft);  // no checks
    const auto card = textsOf(c, QStringLiteral("К-17"));  // under both charts
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card[1].args[1], Y + 12 * h);
    EXPECT_EQ(onlyText(c, QStringLiteral("Норма OS")).args[1], Y + 13 * h);

    // Fluctuation box of 5, 0, 0, 0 and the start level in a circle drawn with the box's pen.
    EXPECT_EQ(onlyText(c, QStringLiteral(" 5      0")).args, (std::vector<int>{X + w, Y - 2 * h}));
    EXPECT_EQ(onlyText(c, QStringLiteral(" 0      0")).args, (std::vector<int>{X + w, Y - h}));
    const int bw = m.textWidth(QStringLiteral(" 0      0"));
    int boxes = 0;
    for (const Op& op : c.opsNamed("rectangle"))
        if (op.state.penWidth == 8) {
            EXPECT_EQ(op.args[0], X + w);
            EXPECT_EQ(op.state.brushStyle, plat::BrushStyle::Clear);
            ++boxes;
            if (boxes == 2) {
                EXPECT_EQ(op.args[2], X + w + bw / 2);
            }
        }
    EXPECT_EQ(boxes, 3);
    const int lw = m.textWidth(QStringLiteral(" 7"));
    EXPECT_EQ(onlyText(c, QStringLiteral(" 7")).args, (std::vector<int>{a.startLevelX - lw, Y - lw}));
    const Op ring = c.opsNamed("ellipse").back();
    EXPECT_EQ(ring.args, (std::vector<int>{a.startLevelX - 3 * lw / 2, Y - 3 * lw / 2, a.startLevelX + lw / 2, Y + lw / 2}));
    EXPECT_EQ(ring.state.penWidth, 8);

    // The legend's class symbols: S = W div 128 squares, colour column lime for "НОРМА".
    bool lime = false;
    for (const Op& op : c.opsNamed("rectangle"))
        if (op.args == std::vector<int>{X + w + (4 * 4800) / 128, Y + 3 * h, X + w + (5 * 4800) / 128, Y + 3 * h + 37})
            lime = op.state.brushColor == plat::kLime;
    EXPECT_TRUE(lime);
    // No text cell is painted in a class colour.
    for (const Op& op : c.opsNamed("textOut")) {
        if (op.state.brushStyle == plat::BrushStyle::Solid) {
            EXPECT_EQ(op.state.brushColor, plat::kWhite) << op.text.toStdString();
        }
    }
}

TEST(Report, LegendRowsLeftEmptyOrChosenByTheRecord) {
    struct Case {
        int32_t year;
        const char* sex;
        const char* sexRow;
        uint8_t level, fluct;
    } cases[] = {
        {0, "", "ЖЕНСКИЙ", 0, 0}, {-3, "Ж", "ЖЕНСКИЙ", 0, 0}, {1950, "М", "МУЖСКОЙ", 0, 0}, {1950, "м", "ЖЕНСКИЙ", 3, 0},
    };
    for (const Case& k : cases) {
        MessagesGuard g;
        Fixture f;
        f.sets.ResultsOS[3] = graded(1);
        f.patient.birthYear = k.year;
        f.patient.sex = QString::fromUtf8(k.sex);
        f.snap.startLevelOS = k.level;
        RecordingPrinter p;
        PrintReport(p, {true, true}, f.snap, f.patient, f.sets);
        ASSERT_EQ(p.docs.size(), 1u);
        const plat::RecordingCanvas& c = *p.docs[0];
        const MeridianAnchors& a = reportLayout().LegendAnchorsOS;
        plat::RecordingCanvas m(4800, 100);
        m.setFontSize(8);
        const int h = m.textHeight(QStringLiteral("ОS"));
        // The patient block: rows 9, 12 and 13 of an empty field stay empty, the others keep theirs.
        for (const Op& op : c.opsNamed("textOut")) {
            if (op.args[0] != a.legendLeft || op.args[1] < a.legendTop + 8 * h) continue;
            const int row = (op.args[1] - a.legendTop) / h;
            EXPECT_TRUE(row == 8 || row == 10 || row == 11 || (row == 9 && k.year > 0)) << row << " " << k.year;
        }
        EXPECT_EQ(textsOf(c, QString::fromUtf8(k.sexRow)).size(), 2u) << k.sex;
        EXPECT_EQ(textsOf(c, QStringLiteral("1950")).size(), k.year > 0 ? 1u : 0u);
        // No fluctuation box; the start-level circle only for a level above 0, with the thin pen.
        for (const Op& op : c.opsNamed("rectangle")) EXPECT_NE(op.state.penWidth, 8);
        const auto e = c.opsNamed("ellipse");
        ASSERT_EQ(e.size(), k.level ? 27u : 26u) << "two frames of 13 circles";
        if (k.level) {
            EXPECT_EQ(e.back().state.penWidth, 1);
        }
    }
}

TEST(Report, PositionsLeftOutByDeviceType) {
    // Full device: upper slots 50..77, lower 53..77; short: the mirrored tables of the two eyes.
    EXPECT_TRUE(ExcludedFromReport(kDeviceFull, kEyeOD, pointIndex(0, 51)));
    EXPECT_TRUE(ExcludedFromReport(kDeviceFull, kEyeOS, pointIndex(1, 50)));
    EXPECT_FALSE(ExcludedFromReport(kDeviceFull, kEyeOS, pointIndex(2, 52)));
    EXPECT_TRUE(ExcludedFromReport(kDeviceFull, kEyeOS, pointIndex(3, 53)));
    EXPECT_FALSE(ExcludedFromReport(kDeviceShort, kEyeOD, pointIndex(1, 59)));
    EXPECT_TRUE(ExcludedFromReport(kDeviceShort, kEyeOD, pointIndex(1, 58)));
    EXPECT_TRUE(ExcludedFromReport(kDeviceShort, kEyeOD, pointIndex(1, 60)));
    EXPECT_FALSE(ExcludedFromReport(kDeviceShort, kEyeOS, pointIndex(0, 59)));
    EXPECT_TRUE(ExcludedFromReport(kDeviceShort, kEyeOS, pointIndex(0, 58)));
    for (int p : {8, 14, 26, 35, 38, 49, 77}) {
        EXPECT_TRUE(ExcludedFromReport(kDeviceShort, kEyeOD, pointIndex(3, p))) << p;
        EXPECT_TRUE(ExcludedFromReport(kDeviceShort, kEyeOS, pointIndex(2, p))) << p;
        EXPECT_FALSE(ExcludedFromReport(kDeviceShort, kEyeOD, pointIndex(2, p))) << p;
        EXPECT_FALSE(ExcludedFromReport(kDeviceShort, kEyeOS, pointIndex(3, p))) << p;
    }
    int kept = 0;
    for (int i = 0; i < kPoints; ++i) kept += !ExcludedFromReport(kDeviceFull, kEyeOD, i);
    EXPECT_EQ(kept, 2 * 50 + 2 * 53);

    // A graded position 51 of the upper left is not drawn but still counted by the legend.
    MessagesGuard g;
    Fixture f;
    f.snap.osComplete = 0;
    f.sets.ResultsOD[51] = graded(2);
    f.sets.ResultsOD[pointIndex(2, 10)] = graded(2);
    RecordingPrinter p;
    PrintReport(p, {true, true}, f.snap, f.patient, f.sets);
    ASSERT_EQ(p.docs.size(), 1u);
    EXPECT_EQ(squares(*p.docs[0], 18).size(), 1u);
    EXPECT_EQ(textsOf(*p.docs[0], QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ")).size(), 1u);
    EXPECT_EQ(textsOf(*p.docs[0], QStringLiteral(" 2.0       100.0")).size(), 1u);
    EXPECT_EQ(f.sets.ResultsOD[51].examined, 1) << "the snapshot keeps its flags";
}

TEST(Report, ReactionTimeClasses) {
    const struct {
        int16_t ms;
        uint8_t cls;
    } cases[] = {{666, 1}, {667, 2}, {1332, 2}, {1333, 3}, {2000, 3}, {2001, 4}, {0, 1}, {-40, 1}, {32767, 4}};
    for (const auto& c : cases) EXPECT_EQ(ReactionClass(c.ms), c.cls) << c.ms;
}

TEST(Report, ReactionPageIsASecondDocumentOnlyForOptionOne) {
    for (uint8_t option : {0, 1, 2}) {
        MessagesGuard g;
        Fixture f;
        f.snap.printReaction = option;
        f.sets.ResultsOD[78] = graded(1, 700);   // shown as class 2 on the reaction page
        f.sets.ResultsOD[79] = graded(4, 100);   // class 1 there
        f.sets.ResultsOD[80] = graded(1, 2001);  // class 4 there
        f.sets.ResultsOS.fill(PointResult{0, 0, 0, 0, 0, 0, 0, 2000});
        const PrintResultSets before = f.sets;
        RecordingPrinter p;
        PrintReport(p, {true, true}, f.snap, f.patient, f.sets);
        EXPECT_EQ(p.docs.size(), option == 1 ? 2u : 1u) << int(option);
        EXPECT_EQ(p.begun, p.ended);
        EXPECT_FALSE(p.jobOpen());
        EXPECT_EQ(std::memcmp(&before, &f.sets, sizeof before), 0) << "the snapshot is not regraded";
        if (option != 1) continue;
        const plat::RecordingCanvas& c = *p.docs[1];
        plat::RecordingCanvas m(4800, 100);
        m.setFontSize(14);
        const QString title = QStringLiteral("СЕНСОМОТОРНАЯ РЕАКЦИЯ ПАЦИЕНТА");
        EXPECT_EQ(onlyText(c, title).args[0], 2400 - m.textWidth(title) / 2);
        EXPECT_TRUE(textsOf(c, QStringLiteral("ИССЛЕДОВАНИЕ ПОЛЕЙ ЗРЕНИЯ")).empty());
        // Only the positions with a class are regraded and counted: three of OD, none of OS (its
        // reaction times belong to points never shown, so its legend has no rows).
        EXPECT_EQ(textsOf(c, QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ")).size(), 1u);
        EXPECT_EQ(textsOf(c, QStringLiteral("3")).size(), 1u);
        EXPECT_EQ(textsOf(c, QStringLiteral(" 1.0       33.3")).size(), 3u);
        const auto sq = squares(c, 18);
        ASSERT_EQ(sq.size(), 3u);
        EXPECT_EQ(sq[0].state.brushColor, plat::kYellow);
        EXPECT_EQ(sq[1].state.brushColor, plat::kLime);
        EXPECT_EQ(sq[2].state.brushColor, plat::kBlack);
    }
}

TEST(Report, FailuresEndTheDocumentOnce) {
    {
        MessagesGuard g;
        Fixture f;
        f.snap.printReaction = 1;
        f.sets.ResultsOD[78] = graded(1);
        RecordingPrinter p;
        p.failOutline = true;
        EXPECT_EQ(PrintReport(p, {true, true}, f.snap, f.patient, f.sets), ReportOutcome::Failed);
        ASSERT_EQ(p.docs.size(), 1u) << "no reaction page after a failed page";
        EXPECT_EQ(p.begun, 1);
        EXPECT_EQ(p.ended, 0);
        EXPECT_EQ(p.aborted, 1);
        EXPECT_TRUE(p.docs[0]->opsNamed("line").empty()) << "nothing after the failed element";
        EXPECT_EQ(g.m.texts(), QStringList{report_msg::kPrintFailed});
    }
    {
        MessagesGuard g;
        Fixture f;
        f.sets.ResultsOD[78] = graded(1);
        RecordingPrinter p;
        p.failStart = true;
        EXPECT_EQ(PrintReport(p, {}, f.snap, f.patient, f.sets), ReportOutcome::Failed);
        EXPECT_EQ(p.ended + p.aborted, 1);
        EXPECT_FALSE(p.jobOpen());
        EXPECT_EQ(g.m.texts(), QStringList{report_msg::kPrinterNotStarted});
    }
}

TEST(Report, AreaModeFillsTheCellsOfCompleteEyes) {
    MessagesGuard g;
    Fixture f;
    f.snap.osComplete = 0;
    f.sets.ResultsOD[78] = graded(2);
    f.sets.ResultsOS[78] = graded(2);
    for (bool colour : {true, false}) {
        RecordingPrinter p;
        PrintReport(p, {false, colour}, f.snap, f.patient, f.sets);
        ASSERT_EQ(p.docs.size(), 1u);
        const auto cells = p.docs[0]->opsNamed("polygon");
        ASSERT_EQ(cells.size(), 1u) << "one graded point of the complete OD, none of OS";
        EXPECT_TRUE(squares(*p.docs[0], 18).empty()) << "no point squares in area mode";
        if (colour) {
            EXPECT_EQ(cells[0].state.brushColor, plat::kYellow);
        } else {
            EXPECT_NE(cells[0].state.brushColor, plat::kYellow) << "grey tones";
        }
    }
}

// Area mode takes the cells of the snapshot's device type: the small layout on the short device.
TEST(Report, AreaModeLayoutFollowsTheDeviceType) {
    MessagesGuard g;
    std::vector<std::vector<int>> drawn[2];
    for (uint8_t device : {kDeviceShort, kDeviceFull}) {
        Fixture f;
        f.snap.deviceType = device;
        f.snap.osComplete = 0;
        // The right eye's outer slots on its wide side, kept by both devices' prints.
        for (int q : {1, 2})
            for (int p = 30; p <= 48; ++p) f.sets.ResultsOD[pointIndex(q, p)] = graded(2);
        RecordingPrinter p;
        PrintReport(p, {false, true}, f.snap, f.patient, f.sets);
        ASSERT_EQ(p.docs.size(), 1u);
        for (const Op& op : p.docs[0]->opsNamed("polygon")) drawn[device].push_back(op.args);

        ResultSet shown = f.sets.ResultsOD;
        ClearExcludedPositions(device, shown, f.sets.ResultsOS);
        plat::RecordingCanvas expect(4800, 6800);
        ASSERT_TRUE(DrawAreaMap(expect, reportLayout().PrintChartOD, shown, kEyeOD, device, 0));
        std::vector<std::vector<int>> want;
        for (const Op& op : expect.opsNamed("polygon")) want.push_back(op.args);
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(drawn[device], want) << int(device);
    }
    EXPECT_NE(drawn[kDeviceShort], drawn[kDeviceFull]) << "the layouts differ towards the outline";
}

TEST(PrintButton, SnapshotFromStoredSetsLeavesTheRunningExaminationAlone) {
    MessagesGuard g;
    Records r;
    r.State.deviceType = kDeviceShort;
    r.State.odComplete = 1;
    r.State.printReaction = 1;
    r.State.fixChecksOD = 4;
    r.LivePatient.surname = QStringLiteral("Петрова");
    r.LivePatient.dateText = QStringLiteral("старая дата");
    r.Data.StoredResultsShortOD[pointIndex(1, 58)] = graded(2, 900);
    r.Data.StoredResultsFullOD[5] = graded(3);
    r.Data.ResultsOD[7] = graded(5);  // a running examination's working point
    const ResultSet workingOD = r.Data.ResultsOD, workingOS = r.Data.ResultsOS;
    const QDateTime now(QDate(2026, 12, 31), QTime(9, 5, 7));

    // Cancelled: the snapshot is filled all the same, nothing printed.
    int asked = 0;
    PrintButtonClick(r, {}, now, [&]() -> std::unique_ptr<ReportPrinter> {
        ++asked;
        return nullptr;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(r.PrintPatient.surname, QStringLiteral("Петрова"));
    EXPECT_EQ(r.PrintPatient.dateText, QStringLiteral("31.12.2026 9:05:07"));
    EXPECT_EQ(r.LivePatient.dateText, QStringLiteral("старая дата"));
    EXPECT_EQ(r.PrintSnapshot.fixChecksOD, 4);
    EXPECT_EQ(printResults().ResultsOD[pointIndex(1, 58)].resultClass, 2);
    EXPECT_EQ(printResults().ResultsOD[5].resultClass, 0) << "the current device type's sets";

    // Confirmed: two documents; neither the working sets nor the snapshot's sets change.
    RecordingPrinter* seen = nullptr;
    PrintButtonClick(r, {}, now, [&]() -> std::unique_ptr<ReportPrinter> {
        auto p = std::make_unique<RecordingPrinter>();
        seen = p.get();
        return p;
    });
    EXPECT_TRUE(g.m.shown.empty());
    EXPECT_EQ(std::memcmp(&workingOD, &r.Data.ResultsOD, sizeof workingOD), 0);
    EXPECT_EQ(std::memcmp(&workingOS, &r.Data.ResultsOS, sizeof workingOS), 0);
    EXPECT_EQ(printResults().ResultsOD[pointIndex(1, 58)].examined, 1);
    EXPECT_EQ(printResults().ResultsOD[pointIndex(1, 58)].resultClass, 2);

    // A failure escaping the dialog is swallowed.
    EXPECT_NO_THROW(PrintButtonClick(r, {}, now, []() -> std::unique_ptr<ReportPrinter> {
        throw std::runtime_error("dialog failed");
    }));
    (void)seen;
}

TEST(PdfReport, BothPagesIntoOneFile) {
    MessagesGuard g;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Fixture f;
    f.snap.printReaction = 1;
    f.snap.startLevelOD = 12;
    f.snap.startLevelOS = 10;
    f.snap.fixChecksOD = 8;
    f.snap.fixLossesOD = 1;
    for (int i = 5; i <= 8; ++i) f.snap.fluctuation[i] = uint8_t(i);
    f.patient.birthYear = 1961;
    f.patient.conclusionOD = QStringLiteral("Относительная скотома");
    for (int i = 0; i < kPoints; ++i) {
        const int p = slotOf(i);
        if (p > 52) continue;
        const uint8_t cls = uint8_t(1 + (p * 7 + i) % 4);
        f.sets.ResultsOD[i] = graded(cls, int16_t((i * 97) % 2600));
        f.sets.ResultsOS[i] = graded(uint8_t(1 + (p * 3 + i / 78) % 4), int16_t((i * 53) % 2600));
    }
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    {
        PdfReportPrinter pdf(path);
        EXPECT_NEAR(pdf.pageWidth(), 4960, 4);  // A4 at 600 dpi
        PrintReport(pdf, {true, true}, f.snap, f.patient, f.sets);
        EXPECT_FALSE(pdf.jobOpen());
        EXPECT_EQ(pdf.documents(), 2);
        EXPECT_TRUE(pdf.finish());
    }
    // Both pages must be there; pdfinfo comes with poppler when it is installed.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QProcess info;
        info.start(pdfinfo, {path});
        ASSERT_TRUE(info.waitForFinished(20000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2\\b")));
    }
    if (const QByteArray keep = qgetenv("LORVANE_REPORT_PDF"); !keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(path, QString::fromLocal8Bit(keep));
    }

    // A refused report writes no file.
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    {
        PdfReportPrinter pdf(empty);
        PrintReport(pdf, {}, f.snap, f.patient, PrintResultSets{});
        EXPECT_FALSE(pdf.finish());
    }
    EXPECT_FALSE(QFile::exists(empty) && QFile(empty).size() > 0);
}

TEST(PdfReport, SystemPrinterStartsOnlyWhenSomethingIsDrawn) {
    MessagesGuard g;
    QTemporaryDir dir;
    Fixture f;
    f.sets.ResultsOD[78] = graded(1);
    for (bool refused : {true, false}) {
        const QString path = dir.filePath(refused ? QStringLiteral("refused.pdf") : QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        SystemReportPrinter p(printer);
        f.snap.odComplete = refused ? 0 : 1;
        f.snap.osComplete = 0;
        PrintReport(p, {}, f.snap, f.patient, f.sets);
        EXPECT_FALSE(p.jobOpen());
        EXPECT_EQ(QFile::exists(path) && QFile(path).size() > 0, !refused) << path.toStdString();
    }
    EXPECT_EQ(g.m.texts(), QStringList{report_msg::kNotExamined});
}

using lvtest::ChoiceGuard;
using lvtest::contents;
using lvtest::darkPixelsIn;
using lvtest::filesIn;
using lvtest::pdfText;
using lvtest::pdfTextIn;
using lvtest::printToFile;
using lvtest::renderedPages;
using lvtest::whiteInsideSquare;

TEST(PrintChoice, DialogStartsFromTheLastChoiceAndKeepsTheNewOne) {
    MessagesGuard g;
    ChoiceGuard c;
    QTemporaryDir dir;
    Fixture f;
    f.sets.ResultsOD[78] = graded(1);
    const QString path = dir.filePath(QStringLiteral("chosen.pdf"));
    g.m.onModal = [](QDialog&) { return int(QDialog::Rejected); };
    EXPECT_EQ(ChooseReportPrinter(nullptr, f.patient), nullptr);
    EXPECT_FALSE(lastPrinterChoice().made) << "a cancelled dialog chooses nothing";
    // Output to a file: both documents of a report go into that one file.
    g.m.onModal = printToFile(path);
    std::unique_ptr<ReportPrinter> p = ChooseReportPrinter(nullptr, f.patient);
    ASSERT_NE(dynamic_cast<PdfReportPrinter*>(p.get()), nullptr);
    EXPECT_EQ(p->outputFile(), path);
    EXPECT_TRUE(lastPrinterChoice().made);
    EXPECT_EQ(lastPrinterChoice().outputFile, path);
    p.reset();
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << "nothing printed, nothing written";

    // The next dialog opens on a fresh printer set up as chosen, proposing a new file for the
    // patient beside the last one; the file gets the paper, orientation and margins of the
    // dialog, so its page is the printer's and the layout goes by its smaller side.
    lastPrinterChoice().layout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                             QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QString seenFile;
    int seenWidth = 0, seenHeight = 0;
    g.m.onModal = [&](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        seenFile = printer->outputFileName();
        seenWidth = printer->width();
        seenHeight = printer->height();
        return int(QDialog::Accepted);
    };
    std::unique_ptr<ReportPrinter> file = ChooseReportPrinter(nullptr, f.patient);
    const QString proposed = dir.filePath(QStringLiteral("Иванов Пётр Ильич 31.12.2026 9-30-00.pdf"));
    EXPECT_EQ(seenFile, proposed);
    EXPECT_EQ(file->outputFile(), proposed);
    EXPECT_GT(seenWidth, seenHeight) << "landscape";
    EXPECT_EQ(file->pageWidth(), seenWidth);
    EXPECT_EQ(PrintReport(*file, {}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
    EXPECT_EQ(reportLayout().PrintChartOD.radius, seenHeight / 5);
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QProcess info;
        info.start(pdfinfo, {proposed});
        ASSERT_TRUE(info.waitForFinished(20000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 4[12]\\d"))) << out.toStdString();
    }
}

// A workstation without a printer: the stored-examination print before any other asks with the
// dialog once; from then on it writes a new file beside the last one, never over it, and every
// file written is named.
TEST(PrintChoice, StoredExaminationPrintAsksOnceThenWritesBesideTheLastFile) {
    MessagesGuard g;
    ChoiceGuard c;
    QTemporaryDir dir;
    Fixture f;
    f.sets.ResultsOD[78] = graded(1);
    int asked = 0;
    const QString chosen = dir.filePath(QStringLiteral("print.pdf"));
    g.m.onModal = printToFile(chosen, &asked);
    std::unique_ptr<ReportPrinter> first = ReportPrinterAsChosen(nullptr, f.patient);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(first->outputFile(), chosen) << "the file chosen in the dialog";
    EXPECT_EQ(PrintReport(*first, {}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
    EXPECT_EQ(g.m.texts(), QStringList{report_msg::kFileWritten.arg(chosen)});
    const QByteArray archiveFirst = contents(chosen);
    ASSERT_FALSE(archiveFirst.isEmpty());

    // The main window's print to a file in another folder; its dialog opens on a new file for the
    // patient beside the last choice.
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    const QString mainFile = dir.filePath(QStringLiteral("other/main.pdf"));
    QString offered;
    g.m.onModal = [&](QDialog& d) {
        offered = static_cast<QPrintDialog&>(d).printer()->outputFileName();
        return printToFile(mainFile, &asked)(d);
    };
    g.m.shown.clear();
    std::unique_ptr<ReportPrinter> main = ChooseReportPrinter(nullptr, f.patient);
    EXPECT_EQ(offered, dir.filePath(QStringLiteral("Иванов Пётр Ильич 31.12.2026 9-30-00.pdf")));
    EXPECT_EQ(PrintReport(*main, {}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
    EXPECT_EQ(g.m.texts(), QStringList{report_msg::kFileWritten.arg(mainFile)});
    const QByteArray mainBytes = contents(mainFile);

    // The stored-examination print again, twice: no dialog, new files beside the main window's.
    const QString named = dir.filePath(QStringLiteral("other/Иванов Пётр Ильич 31.12.2026 9-30-00.pdf"));
    const QString again = dir.filePath(QStringLiteral("other/Иванов Пётр Ильич 31.12.2026 9-30-00 (2).pdf"));
    for (const QString& expected : {named, again}) {
        g.m.shown.clear();
        std::unique_ptr<ReportPrinter> next = ReportPrinterAsChosen(nullptr, f.patient);
        EXPECT_EQ(next->outputFile(), expected);
        EXPECT_EQ(PrintReport(*next, {}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
        EXPECT_EQ(g.m.texts(), QStringList{report_msg::kFileWritten.arg(expected)});
    }
    EXPECT_EQ(asked, 2) << "one dialog for each of the first two prints";
    EXPECT_EQ(contents(chosen), archiveFirst);
    EXPECT_EQ(contents(mainFile), mainBytes);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("print.pdf")});
    EXPECT_EQ(filesIn(dir.filePath(QStringLiteral("other"))).size(), 3) << "no temporary file left";
}

TEST(PrintChoice, FileNamesFromThePatient) {
    QTemporaryDir dir;
    const QString last = dir.filePath(QStringLiteral("last.pdf"));
    struct Case {
        QString surname, first, patronymic, date, name;
    } cases[] = {
        {"Иванов", "Пётр", "Ильич", "02.03.2026 11:30:00", "Иванов Пётр Ильич 02.03.2026 11-30-00.pdf"},
        {" Петрова ", "", "", "02.03.2026 9:05:07      ", "Петрова 02.03.2026 9-05-07.pdf"},
        {"../Ли/*?", "А\"Б", "<В>|", "", "..-Ли--- А-Б -В--.pdf"},
        {"", "", "", "", "Отчёт.pdf"},
    };
    for (const Case& k : cases) {
        PatientRecord p;
        p.surname = k.surname;
        p.firstName = k.first;
        p.patronymic = k.patronymic;
        p.dateText = k.date;
        EXPECT_EQ(ReportFileBeside(last, p), dir.filePath(k.name)) << k.name.toStdString();
    }
    PatientRecord p;
    p.surname = QStringLiteral("Ли");
    for (const char* taken : {"Ли.pdf", "Ли (2).pdf"}) {
        QFile f(dir.filePath(QString::fromUtf8(taken)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ReportFileBeside(last, p), dir.filePath(QStringLiteral("Ли (3).pdf")));
}

// A printer that did not start (here the system's default with no printer installed) is left
// behind: the next print, also to a file chosen in the dialog, works.
TEST(PrintChoice, AFailedStartLeavesNothingThatBlocksTheNextPrint) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed: the test would print on it";
    MessagesGuard g;
    ChoiceGuard c;
    QTemporaryDir dir;
    Fixture f;
    f.sets.ResultsOD[78] = graded(1);
    lastPrinterChoice().made = true;  // a printer, not a file
    for (int attempt = 0; attempt < 2; ++attempt) {
        g.m.shown.clear();
        std::unique_ptr<ReportPrinter> p = ReportPrinterAsChosen(nullptr, f.patient);
        ASSERT_NE(dynamic_cast<SystemReportPrinter*>(p.get()), nullptr);
        EXPECT_EQ(PrintReport(*p, {}, f.snap, f.patient, f.sets), ReportOutcome::Failed);
        EXPECT_EQ(g.m.texts(), QStringList{report_msg::kPrinterNotStarted}) << attempt;
        EXPECT_FALSE(p->jobOpen());
    }
    const QString path = dir.filePath(QStringLiteral("after.pdf"));
    g.m.onModal = printToFile(path);
    g.m.shown.clear();
    std::unique_ptr<ReportPrinter> p = ChooseReportPrinter(nullptr, f.patient);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PrintReport(*p, {}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
    EXPECT_EQ(g.m.texts(), QStringList{report_msg::kFileWritten.arg(path)});
    EXPECT_GT(QFileInfo(path).size(), 0);
}

// A file that cannot be made, or a report that fails while drawing, is named in a message and
// leaves no file, nor a temporary one, and an existing file as it was.
TEST(PrintChoice, FileFailuresAreNamedAndLeaveNoFile) {
    MessagesGuard g;
    ChoiceGuard c;
    QTemporaryDir dir;
    Fixture f;
    f.sets.ResultsOD[78] = graded(1);
    f.snap.printReaction = 1;
    {
        QFile plain(dir.filePath(QStringLiteral("plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // The last file's folder was removed, or is a file now: not even root can write there.
    for (const char* folder : {"removed", "plain"}) {
        lastPrinterChoice().made = true;
        lastPrinterChoice().toFile = true;
        lastPrinterChoice().outputFile = dir.filePath(QString::fromUtf8(folder) + QStringLiteral("/last.pdf"));
        g.m.shown.clear();
        std::unique_ptr<ReportPrinter> p = ReportPrinterAsChosen(nullptr, f.patient);
        const QString target = p->outputFile();
        EXPECT_TRUE(target.startsWith(dir.filePath(QString::fromUtf8(folder)) + QLatin1Char('/'))) << target.toStdString();
        EXPECT_EQ(PrintReport(*p, {}, f.snap, f.patient, f.sets), ReportOutcome::Failed);
        EXPECT_EQ(g.m.texts(), QStringList{report_msg::kFileNotWritten.arg(target)}) << folder;
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("plain")});

    // Failing on the first page and on the reaction page, into a new file and over an existing
    // one the operator agreed to replace.
    const QString existing = dir.filePath(QStringLiteral("existing.pdf"));
    {
        QFile e(existing);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        e.write("the earlier report");
    }
    for (const QString& path : {dir.filePath(QStringLiteral("new.pdf")), existing}) {
        for (int failing : {1, 2}) {
            PdfReportPrinter pdf(path, 150);
            RecordingPrinter p(0, &pdf);
            p.failOutlineInDocument = failing;
            g.m.shown.clear();
            EXPECT_EQ(PrintReport(p, {}, f.snap, f.patient, f.sets), ReportOutcome::Failed);
            EXPECT_EQ(p.docs.size(), size_t(failing));
            EXPECT_EQ(g.m.texts(), QStringList{report_msg::kPrintFailedFile.arg(path)});
            EXPECT_FALSE(pdf.finish());
        }
    }
    EXPECT_EQ(contents(existing), QByteArray("the earlier report"));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("existing.pdf"), QStringLiteral("plain")}));
}

// The short examination's reaction page counts the points it examined, on paper as in the file.
TEST(Report, ReactionPageOfAShortExaminationCountsItsExaminedPoints) {
    MessagesGuard g;
    QTemporaryDir dir;
    Fixture f;
    f.snap.printReaction = 1;
    f.snap.osComplete = 0;
    int counts[5] = {};
    // 29 points of OD shown; the other positions keep the reaction times of points never shown.
    for (int i = 0; i < kPoints; ++i) f.sets.ResultsOD[i].reactionTime = f.sets.ResultsOS[i].reactionTime = 1000;
    for (int k = 0; k < 29; ++k) {
        const int16_t ms = int16_t(400 + 70 * k);
        f.sets.ResultsOD[pointIndex(k % 4, 2 * k / 4)] = graded(uint8_t(1 + k % 4), ms);
        ++counts[ReactionClass(ms)];
    }
    const QString path = dir.filePath(QStringLiteral("short.pdf"));
    PdfReportPrinter pdf(path, 300);
    RecordingPrinter p(0, &pdf);
    ASSERT_EQ(PrintReport(p, {true, true}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
    ASSERT_EQ(p.docs.size(), 2u);
    const plat::RecordingCanvas& reaction = *p.docs[1];
    EXPECT_EQ(textsOf(reaction, QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ")).size(), 1u) << "OS shows nothing";
    EXPECT_EQ(textsOf(reaction, QStringLiteral("29")).size(), 1u);
    EXPECT_TRUE(textsOf(reaction, QStringLiteral("312")).empty());
    for (int cls = 1; cls <= 4; ++cls) {
        const float n = float(counts[cls]);
        const QString row = QString::asprintf("%4.1f       %4.1f", double(n), double(n / 29.0f * 100.0f));
        EXPECT_EQ(textsOf(reaction, row).size(), 1u) << row.toStdString();
    }
    // The same in the file: both pages count 29.
    const QString text = pdfText(path);
    if (!text.isEmpty()) {
        static const QRegularExpression total(QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ\\s+(\\d+)"));
        QStringList totals;
        for (auto it = total.globalMatch(text); it.hasNext();) totals << it.next().captured(1);
        EXPECT_EQ(totals, (QStringList{"29", "29"})) << text.toStdString();
    }
}

// The four styles into files (kept under renders/ for a look); in black and white class 4 is
// solid black at the printer's resolution, while class 3 keeps its white centre.
TEST(PdfReport, PointsAndAreasInColourAndGrey) {
    MessagesGuard g;
    const QString renders = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + QStringLiteral("/renders");
    QDir().mkpath(renders);
    Fixture f;
    f.snap.printReaction = 1;
    f.snap.osComplete = 0;
    for (int i = 0; i < kPoints; ++i) {
        if (slotOf(i) > 52) continue;
        f.sets.ResultsOD[i] = graded(uint8_t(1 + (slotOf(i) / 4 + i / 78) % 4), int16_t((i * 97) % 2600));
    }
    const int class3 = pointIndex(1, 20), class4 = pointIndex(1, 24);
    f.sets.ResultsOD[class3] = graded(3, 1000);
    f.sets.ResultsOD[class4] = graded(4, 3000);
    struct Style {
        const char* name;
        ReportOptions options;
    } styles[] = {{"colour-points", {true, true}}, {"grey-points", {true, false}},
                  {"colour-areas", {false, true}}, {"grey-areas", {false, false}}};
    for (const Style& s : styles) {
        const QString path = renders + QStringLiteral("/report-%1.pdf").arg(QString::fromUtf8(s.name));
        QFile::remove(path);
        const int dpi = 1200;  // the print dialog's printer
        PdfReportPrinter pdf(path, dpi);
        ASSERT_EQ(PrintReport(pdf, s.options, f.snap, f.patient, f.sets), ReportOutcome::Printed) << s.name;
        EXPECT_EQ(pdf.documents(), 2);
        if (std::strcmp(s.name, "grey-points") != 0) continue;
        const ReportLayout& L = reportLayout();
        const int u = L.PointHalfSide;
        ASSERT_GT(5 * L.SymbolInsetStep, u) << "an inset beyond the half side, as on every printer page";
        for (int index : {class3, class4}) {
            const PixelPoint at = L.PrintPointPositions[size_t(index)];
            const int white = whiteInsideSquare(path, dpi, QPoint(at.x, at.y), u);
            if (white < 0) GTEST_SKIP() << "pdftoppm is not installed";
            if (index == class4) {
                EXPECT_EQ(white, 0) << "class 4 solid";
            } else {
                EXPECT_GT(white, 9 * 9) << "class 3 keeps a white centre";
            }
        }
    }
}

namespace {

const QString kLongSurname = QStringLiteral("Константинопольская-Верхнеднепровская-Шереметьева-Оболенская-Трубецкая");

// A conclusion of distinct words, about `chars` long.
QString conclusionOf(const QString& stem, int chars) {
    QString text;
    for (int i = 0; text.size() < chars; ++i) text += QStringLiteral("%1%2 ").arg(stem).arg(i);
    return text.trimmed();
}

QStringList wordsOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString withoutBlanks(QString text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

// After "Новый" every position of both stored sets has class 4; here the right eye was examined
// afterwards and the left one was not.
void newPatientThenOneEye(Records& r) {
    r.State.deviceType = kDeviceFull;
    for (ResultSet* set : {&r.Data.StoredResultsFullOD, &r.Data.StoredResultsFullOS})
        for (PointResult& p : *set) {
            p.presented = 1;
            p.resultClass = 4;
            p.reactionTime = 2000;
        }
    for (int i = 0; i < kPoints; ++i) {
        PointResult& p = r.Data.StoredResultsFullOD[i];
        p = slotOf(i) < 10 ? graded(uint8_t(1 + i % 4), int16_t(300 + i)) : PointResult{};
    }
    r.State.odComplete = 1;
    r.State.osComplete = 0;
    r.State.printReaction = 1;
    r.LivePatient.surname = QStringLiteral("Петрова");
}

}  // namespace

// An eye that was never examined prints no statistics, on either page: after "Новый" it holds
// class 4 everywhere, which once printed as 312 absolute scotomas under an empty chart.
TEST(PdfReport, AnEyeNotExaminedPrintsNoStatistics) {
    MessagesGuard g;
    QTemporaryDir dir;
    Records r;
    newPatientThenOneEye(r);
    const QString path = dir.filePath(QStringLiteral("one-eye.pdf"));
    const int dpi = 150;
    PrintButtonClick(r, {}, QDateTime(QDate(2026, 12, 31), QTime(10, 0)),
                     [&]() -> std::unique_ptr<ReportPrinter> { return std::make_unique<PdfReportPrinter>(path, dpi); });
    ASSERT_EQ(g.m.texts(), QStringList{report_msg::kFileWritten.arg(path)});
    const QString text = pdfText(path);
    if (text.isEmpty()) GTEST_SKIP() << "poppler is not installed";
    EXPECT_FALSE(text.contains(QStringLiteral("312"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ")), 2) << "the right eye's, on both pages";
    EXPECT_EQ(text.count(QStringLiteral("АБС.СКОТОМА")), 2);
    // The left eye's column: its label, heading and patient block, no class row or total.
    PdfReportPrinter size(dir.filePath(QStringLiteral("size.pdf")), dpi);
    const QString os = pdfTextIn(path, dpi, QRect(0, 0, size.pageWidth() / 2, size.pageHeight()));
    EXPECT_EQ(os.count(QStringLiteral("ГРАДАЦИИ ЯРКОСТИ")), 2) << os.toStdString();
    EXPECT_EQ(os.count(QStringLiteral("Петрова")), 2);
    for (const char* absent : {"НОРМА", "СКОТОМА", "КОЛИЧЕСТВО"})
        EXPECT_FALSE(os.contains(QString::fromUtf8(absent))) << absent;
}

// The figures the report formats take the interface's decimal separator, as the main window's
// chart and the stored-examination window write them.
TEST(PdfReport, FiguresTakeTheInterfaceDecimalSeparator) {
    MessagesGuard g;
    QTemporaryDir dir;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Fixture f;
    f.snap.odComplete = 0;
    for (int i = 0; i < 12; ++i) f.sets.ResultsOS[i] = graded(1);
    for (int i = 12; i < 48; ++i) f.sets.ResultsOS[i] = graded(2);
    f.snap.fixChecksOS = 8;
    f.snap.fixLossesOS = 5;
    const QString path = dir.filePath(QStringLiteral("figures.pdf"));
    {
        PdfReportPrinter pdf(path, 150);
        EXPECT_EQ(PrintReport(pdf, {}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
    }
    const QString screenOD = reliabilityText(kEyeOD, 8, 5), screenOS = reliabilityText(kEyeOS, 8, 5);
    const QString archive = fixedFigure(62.5, 4, 2);
    QLocale::setDefault(before);
    EXPECT_EQ(screenOD, QStringLiteral("62,5"));
    EXPECT_EQ(screenOS, QStringLiteral("62,5 %"));
    EXPECT_EQ(archive, QStringLiteral("62,50"));
    const QString text = pdfText(path);
    if (text.isEmpty()) GTEST_SKIP() << "poppler is not installed";
    for (const char* row : {"12,0\\s+25,0", "36,0\\s+75,0", "0,0\\s+0,0", "62,5 %"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(row)))) << row << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d\\.\\d\\b")))) << "no figure with a point";
}

// A long name, long conclusions, both report styles, portrait and landscape: every word on paper
// once in each document, inside its eye's column, no line cut at the bottom or the right edge, and
// the class labels clear of their symbols. The pages are kept under renders/ for a look.
TEST(PdfReport, EveryPageHoldsALongNameAndLongConclusionsInsideTheirColumns) {
    MessagesGuard g;
    const QString renders = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + QStringLiteral("/renders");
    QDir().mkpath(renders);
    Fixture f;
    f.snap.printReaction = 1;
    f.snap.fixChecksOD = f.snap.fixChecksOS = 8;
    f.snap.fixLossesOD = 1;
    f.snap.fixLossesOS = 2;
    f.snap.startLevelOD = 12;
    f.snap.startLevelOS = 10;
    for (int i = 1; i <= 8; ++i) f.snap.fluctuation[i] = uint8_t(i);
    f.patient.surname = kLongSurname;
    f.patient.firstName = QStringLiteral("Александра");
    f.patient.patronymic = QStringLiteral("Константиновна");
    f.patient.sex = QStringLiteral("Ж");
    f.patient.birthYear = 1961;
    f.patient.cardNumber = QStringLiteral("К-2026/17");
    f.patient.conclusionOD = conclusionOf(QStringLiteral("правый"), 1500);
    f.patient.conclusionOS = conclusionOf(QStringLiteral("левый"), 1500);
    for (int i = 0; i < kPoints; ++i) {
        if (slotOf(i) > 52) continue;
        f.sets.ResultsOD[i] = graded(uint8_t(1 + (slotOf(i) / 4 + i / 78) % 4), int16_t((i * 97) % 2600));
        f.sets.ResultsOS[i] = graded(uint8_t(1 + (slotOf(i) / 5 + i / 78) % 4), int16_t((i * 53) % 2600));
    }
    const QString name = withoutBlanks(f.patient.surname + f.patient.firstName + f.patient.patronymic);
    struct Case {
        const char* name;
        QPageLayout::Orientation orientation;
        ReportOptions options;
    } cases[] = {
        {"portrait-points", QPageLayout::Portrait, {true, true}},
        {"portrait-areas", QPageLayout::Portrait, {false, false}},
        {"landscape-points", QPageLayout::Landscape, {true, false}},
        {"landscape-areas", QPageLayout::Landscape, {false, true}},
    };
    const int dpi = 300;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString stem = renders + QStringLiteral("/long-") + QString::fromUtf8(k.name);
        const QString path = stem + QStringLiteral(".pdf");
        QFile::remove(path);
        int W = 0, H = 0;
        {
            PdfReportPrinter pdf(path, dpi, QPageLayout(QPageSize(QPageSize::A4), k.orientation, QMarginsF(0, 0, 0, 0)));
            RecordingPrinter p(0, &pdf);
            W = pdf.pageWidth();
            H = pdf.pageHeight();
            ASSERT_EQ(PrintReport(p, k.options, f.snap, f.patient, f.sets), ReportOutcome::Printed);
            ASSERT_EQ(p.docs.size(), 2u);
            // Each class label stands right of the three symbols of its row.
            const int S = std::min(W, H) / 128;
            for (const auto& doc : p.docs) {
                int labels = 0;
                for (const Op& t : doc->opsNamed("textOut")) {
                    if (!QStringList{"НОРМА", "СКОТОМА 1", "СКОТОМА 2", "АБС.СКОТОМА"}.contains(t.text)) continue;
                    ++labels;
                    for (const Op& r : doc->opsNamed("rectangle")) {
                        if (r.args[1] == t.args[1] && r.args[3] - r.args[1] == S) {
                            EXPECT_FALSE(r.args[0] < t.args[0] + S && r.args[2] > t.args[0]) << t.text.toStdString();
                        }
                    }
                }
                EXPECT_EQ(labels, 8);
            }
        }
        const QString osText = pdfTextIn(path, dpi, QRect(0, 0, W / 2, H));
        if (osText.isEmpty()) GTEST_SKIP() << "poppler is not installed";
        const QString odText = pdfTextIn(path, dpi, QRect(W / 2, 0, W - W / 2, H));
        for (const auto& [column, conclusion] : {std::pair{osText, f.patient.conclusionOS}, std::pair{odText, f.patient.conclusionOD}}) {
            const QStringList printed = wordsOf(column);
            int missing = 0;
            for (const QString& word : wordsOf(conclusion)) missing += printed.count(word) != 2;
            EXPECT_EQ(missing, 0) << "words not printed once in each document";
        }
        const std::vector<QImage> pages = renderedPages(path, dpi, stem);
        ASSERT_GE(pages.size(), 2u);
        const ReportLayout& L = reportLayout();
        const int h = L.LegendLineHeight;
        for (size_t i = 0; i < pages.size(); ++i) {
            const QImage& page = pages[i];
            SCOPED_TRACE(testing::Message() << "sheet " << i + 1);
            ASSERT_LE(std::abs(page.width() - W) + std::abs(page.height() - H), 2) << "a pixel of the page for a pixel of the image";
            // The whole name in each column that holds text, on every sheet; pdftotext joins a word
            // broken after a hyphen without the hyphen.
            for (const QRect column : {QRect(0, 0, W / 2, H), QRect(W / 2, 0, W - W / 2, H)}) {
                const QString text = pdfTextIn(path, dpi, column, int(i) + 1);
                if (text.trimmed().isEmpty()) continue;
                EXPECT_EQ(withoutBlanks(text).remove(QLatin1Char('-')).count(QString(name).remove(QLatin1Char('-'))), 1)
                    << text.left(400).toStdString();
            }
            const int top = 3 * L.TitleLineHeight;  // below the title, which the middle of the page carries
            EXPECT_EQ(darkPixelsIn(page, QRect(W / 2 - h / 2, top, h, H - top)), 0) << "a text across the columns";
            // The chart's "0°" reaches close to the edge by design; the legend's rows must not.
            const int legend = L.LegendAnchorsOD.legendTop;
            EXPECT_EQ(darkPixelsIn(page, QRect(W - h / 2, legend, h / 2, H - legend)), 0) << "a text at the right edge";
            EXPECT_EQ(darkPixelsIn(page, QRect(0, H - h / 3, W, h / 3)), 0) << "a line cut at the bottom";
        }
    }
}

// Conclusions typed or pasted with line breaks, portrait and landscape: every break starts a new
// line in the eye's column, on the first sheet and on the sheets that continue it, an empty line
// keeps its place, and no break is drawn into a line. The pages are kept under renders/.
TEST(PdfReport, LineBreaksInConclusionsStartNewLinesOnEverySheet) {
    MessagesGuard g;
    const QString renders = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + QStringLiteral("/renders");
    QDir().mkpath(renders);
    Fixture f;
    for (int i = 0; i < 40; ++i) f.sets.ResultsOS[i] = f.sets.ResultsOD[i] = graded(uint8_t(1 + i % 4));
    // Each paragraph opens with a mark of its own; the breaks as an edit, a paste or another
    // system brings them, one of them an empty line.
    const QString breaks[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                              QStringLiteral("\n\n"), QString(QChar(0x2029)), QStringLiteral("\n")};
    auto conclusion = [&](const QString& eye) {
        QString text;
        for (int k = 0; k < 7; ++k) {
            if (k > 0) text += breaks[k - 1];
            text += QStringLiteral("%1-%2: ").arg(eye).arg(k + 1) + conclusionOf(eye.toLower() + QString::number(k), 40 + 60 * k);
        }
        return text;
    };
    f.patient.conclusionOD = conclusion(QStringLiteral("ОД"));
    f.patient.conclusionOS = conclusion(QStringLiteral("ОС"));
    for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const bool landscape = orientation == QPageLayout::Landscape;
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const QString path = renders + (landscape ? QStringLiteral("/breaks-landscape.pdf") : QStringLiteral("/breaks-portrait.pdf"));
        QFile::remove(path);
        PdfReportPrinter pdf(path, 150, QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
        RecordingPrinter p(0, &pdf);
        ASSERT_EQ(PrintReport(p, {true, true}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
        ASSERT_EQ(p.docs.size(), 1u);
        if (landscape) {
            EXPECT_GE(p.sheets, 1) << "the conclusions go on to a further sheet";
        }
        const plat::RecordingCanvas& c = *p.docs[0];
        const int h = reportLayout().LegendLineHeight;
        for (const QString& eye : {QStringLiteral("ОД"), QStringLiteral("ОС")}) {
            SCOPED_TRACE(eye.toStdString());
            const MeridianAnchors& a = eye == QStringLiteral("ОД") ? reportLayout().LegendAnchorsOD : reportLayout().LegendAnchorsOS;
            const QString& text = eye == QStringLiteral("ОД") ? f.patient.conclusionOD : f.patient.conclusionOS;
            // The eye's conclusion lines in the order drawn; a line higher than the one before
            // is on the next sheet.
            std::vector<Op> lines;
            bool started = false;
            for (const Op& op : c.opsNamed("textOut")) {
                if (op.args[0] != a.legendLeft) continue;
                started = started || op.text.startsWith(eye + QStringLiteral("-1:"));
                if (started && text.contains(op.text.trimmed()) && !op.text.trimmed().isEmpty()) lines.push_back(op);
            }
            ASSERT_FALSE(lines.empty());
            QString printed;
            for (const Op& op : lines) {
                EXPECT_FALSE(op.text.contains(QRegularExpression(QStringLiteral("\\v")))) << "a break drawn into a line";
                printed += op.text + QLatin1Char(' ');
            }
            EXPECT_TRUE(printed.simplified() == text.simplified()) << "every word printed, in order";
            for (int k = 1; k <= 7; ++k) {
                const QString mark = QStringLiteral("%1-%2:").arg(eye).arg(k);
                const auto at = std::find_if(lines.begin(), lines.end(), [&](const Op& op) { return op.text.startsWith(mark); });
                ASSERT_NE(at, lines.end()) << mark.toStdString() << " does not begin a line";
                if (at == lines.begin()) continue;
                const int gap = at->args[1] - std::prev(at)->args[1];
                if (gap < 0) continue;  // the first line of a further sheet
                EXPECT_EQ(gap, (k == 5 ? 2 : 1) * h) << mark.toStdString() << ": the empty line keeps its place";
            }
            if (landscape) {
                int sheets = 1;
                for (size_t i = 1; i < lines.size(); ++i) sheets += lines[i].args[1] < lines[i - 1].args[1];
                EXPECT_GE(sheets, 2) << "the eye's conclusion goes on past its first sheet";
            }
        }
    }
}

// A surname as long as the edit takes gives a file name longer than the file system takes: it is
// shortened at the end of the name, the date, time and number kept, and the report is written.
TEST(PrintChoice, ALongNameGivesAFileNameTheFileSystemTakes) {
    MessagesGuard g;
    ChoiceGuard c;
    QTemporaryDir dir;
    Fixture f;
    f.sets.ResultsOD[78] = graded(1);
    f.patient.surname = (kLongSurname + QLatin1Char('-') + kLongSurname).left(106);
    f.patient.firstName = QStringLiteral("Александра");
    f.patient.patronymic = QStringLiteral("Константиновна");
    const QString whole = f.patient.surname + QLatin1Char(' ') + f.patient.firstName + QLatin1Char(' ') +
                          f.patient.patronymic + QStringLiteral(" 31.12.2026 9-30-00.pdf");
    ASSERT_GT(QFile::encodeName(whole).size(), 255);
    lastPrinterChoice().made = true;
    lastPrinterChoice().toFile = true;
    lastPrinterChoice().outputFile = dir.filePath(QStringLiteral("print.pdf"));
    for (const char* tail : {" 31.12.2026 9-30-00.pdf", " 31.12.2026 9-30-00 (2).pdf"}) {
        g.m.shown.clear();
        std::unique_ptr<ReportPrinter> p = ReportPrinterAsChosen(nullptr, f.patient);
        const QString file = QFileInfo(p->outputFile()).fileName();
        EXPECT_TRUE(file.startsWith(f.patient.surname.left(60))) << file.toStdString();
        EXPECT_TRUE(file.endsWith(QString::fromUtf8(tail))) << file.toStdString();
        EXPECT_LE(QFile::encodeName(file).size(), 248) << "room for the temporary file's suffix";
        EXPECT_EQ(PrintReport(*p, {}, f.snap, f.patient, f.sets), ReportOutcome::Printed);
        EXPECT_EQ(g.m.texts(), QStringList{report_msg::kFileWritten.arg(p->outputFile())});
        EXPECT_GT(QFileInfo(p->outputFile()).size(), 0);
    }
    EXPECT_EQ(filesIn(dir.path()).size(), 2);
}
