#include "report/Report.h"

#include <functional>

#include "report/AreaMap.h"

#include "common/FigureText.h"
#include "common/PointGrid.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <exception>

namespace lv {

PrintResultSets& printResults() {
    static PrintResultSets r;
    return r;
}

ReportLayout& reportLayout() {
    static ReportLayout l;
    return l;
}

// ---- Positions left out and reaction-time classes ----

bool ExcludedFromReport(uint8_t deviceType, uint8_t eye, int index) {
    return !deviceHasPosition(deviceType != 0 ? kDeviceFull : kDeviceShort, SlotUse::Printed, eye, index);
}

void ClearExcludedPositions(uint8_t deviceType, ResultSet& od, ResultSet& os) {
    for (int i = 0; i < kPoints; ++i) {
        if (ExcludedFromReport(deviceType, kEyeOD, i)) od[i].examined = 0;
        if (ExcludedFromReport(deviceType, kEyeOS, i)) os[i].examined = 0;
    }
}

uint8_t ReactionClass(int16_t ms) {
    if (ms <= 666) return 1;
    if (ms <= 1332) return 2;
    if (ms <= 2000) return 3;
    return 4;
}

void RegradeByReactionTime(ResultSet& results) {
    for (PointResult& p : results)
        if (p.resultClass != 0) p.resultClass = ReactionClass(p.reactionTime);
}

// ---- Page ----

namespace {

// Line breaks as an edit or a paste brings them: CR LF, or one of LF, CR, VT, FF, NEL and the
// Unicode line and paragraph separators.
const QRegularExpression& lineBreaks() {
    static const QRegularExpression re(QStringLiteral("\\r\\n|\\v"));
    return re;
}

// One paragraph in lines no wider than `width`: broken at blanks, and a word wider than a line
// broken after a hyphen or where it must be.
void wrapParagraph(const QString& text, int width, const std::function<int(const QString&)>& measure,
                   QStringList& lines) {
    QString line;
    for (const QString& word : QString(text).replace(QLatin1Char('\t'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (measure(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty()) lines << line;
        line = word;
        while (line.size() > 1 && measure(line) > width) {
            int n = int(line.size()) - 1;
            while (n > 1 && measure(line.left(n)) > width) --n;
            // A double surname breaks after one of its hyphens where it can.
            if (const int dash = int(line.lastIndexOf(QLatin1Char('-'), n - 1)); dash > 0) n = dash + 1;
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    if (!line.isEmpty()) lines << line;
}

// A conclusion as long as a clinician writes it, in lines no wider than `width`; each line break
// typed or pasted into it starts a new line, and an empty one keeps its place.
QStringList wrapLines(const QString& text, int width, const std::function<int(const QString&)>& measure) {
    QStringList lines;
    QStringList paragraphs = text.split(lineBreaks());
    while (!paragraphs.isEmpty() && paragraphs.last().trimmed().isEmpty()) paragraphs.removeLast();
    for (const QString& paragraph : paragraphs) {
        const qsizetype before = lines.size();
        wrapParagraph(paragraph, width, measure, lines);
        if (lines.size() == before) lines << QString();
    }
    return lines;
}

// A row of the legend as it stands when it fits its column, else wrapped; an empty row keeps its
// place.
QStringList columnLines(const QString& text, int width, const std::function<int(const QString&)>& measure) {
    if (!text.contains(lineBreaks()) && measure(text) <= width) return {text};
    QStringList lines = wrapLines(text, width, measure);
    if (lines.isEmpty()) lines << QString();
    return lines;
}

const QString kOD = QStringLiteral("OD");
const QString kOS = QStringLiteral("OS");

// The sizes of the page come from its smaller side, so a landscape sheet holds the layout of a
// portrait one; the charts and the legend columns still spread over the whole width.
int layoutUnit(int pageWidth, int pageHeight) {
    return pageHeight > 0 ? std::min(pageWidth, pageHeight) : pageWidth;
}

// One report page on one canvas. Every element catches its own failure and answers false.
class ReportPage {
public:
    ReportPage(plat::Canvas& c, int pageWidth, int pageHeight, const ReportOptions& options, const ExamState& snap,
               const PatientRecord& patient, const ResultSet& od, const ResultSet& os,
               std::function<void()> newSheet)
        : c_(c), W_(pageWidth), H_(pageHeight > 0 ? pageHeight : INT_MAX), U_(layoutUnit(pageWidth, pageHeight)),
          opt_(options), snap_(snap), patient_(patient), od_(od), os_(os), newSheet_(std::move(newSheet)),
          L_(reportLayout()) {}

    bool print(ReportPageKind kind);

private:
    template <class F>
    bool guarded(F&& f) {
        try {
            f();
            return true;
        } catch (...) {
            return false;
        }
    }

    ChartGeometry& chart(uint8_t eye) { return eye == kEyeOD ? L_.PrintChartOD : L_.PrintChartOS; }
    MeridianAnchors& anchors(uint8_t eye) { return eye == kEyeOD ? L_.LegendAnchorsOD : L_.LegendAnchorsOS; }
    const ResultSet& results(uint8_t eye) const { return eye == kEyeOD ? od_ : os_; }
    int tw(const QString& s) { return c_.textWidth(s); }
    int th(const QString& s) { return c_.textHeight(s); }

    bool placeChart(uint8_t eye);
    bool printRings(uint8_t eye);
    bool printMeridians(uint8_t eye);
    bool printNormalOutline(uint8_t eye);
    bool printPointPositions(uint8_t eye);
    bool printPointsColour(uint8_t eye);
    bool printPointsMono(uint8_t eye);
    bool printLegend(uint8_t eye);
    bool printArea(uint8_t eye, uint8_t grey);
    bool printContinuation();
    void legendSymbol(int x1, int y1, int x2, int y2, plat::Color fill, int inset);
    void legendLine(uint8_t eye, int x, int y, const QString& text);

    plat::Canvas& c_;
    const int W_;
    const int H_;
    const int U_;  // the layout's unit: the smaller side of the page
    const ReportOptions opt_;
    const ExamState& snap_;
    const PatientRecord& patient_;
    const ResultSet& od_;
    const ResultSet& os_;
    const std::function<void()> newSheet_;
    ReportLayout& L_;
    QStringList continued_[2];  // legend lines below the bottom of the sheet, by eye
};

bool ReportPage::placeChart(uint8_t eye) {
    return guarded([&] {
        ChartGeometry& g = chart(eye);
        g.radius = U_ / 5;
        const int m = tw(QStringLiteral("180°")) + U_ / 5;
        g.centreY = m + 2 * th(QStringLiteral("0"));
        g.centreX = eye == kEyeOD ? W_ - m : m;
        c_.setFontSize(14);
        const int t = th(QStringLiteral("И"));
        g.centreY += t;
        L_.TitleLineHeight = t;
        c_.setFontSize(8);
    });
}

bool ReportPage::printRings(uint8_t eye) {
    return guarded([&] {
        ChartGeometry& g = chart(eye);
        fillChartRings(g, 0);
        c_.setPenColor(plat::kBlack);
        c_.setBrushStyle(plat::BrushStyle::Clear);  // the circles stay white inside
        drawChartRings(c_, g, printRingStyle(snap_.deviceType));
    });
}

bool ReportPage::printMeridians(uint8_t eye) {
    return guarded([&] { anchors(eye) = drawChartMeridians(c_, chart(eye), printMeridianStyle()); });
}

bool ReportPage::printNormalOutline(uint8_t eye) {
    return guarded([&] {
        const ChartGeometry& g = chart(eye);
        FieldOutline outline;
        BuildFieldOutline(g.centreX, g.centreY, g.referenceDiameter, eye, outline, OutlineRadians::DoubleDivide);
        drawFieldOutline(c_, outline, 6);
        drawBlindSpotMark(c_, BlindSpotMark(g.centreX, g.centreY, g.rings[12].diameter, g.rings[14].diameter, eye), 6);
    });
}

bool ReportPage::printPointPositions(uint8_t eye) {
    return guarded([&] { placePointGrid(chart(eye), 9, L_.PrintPointPositions); });
}

// Slot 77 has no place on the chart; indexes without a class 1..4 are not graded points.
bool printable(const PointResult& r, int index) {
    return r.examined != 0 && slotOf(index) != kSlotsPerQuadrant - 1 && r.resultClass >= 1 && r.resultClass <= 4;
}

bool ReportPage::printPointsColour(uint8_t eye) {
    return guarded([&] {
        static constexpr plat::Color kColours[5] = {plat::kWhite, plat::kLime, plat::kYellow, plat::kRed, plat::kBlack};
        const ResultSet& r = results(eye);
        const int u = L_.PointHalfSide;
        c_.setPenColor(plat::kBlack);
        c_.setPenWidth(1);
        for (int i = 0; i < kPoints; ++i) {
            if (!printable(r[i], i)) continue;
            c_.setBrushColor(kColours[r[i].resultClass]);
            c_.setBrushStyle(plat::BrushStyle::Solid);
            const PixelPoint p = L_.PrintPointPositions[i];
            c_.rectangle(p.x - u, p.y - u, p.x + u, p.y + u);
        }
        c_.setPenColor(plat::kBlack);
        c_.setBrushStyle(plat::BrushStyle::Clear);
    });
}

bool ReportPage::printPointsMono(uint8_t eye) {
    return guarded([&] {
        const ResultSet& r = results(eye);
        const int u = L_.PointHalfSide;
        const int s = L_.SymbolInsetStep;
        const int insets[5] = {0, 0, (3 * s) / 2, 3 * s, 0};
        c_.setPenColor(plat::kBlack);
        c_.setPenWidth(1);
        for (int i = 0; i < kPoints; ++i) {
            c_.setBrushColor(plat::kBlack);
            c_.setBrushStyle(plat::BrushStyle::Solid);
            if (!printable(r[i], i)) continue;
            const PixelPoint p = L_.PrintPointPositions[i];
            c_.rectangle(p.x - u, p.y - u, p.x + u, p.y + u);
            // Class 4 stays solid black, as in the legend: an inset would leave it a white centre
            // as large as class 3's.
            if (r[i].resultClass == 4) continue;
            const int b = insets[r[i].resultClass];
            c_.setBrushColor(plat::kWhite);
            c_.rectangle(p.x - u + b, p.y - u + b, p.x + u - b, p.y + u - b);
        }
        c_.setPenColor(plat::kBlack);
        c_.setBrushStyle(plat::BrushStyle::Clear);
    });
}

// The eye's field as filled areas, in the cells of the device type's layout.
bool ReportPage::printArea(uint8_t eye, uint8_t grey) {
    return DrawAreaMap(c_, chart(eye), results(eye), eye, snap_.deviceType, grey);
}

// Leaves the brush white, so the next row's texts are not painted in a class colour.
void ReportPage::legendSymbol(int x1, int y1, int x2, int y2, plat::Color fill, int inset) {
    c_.setPenColor(plat::kBlack);
    c_.setPenWidth(1);
    c_.setBrushStyle(plat::BrushStyle::Solid);
    if (inset > 0) {
        c_.setBrushColor(plat::kBlack);
        c_.rectangle(x1, y1, x2, y2);
        c_.setBrushColor(plat::kWhite);
        c_.rectangle(x1 + inset, y1 + inset, x2 - inset, y2 - inset);
    } else {
        c_.setBrushColor(fill);
        c_.rectangle(x1, y1, x2, y2);
    }
    c_.setBrushColor(plat::kWhite);
}

// A line of the legend's lower rows: on the sheet while it fits above the bottom, else (and so
// for every line after it) on the continuation sheet.
void ReportPage::legendLine(uint8_t eye, int x, int y, const QString& text) {
    QStringList& rest = continued_[eye];
    if (rest.isEmpty() && y + L_.LegendLineHeight <= H_) {
        if (!text.isEmpty()) c_.textOut(x, y, text);  // an empty row only keeps its place
        return;
    }
    if (!rest.isEmpty() || !text.isEmpty()) rest << text;
}

bool ReportPage::printLegend(uint8_t eye) {
    return guarded([&] {
        const MeridianAnchors& a = anchors(eye);
        const ResultSet& r = results(eye);
        const bool od = eye == kEyeOD;
        const QString unit = QStringLiteral("ОS");  // Cyrillic О, Latin S
        const int h = th(unit);
        const int w = tw(unit);
        const int C = tw(QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ")) + 2 * w;
        L_.LegendLineHeight = h;
        const int X = a.legendLeft;
        const int Y = a.legendTop;
        auto row = [&](int k) { return Y + k * h; };

        c_.setFontColor(plat::kBlack);
        c_.setFontHeight(4 * h);
        c_.textOut(X, a.eyeLabelTop - h, od ? kOD : kOS);
        c_.setFontHeight(h);
        c_.textOut(X + w, row(2), QStringLiteral("ГРАДАЦИИ ЯРКОСТИ"));

        // An eye that was not examined has no statistics: after "Новый" it holds class 4 at every
        // position without having been shown a single point.
        const bool examined = (od ? snap_.odComplete : snap_.osComplete) != 0;
        int graded = 0;
        int counts[5] = {};
        for (const PointResult& p : r) {
            if (!examined) break;
            if (p.resultClass != 0) ++graded;
            if (p.resultClass >= 1 && p.resultClass <= 4) ++counts[p.resultClass];
        }
        if (graded > 0) {
            static const QString kLabels[5] = {QString(), QStringLiteral("НОРМА"), QStringLiteral("СКОТОМА 1"),
                                               QStringLiteral("СКОТОМА 2"), QStringLiteral("АБС.СКОТОМА")};
            static constexpr plat::Color kGrey[5] = {0, plat::kWhite, plat::kSilver, plat::kGray, plat::kBlack};
            static constexpr plat::Color kColour[5] = {0, plat::kLime, plat::kYellow, plat::kRed, plat::kBlack};
            const int s = L_.SymbolInsetStep;
            const int monoInset[5] = {0, 0, (3 * s) / 2, 3 * s, 0};
            const float total = static_cast<float>(graded);
            const int S = U_ / 128;
            auto sx = [&](int j) { return X + w + (j * U_) / 128; };
            // The labels stand right of the three symbols even where the symbols are wide.
            const int labelX = std::max(X + 4 * w, sx(5) + w / 2);
            for (int cls = 1; cls <= 4; ++cls) {
                const int y = row(cls + 2);
                const float n = static_cast<float>(counts[cls]);
                c_.textOut(labelX, y, kLabels[cls]);
                c_.textOut(X + 2 * w + C, y,
                           fixedFigure(n, 4, 1) + QStringLiteral("       ") + fixedFigure(n / total * 100.0f, 4, 1));
                legendSymbol(sx(0), y, sx(1), y + S, cls == 4 ? plat::kBlack : plat::kWhite, monoInset[cls]);
                legendSymbol(sx(2), y, sx(3), y + S, kGrey[cls], 0);
                legendSymbol(sx(4), y, sx(5), y + S, kColour[cls], 0);
            }
            c_.setBrushColor(plat::kWhite);
            c_.setBrushStyle(plat::BrushStyle::Clear);
            c_.textOut(X + w, row(7), QStringLiteral("КОЛИЧЕСТВО ОБЪЕКТОВ"));
            c_.textOut(X + 2 * w + C, row(7), QString::number(graded));
        }

        const PatientRecord& pt = patient_;
        const int checks = od ? snap_.fixChecksOD : snap_.fixChecksOS;
        const int losses = od ? snap_.fixLossesOD : snap_.fixLossesOS;
        QString dateRow = pt.dateText + QStringLiteral("     ");
        if (checks > 0) dateRow += fixedFigure(double(losses) / checks * 100.0, 4, 1) + QStringLiteral(" %");
        QString yearRow;
        if (pt.birthYear > 0) {
            const QString year = QString::number(pt.birthYear);
            yearRow = od ? year : QStringLiteral("Год рождения ") + year;
        }
        // The rows from the name down, each inside the eye's column (it ends at the middle of the
        // page for OS, at the right margin for OD): a row too long for it wraps and moves the rows
        // below down, so nothing runs into the other eye's column or off the page.
        const int right = (od ? W_ : W_ / 2) - w;
        const auto measure = [&](const QString& t) { return tw(t); };
        int next = 8;
        auto putRow = [&](const QString& text) {
            for (const QString& line : columnLines(text, right - X, measure)) legendLine(eye, X, row(next++), line);
        };
        putRow(pt.surname + QLatin1Char(' ') + pt.firstName + QLatin1Char(' ') + pt.patronymic);
        putRow(yearRow);
        putRow(pt.sex == QStringLiteral("М") ? QStringLiteral("МУЖСКОЙ") : QStringLiteral("ЖЕНСКИЙ"));
        putRow(dateRow);

        const uint8_t* f = snap_.fluctuation + (od ? 5 : 1);
        const bool box = f[0] > 0 || f[1] > 0 || f[2] > 0 || f[3] > 0;
        if (box) {
            const QString A = QString::asprintf("%2d     %2d", int(f[0]), int(f[1]));
            const QString B = QString::asprintf("%2d     %2d", int(f[3]), int(f[2]));
            c_.textOut(X + w, Y - 2 * h, A);
            c_.textOut(X + w, Y - h, B);
            const int bw = tw(B);
            c_.setPenWidth(8);
            c_.setBrushStyle(plat::BrushStyle::Clear);
            c_.rectangle(X + w, Y - 2 * h, X + w + bw, Y);
            c_.rectangle(X + w, Y - 2 * h, X + w + bw / 2, Y);
            c_.rectangle(X + w, Y - 2 * h, X + w + bw, Y - h);
        }
        const int level = od ? snap_.startLevelOD : snap_.startLevelOS;
        if (level > 0) {
            const QString t = QString::asprintf("%2d", level);
            const int lw = tw(t);
            const int x = a.startLevelX;
            c_.textOut(x - lw, Y - lw, t);
            c_.setPenWidth(box ? 8 : 1);
            c_.setBrushStyle(plat::BrushStyle::Clear);
            c_.ellipse(x - (3 * lw) / 2, Y - (3 * lw) / 2, x + lw / 2, Y + lw / 2);
        }
        putRow(pt.cardNumber);
        const QString& conclusion = od ? pt.conclusionOD : pt.conclusionOS;
        if (!conclusion.isEmpty()) {
            for (const QString& line : wrapLines(conclusion, right - X, measure)) legendLine(eye, X, row(next++), line);
        }
        c_.setFontHeight(h);
    });
}

bool ReportPage::print(ReportPageKind kind) {
    const bool titled = guarded([&] {
        c_.setFontSize(14);
        L_.TitleLineHeight = th(QStringLiteral("И"));
        const QString title = kind == kFieldsPage ? QStringLiteral("ИССЛЕДОВАНИЕ ПОЛЕЙ ЗРЕНИЯ")
                                                  : QStringLiteral("СЕНСОМОТОРНАЯ РЕАКЦИЯ ПАЦИЕНТА");
        c_.textOut(W_ / 2 - tw(title) / 2, L_.TitleLineHeight, title);
        c_.setFontSize(8);
    });
    if (!titled) return false;

    for (uint8_t eye : {kEyeOD, kEyeOS}) {
        if (!placeChart(eye) || !printRings(eye) || !printNormalOutline(eye) || !printMeridians(eye) ||
            !printLegend(eye))
            return false;
    }
    const uint8_t complete[2] = {snap_.osComplete, snap_.odComplete};
    for (uint8_t eye : {kEyeOD, kEyeOS}) {
        if (!complete[eye]) continue;
        bool ok;
        if (opt_.points) {
            ok = printPointPositions(eye) && (opt_.colour ? printPointsColour(eye) : printPointsMono(eye));
        } else {
            ok = printArea(eye, opt_.colour ? 0 : 1);
        }
        if (!ok) return false;
    }
    return printContinuation();
}

// The legend lines that did not fit go on to further sheets of the same document, each eye's in
// its own column under its eye label and the patient's name and date, so a loose sheet still
// tells whose it is.
bool ReportPage::printContinuation() {
    return guarded([&] {
        const int h = L_.LegendLineHeight;
        auto pending = [&] { return !continued_[kEyeOD].isEmpty() || !continued_[kEyeOS].isEmpty(); };
        const PatientRecord& pt = patient_;
        const QString name = pt.surname + QLatin1Char(' ') + pt.firstName + QLatin1Char(' ') + pt.patronymic;
        const auto measure = [&](const QString& t) { return tw(t); };
        while (pending()) {
            newSheet_();
            c_.setFontColor(plat::kBlack);
            for (uint8_t eye : {kEyeOD, kEyeOS}) {
                QStringList& rest = continued_[eye];
                if (rest.isEmpty()) continue;
                const int x = anchors(eye).legendLeft;
                int y = L_.TitleLineHeight;
                c_.setFontHeight(4 * h);
                c_.textOut(x, y, eye == kEyeOD ? kOD : kOS);
                c_.setFontHeight(h);
                y += 5 * h;
                const int right = (eye == kEyeOD ? W_ : W_ / 2) - tw(QStringLiteral("ОS"));
                const QStringList heading = columnLines(name, right - x, measure) + columnLines(pt.dateText, right - x, measure);
                for (const QString& line : heading) {
                    c_.textOut(x, y, line);
                    y += h;
                }
                y += h;
                do {  // at least one line a sheet, whatever the page's height
                    c_.textOut(x, y, rest.takeFirst());
                    y += h;
                } while (!rest.isEmpty() && y + h <= H_);
            }
        }
    });
}

}  // namespace

// ---- Driver ----

void EndPrintJob(ReportPrinter& printer) {
    try {
        printer.endJob();
    } catch (...) {
    }
}

namespace {

enum class Stop : uint8_t { None, Refused, PageFailed, NotStarted, Error };

Stop printPages(ReportPrinter& printer, const ReportOptions& options, const ExamState& snapshot,
                const PatientRecord& patient, const PrintResultSets& results) {
    printer.beginJob();
    const int W = printer.pageWidth();
    const int H = printer.pageHeight();
    const int U = layoutUnit(W, H);
    ReportLayout& L = reportLayout();
    L.PointHalfSide = U / 256;
    L.SymbolInsetStep = U / 1024;
    if (L.SymbolInsetStep == 0) L.SymbolInsetStep = 1;

    bool anyClass = false;
    for (const ResultSet* r : {&results.ResultsOD, &results.ResultsOS})
        for (const PointResult& p : *r) anyClass = anyClass || p.resultClass != 0;
    if (!anyClass) {
        plat::showMessage(report_msg::kNoPoints);
        printer.endJob();
        return Stop::Refused;
    }
    if (snapshot.odComplete == 0 && snapshot.osComplete == 0) {
        plat::showMessage(report_msg::kNotExamined);
        printer.endJob();
        return Stop::Refused;
    }

    // The report's own copies: the snapshot stays as it was filled.
    ResultSet od = results.ResultsOD;
    ResultSet os = results.ResultsOS;
    ClearExcludedPositions(snapshot.deviceType, od, os);

    printer.canvas().setPenColor(plat::kBlack);
    const auto newSheet = [&printer] { printer.newPage(); };
    auto page = [&](ReportPageKind kind) {
        return ReportPage(printer.canvas(), W, H, options, snapshot, patient, od, os, newSheet).print(kind);
    };
    if (!page(kFieldsPage)) return Stop::PageFailed;
    if (snapshot.printReaction == 1) {
        RegradeByReactionTime(od);
        RegradeByReactionTime(os);
        printer.endJob();
        printer.beginJob();
        if (!page(kReactionPage)) return Stop::PageFailed;
    }
    printer.endJob();
    return Stop::None;
}

QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

bool finished(ReportPrinter& printer) {
    try {
        return printer.finish();
    } catch (...) {
        return false;
    }
}

void showFailure(const ReportPrinter& printer, Stop stop) {
    const QString file = printer.outputFile();
    const bool notStarted = stop == Stop::NotStarted;
    if (!file.isEmpty()) {
        plat::showMessage((notStarted ? report_msg::kFileNotWritten : report_msg::kPrintFailedFile).arg(shownPath(file)));
    } else if (!notStarted) {
        plat::showMessage(report_msg::kPrintFailed);
    } else {
        const QString name = printer.printerName();
        plat::showMessage(name.isEmpty() ? report_msg::kPrinterNotStarted : report_msg::kNamedPrinterNotStarted.arg(name));
    }
}

}  // namespace

ReportOutcome PrintReport(ReportPrinter& printer, const ReportOptions& options, const ExamState& snapshot,
                          const PatientRecord& patient, const PrintResultSets& results) {
    Stop stop = Stop::Error;
    try {
        stop = printPages(printer, options, snapshot, patient, results);
    } catch (const PrintStartError&) {
        stop = Stop::NotStarted;
    } catch (...) {
        stop = Stop::Error;
    }
    if (stop == Stop::None) {
        if (!finished(printer)) {
            showFailure(printer, Stop::NotStarted);
            return ReportOutcome::Failed;
        }
        if (!printer.outputFile().isEmpty())
            plat::showMessage(report_msg::kFileWritten.arg(shownPath(printer.outputFile())));
        return ReportOutcome::Printed;
    }
    if (stop != Stop::Refused) {
        try {
            printer.abortJob();
        } catch (...) {
        }
    }
    finished(printer);
    if (stop == Stop::Refused) return ReportOutcome::Refused;
    showFailure(printer, stop);
    return ReportOutcome::Failed;
}

ReportOutcome PrintReport(ReportPrinter& printer, const ReportOptions& options) {
    Records& r = records();
    return PrintReport(printer, options, r.PrintSnapshot, r.PrintPatient, printResults());
}

void PrintOnChosenPrinter(const PrinterChooser& choose, const ReportOptions& options, const ExamState& snapshot,
                          const PatientRecord& patient, const PrintResultSets& results) {
    std::unique_ptr<ReportPrinter> printer;
    try {
        printer = choose();
    } catch (...) {
        plat::showMessage(report_msg::kPrintFailed);
        return;
    }
    if (printer) PrintReport(*printer, options, snapshot, patient, results);
}

// ---- Print buttons ----

QString PrintDateText(const QDateTime& now) { return now.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")); }

void FillPrintSnapshot(Records& r, PrintResultSets& print, const QDateTime& now) {
    print.ResultsOD = r.Data.stored(r.State.deviceType, kEyeOD);
    print.ResultsOS = r.Data.stored(r.State.deviceType, kEyeOS);
    r.PrintPatient = r.LivePatient;
    r.PrintSnapshot = r.State;
    r.PrintPatient.dateText = PrintDateText(now);
}

void PrintButtonClick(Records& r, const ReportOptions& options, const QDateTime& now,
                      const PrinterChooser& choosePrinter) {
    FillPrintSnapshot(r, printResults(), now);
    PrintOnChosenPrinter(choosePrinter, options, r.PrintSnapshot, r.PrintPatient, printResults());
}

}  // namespace lv
