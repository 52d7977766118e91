#pragma once
// What the examination session shows in the main window, and the controls it reads there: the
// run buttons, the panels, the release prompt, the chart and its captions, the brightness track
// bar and the stimulus items. The main window implements it; tests record the calls. Every call
// runs on the window thread and is synchronous.
#include <QString>
#include <QStringList>

#include "common/RunButtons.h"

namespace lv {

// The option boxes of "Режимы" whose tick state the examination reads.
enum class ModeBox {
    Beeps,             // "Звуковой сигнал / Речь": ticked = beeps, not ticked = sound files
    InitialPhase,      // "Начальное исследование"
    BlindSpotPhase,    // "Фиксация глаза": the blind-spot search
    FluctuationPhase,  // "Флуктуация ПЦЗ"
    CheckPhase,        // "Проверка"
};

class ExamView {
public:
    virtual ~ExamView() = default;

    // Controls.
    virtual bool BoxChecked(ModeBox box) const = 0;
    // The brightness track bar.
    virtual int BrightnessPosition() const = 0;
    // Moves the track bar; a changed position is handed to the session (TrackBarBrightChange)
    // before this returns.
    virtual void SetBrightnessPosition(int position) = 0;
    // Places and labels the brightness label at the track bar's position.
    virtual void PlaceBrightnessLabel() = 0;
    // Selects an item of the stimulus times; the choice is handed to the session.
    virtual void SetStimulusItem(int index) = 0;
    // The stimulus items offered (StimulusTimes::items).
    virtual void ShowStimulusItems(const QStringList& items) = 0;
    virtual void EnablePanels() = 0;
    virtual void DisablePanels() = 0;
    // The run controls: enabled, shown, or both at once (true: enabled and shown).
    virtual void SetButtonEnabled(RunButton button, bool enabled) = 0;
    virtual void SetButtonVisible(RunButton button, bool visible) = 0;
    virtual void ShowButton(RunButton button, bool on) = 0;
    virtual bool ButtonEnabled(RunButton button) const = 0;
    // The prompt "ОТПУСТИТЕ КНОПКУ" over the chart.
    virtual bool ReleasePromptVisible() const = 0;
    virtual void SetReleasePromptVisible(bool visible) = 0;
    // The device test window: whether it is the active window, and its button indicator.
    virtual bool TestWindowActive() = 0;
    virtual void SetTestIndicator(bool on) = 0;

    // Chart.
    virtual void RedrawChart() = 0;
    virtual void DrawPointMarkers(bool withResults) = 0;
    virtual void DrawPointMarker(int index, int code) = 0;
    // Clear the chart and draw its empty frame (geometry, point positions, rings, meridians).
    virtual void DrawEmptyChart() = 0;
    // currentMethodCaption in black, size 12, centred at the top of Image1.
    virtual void DrawMethodCaption() = 0;
    // Canvas font size 20; when show, the reliability text at (10, 50) and the level text at
    // (image width - 40, 50).
    virtual void DrawFinishTexts(const QString& reliability, const QString& level, bool show) = 0;

    // Loads the current method's points into MethodMaskOD/OS (part of ResetCurrentEye) from the
    // window's archive.
    virtual void LoadMethodPoints() = 0;

    // An examination has started (true) or ended for good (false): the tool-bar actions that
    // rewrite the live state (save, "Новый", the archive's "Принять", print, "Адм.") follow it.
    virtual void ExaminationRunning(bool running) = 0;
};

}  // namespace lv
