#pragma once
// The print dialog of the windows that print a report, over the printer kept in PrinterChoice.
#include "common/PatientRecord.h"
#include "report/ReportPrinter.h"

#include <memory>

class QWidget;

namespace lv {

// The main window's print: shows the print dialog (through plat::execModal) on a fresh printer
// set up as last chosen, a file chosen last giving way to a new file for this patient and
// examination (ProposeReportFile), keeps the operator's choice and returns the printer, or
// nullptr when the operator cancels. Replacing an existing file is confirmed in the dialog itself.
std::unique_ptr<ReportPrinter> ChooseReportPrinter(QWidget* parent, const PatientRecord& patient);

// The stored-examination window's print, without a dialog once a choice was made: a fresh
// printer as last chosen, or, when the choice is a file, a new file beside it named after the
// patient and the examination's date (ReportFileBeside). With no choice yet it asks with the
// dialog like the main window.
std::unique_ptr<ReportPrinter> ReportPrinterAsChosen(QWidget* parent, const PatientRecord& patient);

}  // namespace lv
