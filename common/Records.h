#pragma once
// The module-level records of the main window: they live for the whole run and every window of
// the program reads and writes them in place, on the window thread.
#include "common/ExamData.h"
#include "common/ExamState.h"
#include "common/MethodMenuSlots.h"
#include "common/PatientRecord.h"

namespace lv {

struct Records {
    ExamState State;            // the live state
    ExamState PrintSnapshot;    // what the report prints from
    ExamState ArchiveSnapshot;  // a stored examination, decoded
    ExamData Data;              // templates, masks, working and stored results
    MethodMenuSlots Slots;      // the nine quick-selection slots
    ResultSet ArchiveResultsOD{}, ArchiveResultsOS{};
    PatientRecord LivePatient, PrintPatient, ArchivePatient;
    float ScreenScale = 1.0f;  // 96 / the screen's logical resolution
};

Records& records();

}  // namespace lv
