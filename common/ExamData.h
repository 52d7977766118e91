#pragma once
// The point state arrays and result sets of the workstation that ExamState.h does not hold: the six
// phase templates, the method masks, the working mask, the working results and the stored results
// of the last finished examination of each device type and eye. One instance lives for the whole
// run, beside the live ExamState, and is touched only on the window thread.
#include "common/ExamState.h"

namespace lv {

struct ExamData {
    PointStates InitialTemplateOD{}, InitialTemplateOS{};
    PointStates BlindSpotTemplateOD{}, BlindSpotTemplateOS{};
    PointStates FluctuationTemplateOD{}, FluctuationTemplateOS{};
    PointStates MethodMaskOD{}, MethodMaskOS{};
    PointStates WorkingMask{};

    ResultSet ResultsOD{}, ResultsOS{};
    ResultSet StoredResultsFullOD{}, StoredResultsFullOS{};
    ResultSet StoredResultsShortOD{}, StoredResultsShortOS{};

    // The arrays of one eye (kEyeOD or kEyeOS) and device type (kDeviceFull or kDeviceShort).
    const PointStates& initialTemplate(int eye) const { return eye ? InitialTemplateOD : InitialTemplateOS; }
    const PointStates& blindSpotTemplate(int eye) const { return eye ? BlindSpotTemplateOD : BlindSpotTemplateOS; }
    const PointStates& fluctuationTemplate(int eye) const {
        return eye ? FluctuationTemplateOD : FluctuationTemplateOS;
    }
    PointStates& methodMask(int eye) { return eye ? MethodMaskOD : MethodMaskOS; }
    ResultSet& results(int eye) { return eye ? ResultsOD : ResultsOS; }
    ResultSet& stored(int deviceType, int eye) {
        if (deviceType) return eye ? StoredResultsFullOD : StoredResultsFullOS;
        return eye ? StoredResultsShortOD : StoredResultsShortOS;
    }
};

// Fills the six phase templates; run once by the main window's creation.
void InitPhaseTemplates(ExamData& d);

// Empties the four fluctuation values of one eye (entries 5..8 for OD, 1..4 for OS), so that an
// eye that is not examined again keeps no values of an earlier patient or run.
void ClearFluctuation(ExamState& s, int eye);

}  // namespace lv
