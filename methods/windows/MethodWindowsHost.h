#pragma once
// What the catalogue windows need of the main window and its administration window: a frame to
// centre on, a place beside an administration button, and the quick-selection buttons. The main
// window implements it; without one (tests of the catalogue alone) the windows stay where they
// are and the captions come from the slots.
#include <QString>
#include <optional>

class QWidget;

namespace lv {

class MethodWindowsHost {
public:
    virtual ~MethodWindowsHost() = default;
    virtual QWidget* mainWindow() = 0;
    // Beside the administration window, level with its SpeedButton<number>.
    virtual void PlaceBesideAdminButton(QWidget& w, int number) = 0;
    // The caption a quick-selection button shows; nullopt while the button does not exist.
    virtual std::optional<QString> QuickButtonCaption(int slot) = 0;
    virtual void RefreshQuickButtons() = 0;
};

MethodWindowsHost* methodWindowsHost();
void setMethodWindowsHost(MethodWindowsHost* host);

}  // namespace lv
