/*
 * Joins the device link and the examination through callbacks, and passes the window's control
 * changes on to the state, the stimulus times and the view. After a user time changes in Times,
 * showItems() hands the view the new list.
 */
#include "session/ExamSession.h"

namespace lv {

// Members are built in the order the class declares them, so Timers and Times exist before Link,
// and Link before Exam, which takes it. The callbacks are set in the body, once Exam exists.
ExamSession::ExamSession(ExamState& state, ExamData& data, ExamView& view)
    : Link(state, data.WorkingMask, Timers, view),
      Exam(state, data, Timers, Times, Link, view),
      state_(state),
      view_(view) {
    Link.events.responseComplete = [this] { Exam.NextStep(); };
    Link.events.linkLost = [this] { Exam.ResetCurrentEye(); };
    // The watchdog has reset the eye: the examination ends and the eye stays incomplete.
    Link.events.linkLossTold = [this] { Exam.FinishExamination(Examination::Ending::Incomplete); };
}

void ExamSession::TrackBarBrightChange(int position) {
    if (state_.brightnessChangeAllowed != 0) {
        view_.PlaceBrightnessLabel();
        state_.brightness = uint8_t(position);
    } else {
        view_.SetBrightnessPosition(state_.brightnessAtStart);
    }
}

void ExamSession::StimulusItemChosen(int index) { state_.stimulusIndex = uint8_t(index); }

void ExamSession::ShowStoredUserTime() {
    if (!state_.userTimeActive) return;
    Times.showUserItem(state_.userTimeMs);
    showItems();
}

void ExamSession::UserTimeEdited(int userMs) {
    Times.userTimeEdited(state_, userMs);
    showItems();
}

void ExamSession::UserTimeAccepted(int userMs) {
    Times.userTimeAccepted(state_, userMs);
    showItems();
}

void ExamSession::showItems() { view_.ShowStimulusItems(Times.items()); }

}  // namespace lv
