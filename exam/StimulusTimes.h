#pragma once
// The stimulus times of "Секунды": which items there are, how long the chosen one lasts and how
// long the patient has to answer it. The main window only shows the items.
#include <QStringList>

#include "common/ExamState.h"

namespace lv {

class StimulusTimes {
public:
    // Until a user time is set: " 0.1", " 0.2 ", " 0.5", " 0.8", " 10". From then on " 0.8" gives
    // way, " 10" stands fourth and the user time last (empty at 200 ms or less).
    QStringList items() const;
    bool userItemShown() const { return userItemShown_; }
    // The user time as the last item; the text only when it is already shown.
    void showUserItem(int userMs);

    // The item chosen in the state (stimulusIndex) lasts the time it shows; the user item the
    // operator's own time while it is active (userTimeActive, over 200 ms), else 3500 ms.
    int durationMs(const ExamState& s) const;
    // 3500 ms for the item that lasts 3500 ms, wherever it stands; 2400 ms otherwise.
    int responseWindowMs(const ExamState& s) const;

private:
    bool userItemShown_ = false;
    int userItemMs_ = 0;
};

}  // namespace lv
