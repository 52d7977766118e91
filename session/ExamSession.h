#pragma once
// The examination session: the device link, the examination, the main timers and the stimulus
// times, wired to each other here. The examination sends down the link; the link reports the
// patient's responses and a lost link to the examination. Both show through the ExamView that the
// main window implements, and the window hands its clicks and control values to the session.
// No widget; runs on the window thread.
#include "common/ExamData.h"
#include "common/ExamState.h"
#include "common/ExamView.h"
#include "common/MainTimers.h"
#include "device/DeviceLink.h"
#include "exam/Examination.h"
#include "exam/StimulusTimes.h"

namespace lv {

class ExamSession {
public:
    ExamSession(ExamState& state, ExamData& data, ExamView& view);
    ExamSession(const ExamSession&) = delete;
    ExamSession& operator=(const ExamSession&) = delete;

    // The track bar moved (its change handler): the brightness follows while a change is allowed,
    // otherwise the bar goes back to the start brightness.
    void TrackBarBrightChange(int position);
    // An item of "Секунды" chosen.
    void StimulusItemChosen(int index);
    // Start-up, after TimeSizeStimuls.cfg was read: an active user time stands as the last item.
    void ShowStoredUserTime();
    // The stimulus time window: a value edited, and the value it closes with.
    void UserTimeEdited(int userMs);
    void UserTimeAccepted(int userMs);

    MainTimers Timers;
    StimulusTimes Times;
    DeviceLink Link;
    Examination Exam;

private:
    void showItems();

    ExamState& state_;
    ExamView& view_;
};

}  // namespace lv
