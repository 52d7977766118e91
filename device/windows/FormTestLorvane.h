#pragma once
// "Тестирование и установки Лорвейна": the LED-test schedule, the patient-button indicator, the
// illumination and fixation-mark tests; owns TestLorvane.cfg.
#include <QDialog>
#include <functional>

#include "common/ExamState.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QGroupBox;

namespace plat {
class RadioGroup;
}

namespace lv {

class TFormTestLorvane : public QDialog {
public:
    TFormTestLorvane(ExamState& state, std::function<void(uint8_t)> send, QWidget* parent = nullptr);

    // Where the window opens: beside this window, level with this button.
    void SetAnchor(QWidget* window, QWidget* button) {
        anchorWindow_ = window;
        anchorButton_ = button;
    }
    void SetFolder(const QString& folder) { folder_ = folder; }

    void FormActivate();
    void FormDeactivate();
    void SpeedButton1Click();
    void TrackBar1Change();
    void TrackBar2Change();
    void RadioGroup2Click();

    plat::RadioGroup* RadioGroup1;
    QGroupBox* GroupBox3;
    QRadioButton* RadioButton1;
    QPushButton* SpeedButton1;
    QGroupBox* GroupBox1;
    QSlider* TrackBar1;
    QGroupBox* GroupBox2;
    QSlider* TrackBar2;
    plat::RadioGroup* RadioGroup2;
    QLabel* Label1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void sendTriple(uint8_t c, int a, int v);
    ExamState& s_;
    std::function<void(uint8_t)> send_;
    QWidget* anchorWindow_ = nullptr;
    QWidget* anchorButton_ = nullptr;
    QString folder_;
};

extern TFormTestLorvane* FormTestLorvane;

}  // namespace lv
