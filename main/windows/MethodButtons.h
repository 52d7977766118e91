#pragma once
// The group "Исследования": nine buttons, one for each quick-selection slot. A plain method is
// chosen at once; a slot with sub-methods first asks in one of the two choosers which to run.
#include <QDialog>
#include <QMetaObject>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "common/Records.h"

class QToolButton;

namespace lv {

class TFormMenuMeasurment;
class TFormSetMeasurFix;

// The buttons' design font: 12-point "Times New Roman", smaller for a name that would not fit,
// down to a size still read at a glance; a name longer than that shows its start and "…".
constexpr double kMethodButtonPoints = 12;
constexpr double kMethodButtonMinPoints = 8;

// What the group needs of the main window.
struct MethodButtonsHost {
    std::function<void()> ResetCurrentEye;    // resets the eye, loads the method's points, redraws
    std::function<void()> DrawMethodCaption;  // the caption once more at the top of the chart
};

class MethodButtons {
public:
    // Connects each button's click to its slot's handler. The choosers are the start-up's
    // FormMenuMeasurment and FormSetMeasurFix, or windows of its own when those do not exist.
    MethodButtons(const std::array<QToolButton*, kMenuSlots>& buttons, Records& records, MethodButtonsHost host);
    ~MethodButtons();
    MethodButtons(const MethodButtons&) = delete;
    MethodButtons& operator=(const MethodButtons&) = delete;

    // Captions and visibility of the nine buttons from the slots.
    void RefreshMeasurementButtons();
    // The whole caption of slot 0..8's button, also where the button shows only its start.
    QString Caption(int slot) const;

    // The button of slot 0..8.
    void btnSpeedButtonClick(int slot);
    void btnSpeedButton1Click() { btnSpeedButtonClick(0); }
    void btnSpeedButton2Click() { btnSpeedButtonClick(1); }
    void btnSpeedButton3Click() { btnSpeedButtonClick(2); }
    void btnSpeedButton4Click() { btnSpeedButtonClick(3); }
    void btnSpeedButton5Click() { btnSpeedButtonClick(4); }
    void btnSpeedButton6Click() { btnSpeedButtonClick(5); }
    void btnSpeedButton7Click() { btnSpeedButtonClick(6); }
    void btnSpeedButton8Click() { btnSpeedButtonClick(7); }
    void btnSpeedButton9Click() { btnSpeedButtonClick(8); }

private:
    QDialog& chooser(bool several);
    std::array<QToolButton*, kMenuSlots> buttons_;
    std::array<QString, kMenuSlots> captions_;
    Records& r_;
    MethodButtonsHost host_;
    std::unique_ptr<TFormMenuMeasurment> ownOne_;
    std::unique_ptr<TFormSetMeasurFix> ownSeveral_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace lv
