/*
 * Turns the choice made under "Секунды" into milliseconds and writes the texts of its items. The
 * choice is kept in ExamState as a position, not a time, so items() and itemMs() must agree on the
 * order, which changes once a user item is shown.
 */
#include "exam/StimulusTimes.h"

#include "common/FigureText.h"

namespace lv {

namespace {
constexpr int kLongMs = 3500;  // " 10": the long stimulus
constexpr int kItemMs[5] = {100, 200, 500, 800, kLongMs};
constexpr int kDefaultItem = 2;  // " 0.5"
constexpr int kInitialPhaseMs = 500;
constexpr int kResponseMs = 2400;

// Written with the interface's decimal separator, as the other figures with decimals.
QString userItemText(int ms) {
    return StimulusTimes::userTimeCounts(ms) ? fixedFigure(ms * 0.001, 5, 3) : QString();
}
}  // namespace

QStringList StimulusTimes::items() const {
    QStringList items = {QStringLiteral(" 0.1"), QStringLiteral(" 0.2 "), QStringLiteral(" 0.5"), QStringLiteral(" 0.8"),
                         QStringLiteral(" 10")};
    if (userItemShown_) {
        items.removeAt(3);
        items.append(userItemText(userItemMs_));
    }
    return items;
}

void StimulusTimes::showUserItem(int userMs) {
    userItemShown_ = true;
    userItemMs_ = userMs;
}

// userTimeMs must be loaded before this call: 300 gives stimulusMs 300, while 200 gives 500.
void StimulusTimes::takeStoredUserTime(ExamState& s) {
    s.userTimeActive = 0;
    s.stimulusIndex = kDefaultItem;
    if (userTimeCounts(s.userTimeMs)) {
        s.userTimeActive = 1;
        s.stimulusMs = s.userTimeMs;
    } else {
        s.stimulusMs = kItemMs[kDefaultItem];
    }
}

int StimulusTimes::windowValueMs(const ExamState& s) {
    return userTimeCounts(s.userTimeMs) ? s.userTimeMs : kUserFloorMs;
}

void StimulusTimes::userTimeEdited(ExamState& s, int userMs) {
    // An edit can only switch the time off: going from 150 to 300 stores 300, inactive until
    // userTimeAccepted.
    if (!userTimeCounts(userMs)) s.userTimeActive = 0;
    s.userTimeMs = userMs;
    showUserItem(userMs);
}

void StimulusTimes::userTimeAccepted(ExamState& s, int userMs) {
    showUserItem(userMs);
    if (!userTimeCounts(userMs)) {
        s.userTimeActive = 0;
    } else {
        s.userTimeMs = userMs;
        s.userTimeActive = 1;
    }
}

int StimulusTimes::itemMs(const ExamState& s) const {
    const int i = s.stimulusIndex;
    if (userItemShown_) {
        if (i == 3) return kLongMs;
        if (i == 4) return s.userTimeActive && userTimeCounts(s.userTimeMs) ? s.userTimeMs : kLongMs;
    }
    // A position of 5 or more falls back to 500 ms instead of reading past the table.
    return i < 5 ? kItemMs[i] : kItemMs[kDefaultItem];
}

int StimulusTimes::durationMs(const ExamState& s) const {
    return s.phase == kPhaseInitial ? kInitialPhaseMs : itemMs(s);
}

int StimulusTimes::responseWindowMs(const ExamState& s) const {
    // Asks itemMs, not durationMs: with the long item the initial phase lights 500 ms but still
    // allows 3500 ms to answer.
    return itemMs(s) == kLongMs ? kLongMs : kResponseMs;
}

}  // namespace lv
