#include "exam/StimulusTimes.h"

#include "common/FigureText.h"

namespace lv {

namespace {
constexpr int kLongMs = 3500;  // " 10": the long stimulus
constexpr int kItemMs[5] = {100, 200, 500, 800, kLongMs};
constexpr int kResponseMs = 2400;

// Written with the interface's decimal separator, as the other figures with decimals.
QString userItemText(int ms) { return ms <= 200 ? QString() : fixedFigure(ms * 0.001, 5, 3); }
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

int StimulusTimes::durationMs(const ExamState& s) const {
    const int i = s.stimulusIndex;
    if (userItemShown_) {
        if (i == 3) return kLongMs;
        if (i == 4) return s.userTimeActive && s.userTimeMs > 200 ? s.userTimeMs : kLongMs;
    }
    return i < 5 ? kItemMs[i] : kItemMs[2];
}

int StimulusTimes::responseWindowMs(const ExamState& s) const {
    return durationMs(s) == kLongMs ? kLongMs : kResponseMs;
}

}  // namespace lv
