#pragma once
// The two sub-method choosers that a quick-selection button opens for a slot with sub-methods:
// one of up to five by buttons, or any of them by check boxes and "Принять". Both read the slot
// from currentSlot and their title from currentMethodCaption, which the main window sets before
// it shows them; a confirmed choice ends the window as accepted, anything else as rejected.
#include <QDialog>
#include <array>

#include "common/ExamState.h"
#include "common/MethodMenuSlots.h"

class QCheckBox;
class QPushButton;

namespace lv {

class TFormMenuMeasurment : public QDialog {
public:
    // Works on the main window's records (lv::records()).
    explicit TFormMenuMeasurment(QWidget* parent = nullptr);
    TFormMenuMeasurment(ExamState& state, MethodMenuSlots& menu, QWidget* parent = nullptr);

    void FormActivate();
    void FormDeactivate();
    // Button K = 1..5.
    void SpeedButtonClick(int k);
    void SpeedButton1Click() { SpeedButtonClick(1); }
    void SpeedButton2Click() { SpeedButtonClick(2); }
    void SpeedButton3Click() { SpeedButtonClick(3); }
    void SpeedButton4Click() { SpeedButtonClick(4); }
    void SpeedButton5Click() { SpeedButtonClick(5); }

    std::array<QPushButton*, kSubmenus> SpeedButton{};  // SpeedButton1..SpeedButton5

    static constexpr int kDesignedWidth = 241;
    static constexpr int kDesignedHeight = 130;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void build();
    ExamState& s_;
    MethodMenuSlots& m_;
    int fullHeight_ = kDesignedHeight;
    bool active_ = false;
};

class TFormSetMeasurFix : public QDialog {
public:
    explicit TFormSetMeasurFix(QWidget* parent = nullptr);
    TFormSetMeasurFix(ExamState& state, MethodMenuSlots& menu, QWidget* parent = nullptr);

    void FormActivate();
    void FormDeactivate();
    void SpeedButton1Click();  // "Принять"

    std::array<QCheckBox*, kSubmenus> CheckBox{};  // CheckBox1..CheckBox5
    QPushButton* SpeedButton1 = nullptr;

    static constexpr int kDesignedWidth = 201;
    static constexpr int kDesignedHeight = 192;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void build();
    ExamState& s_;
    MethodMenuSlots& m_;
    int fullHeight_ = kDesignedHeight;
    bool active_ = false;
};

// Created once by the start-up (defined with the other method windows).
extern TFormMenuMeasurment* FormMenuMeasurment;
extern TFormSetMeasurFix* FormSetMeasurFix;

}  // namespace lv
