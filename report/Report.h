#pragma once
// The printed report: the page "ИССЛЕДОВАНИЕ ПОЛЕЙ ЗРЕНИЯ" with both eyes' charts, legends and
// points, and on request the page "СЕНСОМОТОРНАЯ РЕАКЦИЯ ПАЦИЕНТА" graded by reaction time, each
// as a print document of its own. The report prints from the print snapshot (PrintSnapshot,
// PrintPatient and the print result sets below) and changes none of them: it clears the
// positions the layout does not show and regrades by reaction time on copies of its own.
#include "chart/ChartCore.h"
#include "common/ChartGeometry.h"
#include "common/PointGrid.h"
#include "common/Records.h"
#include "report/ReportPrinter.h"

#include <QDateTime>
#include <functional>

namespace lv {

namespace report_msg {
inline const QString kNoPoints = QStringLiteral("Не предъявлено ни одной точки");
inline const QString kNotExamined = QStringLiteral("Не выполнено исследование");
inline const QString kPrinterNotStarted = QStringLiteral("Принтер не может начать печать документа");
inline const QString kNamedPrinterNotStarted = QStringLiteral("Принтер '%1' не может начать печать документа");
inline const QString kPrintFailed = QStringLiteral("Ошибка при печати отчёта");
inline const QString kFileNotWritten = QStringLiteral("Не удалось записать файл '%1'");
inline const QString kPrintFailedFile = QStringLiteral("Ошибка при печати отчёта: файл '%1' не записан");
inline const QString kFileWritten = QStringLiteral("Отчёт записан в файл '%1'");
}  // namespace report_msg

// The main window's check boxes "Точки / Области" (CheckBox11) and "Цвет" (CheckBox16), read
// when the print starts.
struct ReportOptions {
    bool points = true;
    bool colour = true;
};

// The print snapshot's own result sets. They are kept apart from the working sets of the main
// window (records().Data.ResultsOD/OS), so a print during an examination leaves it intact.
struct PrintResultSets {
    ResultSet ResultsOD{};
    ResultSet ResultsOS{};
};
PrintResultSets& printResults();

// Values the page elements leave for each other; every page sets them afresh and they keep the
// last page's values after the report.
struct ReportLayout {
    // The sizes go by the page's smaller side (its width on a portrait page).
    int32_t PointHalfSide = 0;    // smaller side div 256
    int32_t SymbolInsetStep = 1;  // smaller side div 1024, at least 1
    int32_t TitleLineHeight = 0;
    int32_t LegendLineHeight = 0;
    ChartGeometry PrintChartOD;
    ChartGeometry PrintChartOS;
    MeridianAnchors LegendAnchorsOD;
    MeridianAnchors LegendAnchorsOS;
    PointPositions PrintPointPositions{};
};
ReportLayout& reportLayout();

enum ReportPageKind : uint8_t { kReactionPage = 0, kFieldsPage = 1 };

enum class ReportOutcome : uint8_t { Printed, Refused, Failed };

// Prints the report of the print snapshot on the chosen printer and completes its output. Shows
// "Не предъявлено ни одной точки" when no position of either eye has a class, "Не выполнено
// исследование" when neither eye is complete; a failure (the printer or the file cannot start, an
// error while drawing, a file that cannot be written) ends the document with abortJob, so a file
// keeps nothing, and is named in a message; a report written to a file names the file. Lets no
// failure out.
ReportOutcome PrintReport(ReportPrinter& printer, const ReportOptions& options);
ReportOutcome PrintReport(ReportPrinter& printer, const ReportOptions& options, const ExamState& snapshot,
                          const PatientRecord& patient, const PrintResultSets& results);

// Ends the printer's open document, if any.
void EndPrintJob(ReportPrinter& printer);

// Clears the examined flag of the positions the printed layout of the device type leaves out.
void ClearExcludedPositions(uint8_t deviceType, ResultSet& od, ResultSet& os);
bool ExcludedFromReport(uint8_t deviceType, uint8_t eye, int index);

// Class of a reaction time in ms: up to 666 class 1, up to 1332 class 2, up to 2000 class 3, above
// class 4.
uint8_t ReactionClass(int16_t ms);
// Regrades the positions that have a class; the others were never shown and stay without one.
void RegradeByReactionTime(ResultSet& results);

// Asks choose for a printer for this one report (nullptr: cancelled, nothing printed) and prints
// on it; a failure of the choice itself is reported like one of the report.
using PrinterChooser = std::function<std::unique_ptr<ReportPrinter>()>;
void PrintOnChosenPrinter(const PrinterChooser& choose, const ReportOptions& options, const ExamState& snapshot,
                          const PatientRecord& patient, const PrintResultSets& results);

// The print buttons of the main window: fills the snapshot from the live records (results of the
// current device type's stored sets, the patient with the time of printing as its date), then
// asks choosePrinter (the print dialog) and prints.
void FillPrintSnapshot(Records& r, PrintResultSets& print, const QDateTime& now);
QString PrintDateText(const QDateTime& now);
void PrintButtonClick(Records& r, const ReportOptions& options, const QDateTime& now,
                      const PrinterChooser& choosePrinter);

}  // namespace lv
