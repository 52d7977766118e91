// The main window as seen by the device link and the examination.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include "chart/windows/ChartView.h"
#include "chart/ScreenChart.h"
#include "device/windows/FormTestLorvane.h"
#include "archive/ArchiveSave.h"
#include "exam/Examination.h"
#include "methods/MethodPoints.h"
#include "main/windows/FormMain.h"
#include "platform/Dialogs.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

// Carries requests from the serial link and the examination to the window's controls, the chart
// and each other, so neither needs to know the widgets. Step, reset and timing calls from the link
// go on to Exam; stimulus, lamp and poll calls go the other way, to Link. Drawing is passed to
// Chart, while button, panel and prompt calls change widgets directly. ExaminationRunning ties
// these to the rest of the window: it sets the flag that MayExit reads and holds back the tool-bar
// actions during a run.
void TFormMain::NextStep() { Exam->NextStep(); }

void TFormMain::FinishExamination() {
    // Reached from the watchdog when the link is lost: the eye has been reset and stays incomplete.
    Exam->FinishExamination(Examination::Ending::Incomplete);
}

void TFormMain::ResetCurrentEye() { Exam->ResetCurrentEye(); }

int TFormMain::StimulusDurationMs() { return Exam->stimulusTimes().durationMs(State); }

int TFormMain::ResponseWindowMs() { return Exam->stimulusTimes().responseWindowMs(State); }

void TFormMain::ShowUserStimulusItem(int userMs) {
    Exam->stimulusTimes().showUserItem(userMs);
    const QStringList items = Exam->stimulusTimes().items();
    // A different count means an item was added or removed, so the whole group is rebuilt; with
    // equal counts the indexes still match and only captions that differ are rewritten.
    if (RadioGroupStimuls->count() != items.size()) {
        RadioGroupStimuls->setItems(items);
        return;
    }
    for (int i = 0; i < items.size(); ++i)
        if (RadioGroupStimuls->items()[i] != items[i]) RadioGroupStimuls->setItemText(i, items[i]);
}

void TFormMain::SetButtonEnabled(RunButton button, bool enabled) {
    QToolButton* b = runButton(button);
    // Only a change is traced. isEnabled() is also false while a parent widget is disabled, so the
    // comparison uses the effective state, not just the button's own flag.
    if (b->isEnabled() != enabled)
        plat::trace(QStringLiteral("%1 %2").arg(b->objectName(), enabled ? "enabled" : "disabled"));
    b->setEnabled(enabled);
}

void TFormMain::SetButtonVisible(RunButton button, bool visible) {
    QToolButton* b = runButton(button);
    // isHidden() reads the button's own flag, so the test holds even before the main window is on
    // screen, when isVisible() would be false for every child.
    if (b->isHidden() == visible) plat::trace(QStringLiteral("%1 %2").arg(b->objectName(), visible ? "shown" : "hidden"));
    b->setVisible(visible);
}

void TFormMain::EnablePanels() {
    // Qt keeps a child's own disabled flag, so a button switched off by itself stays off here. The
    // list must match the one in DisablePanels, or a panel would stay locked.
    for (QWidget* p : std::initializer_list<QWidget*>{PanelPerson, PanelRegim, PanelMeasurment, PanelLight, PanelEye,
                                                      PanelStimuls, PanelCommand})
        p->setEnabled(true);
}

void TFormMain::DisablePanels() {
    for (QWidget* p : std::initializer_list<QWidget*>{PanelPerson, PanelRegim, PanelMeasurment, PanelLight, PanelEye,
                                                      PanelStimuls, PanelCommand})
        p->setEnabled(false);
}

void TFormMain::RedrawChart() { Chart->RedrawChart(); }
void TFormMain::DrawPointMarkers(bool showResults) { Chart->DrawPointMarkers(showResults); }
void TFormMain::DrawPointMarker(int index, int code) { Chart->DrawPointMarker(index, unsigned(code)); }

void TFormMain::DrawEmptyChart() { Chart->DrawEmptyChart(); }

bool TFormMain::TestWindowActive() { return FormTestLorvane && FormTestLorvane->isVisible(); }

void TFormMain::SetTestIndicator(bool on) {
    if (FormTestLorvane) FormTestLorvane->RadioButton1->setChecked(on);
}

void TFormMain::ShowStimulus(uint8_t sector, uint8_t point, uint8_t level) { Link.ShowStimulus(sector, point, level); }
void TFormMain::LampOff() { Link.LampOff(); }
void TFormMain::SendPoll() { Link.Poll(); }
int TFormMain::LastReactionMs() const { return Link.LastReactionMs(); }

bool TFormMain::BoxChecked(ModeBox box) const {
    switch (box) {
        case ModeBox::Beeps: return CheckBox6->isChecked();
        case ModeBox::InitialPhase: return CheckBox12->isChecked();
        case ModeBox::BlindSpotPhase: return CheckBox13->isChecked();
        case ModeBox::FluctuationPhase: return CheckBox14->isChecked();
        case ModeBox::CheckPhase: return CheckBox15->isChecked();
    }
    // Reached only by a value outside the listed enumerators.
    return false;
}

int TFormMain::BrightnessPosition() const { return TrackBarBright->value(); }
// QSlider clamps the position to its range and emits valueChanged only when the value really
// changes.
void TFormMain::SetBrightnessPosition(int position) { TrackBarBright->setValue(position); }

// A button hidden this way is disabled too, so ButtonEnabled answers false for it.
void TFormMain::ShowButton(RunButton button, bool on) {
    SetButtonEnabled(button, on);
    SetButtonVisible(button, on);
}

bool TFormMain::ButtonEnabled(RunButton button) const { return runButton(button)->isEnabled(); }

bool TFormMain::ReleasePromptVisible() const { return !Panel1->isHidden(); }

void TFormMain::SetReleasePromptVisible(bool visible) {
    Panel1->setVisible(visible);
    // FormCreate centres the prompt over the chart area; raising it keeps sibling widgets from
    // covering it.
    if (visible) Panel1->raise();
}

void TFormMain::DrawMethodCaption() { Chart->DrawMethodCaption(); }

void TFormMain::DrawFinishTexts(const QString& reliability, const QString& level, bool show) {
    auto& c = Chart->canvas();
    c.setFontSize(20);
    // With show false nothing is drawn or erased, though the canvas font size is already 20.
    if (!show) return;
    c.textOut(10, 50, reliability);
    // The level starts 40 pixels from the right edge: on a chart 600 wide, at x = 560.
    c.textOut(Chart->width() - 40, 50, level);
    Chart->imageChanged();
}

// The lv:: prefix is required: inside the class the plain name finds this member, which takes no
// arguments.
void TFormMain::LoadMethodPoints() { lv::LoadMethodPoints(R, Save->dataSource()); }

void TFormMain::ExaminationRunning(bool running) {
    examActive_ = running;
    // The eye just finished keeps the method it was examined with, whatever the other eye uses.
    if (!running && (State.currentEye == kEyeOD ? State.odComplete : State.osComplete)) {
        // An eye that ended incomplete skips this block, so its method is not recorded.
        Save->rememberEyeMethod(State.currentEye);
        Save->markUnsaved();
    }
    // "Адм." too: its configuration restore rewrites the files a running examination reads.
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton2, SpeedButton18, SpeedButton3, SpeedButtonPrinting,
                                                      SpeedButton10, SpeedButton20, SpeedButton5})
        w->setEnabled(!running);
    // After a save the end of a run does not re-enable these: with running false and
    // saveGuardHidden_ true they stay disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton9, SpeedButton19})
        w->setEnabled(!running && !saveGuardHidden_);
}

}  // namespace lv
