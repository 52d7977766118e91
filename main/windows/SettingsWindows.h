#pragma once
// The small settings windows of the main window: administration, stimulus time, display options.
#include <QDialog>
#include <functional>

#include "common/ExamState.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace plat {
class RadioGroup;
}

namespace lv {

class TFormAdmin : public QDialog {
public:
    explicit TFormAdmin(QWidget* parent = nullptr);
    void SpeedButton4Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton3Click();
    void SpeedButton6Click();
    void SpeedButton5Click();
    void SpeedButton2Click();
    void SpeedButton1Click();
    void SpeedButton7Click();

    QWidget* Panel1;
    QToolButton *SpeedButton8, *SpeedButton4, *SpeedButton9, *SpeedButton10, *SpeedButton3, *SpeedButton6,
        *SpeedButton5, *SpeedButton2, *SpeedButton1, *SpeedButton7;
};

class TFormTimeSize : public QDialog {
public:
    explicit TFormTimeSize(QWidget* parent = nullptr);
    void FormActivate();
    void CSpinEdit1Change();
    // False when TimeSizeStimuls.cfg could not be written.
    bool FormDeactivate();
    QSpinBox* CSpinEdit1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
};

class TFormQantityScr : public QDialog {
public:
    explicit TFormQantityScr(QWidget* parent = nullptr);
    void FormActivate();
    void SpeedButton1Click();
    bool FormDeactivate();
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QCheckBox* CheckBox1;
    QToolButton* SpeedButton1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
};

extern TFormAdmin* FormAdmin;
extern TFormTimeSize* FormTimeSize;
extern TFormQantityScr* FormQantityScr;

// Places a window beside the administration window, level with one of its buttons.
void PlaceBesideAdmin(QWidget* w, QWidget* adminButton);

}  // namespace lv
