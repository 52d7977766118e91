/*
 * Gets a report printer either from the print dialog or straight from the last choice, falling
 * back to the dialog when none was made.
 */
#include "report/windows/PrintDialog.h"

#include "platform/Dialogs.h"
#include "platform/windows/MessageBoxes.h"
#include "report/PrinterChoice.h"

#include <QDialog>
#include <QPrintDialog>

namespace lv {

std::unique_ptr<ReportPrinter> ChooseReportPrinter(QWidget* parent, const PatientRecord& patient) {
    std::unique_ptr<QPrinter> printer = NewPrinterAsChosen();
    ProposeReportFile(*printer, patient);
    {
        // The inner block ends the dialog, which holds a pointer to the printer, before the
        // printer is moved on.
        QPrintDialog dialog(printer.get(), parent);
        if (plat::execModal(dialog) != QDialog::Accepted) return nullptr;
    }
    // Reached only after acceptance, so a cancel leaves the earlier choice.
    RememberPrinterChoice(*printer);
    return ReportPrinterFor(std::move(printer));
}

std::unique_ptr<ReportPrinter> ReportPrinterAsChosen(QWidget* parent, const PatientRecord& patient) {
    const PrinterChoice& c = lastPrinterChoice();
    if (!c.made) return ChooseReportPrinter(parent, patient);
    std::unique_ptr<QPrinter> printer = NewPrinterAsChosen();
    if (!c.toFile) return ReportPrinterFor(std::move(printer));
    return std::make_unique<PdfReportPrinter>(ReportFileBeside(c.outputFile, patient), printer->resolution(),
                                              printer->pageLayout());
}

}  // namespace lv
