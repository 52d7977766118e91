/*
 * Prepares the point templates that select the grid positions of each phase, and clears one eye's
 * fluctuation values in the live state.
 */
#include "common/ExamData.h"

namespace lv {

namespace {

void include(PointStates& a, std::initializer_list<int> indexes) {
    for (int i : indexes) a[i].included = 1;
}

}  // namespace

void InitPhaseTemplates(ExamData& d) {
    for (PointStates* t : {&d.InitialTemplateOD, &d.InitialTemplateOS, &d.BlindSpotTemplateOD,
                           &d.BlindSpotTemplateOS, &d.FluctuationTemplateOD, &d.FluctuationTemplateOS}) {
        // The reset comes first because include only sets marks and never removes one; link is
        // left as it was.
        for (auto& p : *t) {
            p.included = 0;
            p.flag = 0;
            p.code = 7;
        }
    }
    // Slots 2, 4, 19 and 43 of every quadrant.
    for (PointStates* t : {&d.InitialTemplateOD, &d.InitialTemplateOS})
        include(*t, {2, 4, 19, 43, 80, 82, 97, 121, 158, 160, 175, 199, 236, 238, 253, 277});
    // Slots 30, 32, 43..46 on the temporal side of each eye.
    include(d.BlindSpotTemplateOD, {108, 110, 121, 122, 123, 124, 186, 188, 199, 200, 201, 202});
    // These are the right eye's points under mirrorIndex: 108 - 78 = 30 and 186 + 78 = 264.
    include(d.BlindSpotTemplateOS, {30, 32, 43, 44, 45, 46, 264, 266, 277, 278, 279, 280});
    // Slot 1 of every quadrant.
    for (PointStates* t : {&d.FluctuationTemplateOD, &d.FluctuationTemplateOS}) include(*t, {1, 79, 157, 235});
}

void ClearFluctuation(ExamState& s, int eye) {
    // Any nonzero eye selects the OD entries; entry 0 is never touched.
    const int first = eye ? 5 : 1;
    for (int k = 0; k < 4; ++k) s.fluctuation[first + k] = 0;
}

}  // namespace lv
