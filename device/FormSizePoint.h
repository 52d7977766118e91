#pragma once
// "Размер точки фиксации": chooses the fixation mark the perimeter shows.
#include <QDialog>
#include <functional>

#include "common/ExamState.h"

class QPushButton;
namespace plat {
class RadioGroup;
}

namespace lv {

class TFormSizePoint : public QDialog {
public:
    TFormSizePoint(ExamState& state, std::function<void(int)> sendFixationMark, QWidget* parent = nullptr);
    void RadioGroup1Click();
    void SpeedButton1Click();

    plat::RadioGroup* RadioGroup1;
    QPushButton* SpeedButton1;

private:
    ExamState& s_;
    std::function<void(int)> sendMark_;
};

extern TFormSizePoint* FormSizePoint;

}  // namespace lv
