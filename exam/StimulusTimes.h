#pragma once
// The stimulus times of "Секунды", every rule of them in one place: which items there are, how
// long a stimulus lasts and how long the patient has to answer it, and when the operator's own
// time (the stimulus time window, TimeSizeStimuls.cfg) counts. The main window only shows the
// items; the configuration file only stores the numbers.
#include <QStringList>

#include "common/ExamState.h"

namespace lv {

class StimulusTimes {
public:
    // The operator's time counts only above this; the window starts at it.
    static constexpr int kUserFloorMs = 200;
    // The longest the window takes, and so the longest a stored time may be.
    static constexpr int kUserMaxMs = 1500;
    static bool userTimeCounts(int userMs) { return userMs > kUserFloorMs; }

    // Until a user time is set: " 0.1", " 0.2 ", " 0.5", " 0.8", " 10". From then on " 0.8" gives
    // way, " 10" stands fourth and the user time last (empty when it does not count).
    QStringList items() const;
    bool userItemShown() const { return userItemShown_; }
    // The user time as the last item; the text only when it is already shown.
    void showUserItem(int userMs);

    // The stored time read at start-up: item 2 (" 0.5") chosen, the stored time active when it
    // counts; stimulusMs the time of either.
    static void takeStoredUserTime(ExamState& s);
    // The stimulus time window: the value it opens with, a value being edited, and the value it
    // closes with (shown as the last item and made active when it counts).
    static int windowValueMs(const ExamState& s);
    void userTimeEdited(ExamState& s, int userMs);
    void userTimeAccepted(ExamState& s, int userMs);

    // The time of the item chosen in the state (stimulusIndex): the time it shows; the user item
    // the operator's own time while it is active and counts, else 3500 ms.
    int itemMs(const ExamState& s) const;
    // The stimulus lit now: 500 ms in the initial phase, otherwise the chosen item's time.
    int durationMs(const ExamState& s) const;
    // 3500 ms for the item that lasts 3500 ms, wherever it stands; 2400 ms otherwise.
    int responseWindowMs(const ExamState& s) const;

private:
    bool userItemShown_ = false;
    int userItemMs_ = 0;
};

}  // namespace lv
