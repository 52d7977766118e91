#pragma once
// The printer as the operator last chose it in the print dialog, kept for the run, and a fresh
// printer set up from that choice for every report, so that a printer which once failed to start
// leaves nothing behind that blocks the next report.
#include "common/PatientRecord.h"
#include "report/ReportPrinter.h"

#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <memory>

namespace lv {

struct PrinterChoice {
    bool made = false;  // no print dialog confirmed yet in this run
    bool toFile = false;
    QString printerName;
    QString outputFile;
    QPageLayout layout;
    int resolution = 0;
    QPrinter::ColorMode colorMode = QPrinter::Color;
    int copyCount = 1;
    bool collateCopies = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::PageOrder pageOrder = QPrinter::FirstPageFirst;
    QPrinter::PaperSource paperSource = QPrinter::Auto;
    bool fullPage = false;
};

PrinterChoice& lastPrinterChoice();
void RememberPrinterChoice(const QPrinter& printer);
// A new printer set up as last chosen (the system's default one while nothing was chosen).
std::unique_ptr<QPrinter> NewPrinterAsChosen();

// The device for a printer as the dialog left it: output to a file goes to a PdfReportPrinter,
// so that the second document of a report does not overwrite the first.
std::unique_ptr<ReportPrinter> ReportPrinterFor(std::unique_ptr<QPrinter> printer);

// "<surname> <first name> <patronymic> <date text>.pdf" in the folder of lastFile, with characters
// that file names do not take replaced; " (2)", " (3)"... added before ".pdf" while the name is
// taken. A name longer than the folder's file system takes is shortened at the end of the
// patient's name, keeping the date and the number.
QString ReportFileBeside(const QString& lastFile, const PatientRecord& patient);

// Sets the printer that the main window's print dialog opens on to a new file for the patient
// and the examination (ReportFileBeside), beside the last file chosen or, before any choice on a
// machine without a printer, in the folder where the dialog would propose "print.pdf". A printer
// chosen last stays as it is.
void ProposeReportFile(QPrinter& printer, const PatientRecord& patient);

}  // namespace lv
