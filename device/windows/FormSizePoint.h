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
    // The window opens centred on this one (the main window); without it, on the active window.
    void SetCentreOn(QWidget* window) { centreOn_ = window; }
    void PlaceCentred();

    plat::RadioGroup* RadioGroup1;
    QPushButton* SpeedButton1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ExamState& s_;
    QWidget* centreOn_ = nullptr;
    std::function<void(int)> sendMark_;
};

extern TFormSizePoint* FormSizePoint;

// "Выбор точек фиксации": on the full device type the fixation-mark window, then the stored mark
// to the perimeter however the window was closed; on the short type a message and nothing sent.
void SpeedButtonPointFixedClick(ExamState& s, TFormSizePoint* form, const std::function<void(int)>& sendFixationMark);

}  // namespace lv
