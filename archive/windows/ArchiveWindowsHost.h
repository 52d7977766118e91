#pragma once
// What the archive windows need of the main window: its frame to centre on, the patient list's
// "Принять", and the report options of "Режимы". The main window implements it; without one
// (tests of the archive alone) the windows centre nowhere and take nothing.
#include "archive/ArchiveStore.h"
#include "report/Report.h"

class QWidget;

namespace lv {

class ArchiveWindowsHost {
public:
    virtual ~ArchiveWindowsHost() = default;
    virtual QWidget* mainWindow() = 0;
    // The row goes into the main window's patient edits; false when refused during a run.
    virtual bool TakeArchivePatient(const ArchivePatientRow& row) = 0;
    // Points or areas, colour or grey, as the main window's boxes say.
    virtual ReportOptions ReportChoice() = 0;
};

ArchiveWindowsHost* archiveWindowsHost();
void setArchiveWindowsHost(ArchiveWindowsHost* host);

}  // namespace lv
