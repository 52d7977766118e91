#pragma once
// What the examination needs of the main window: the device link's stimulus and poll, the controls
// it reads and sets, and the chart. The main window implements it; tests put a fake in its place.
// Every call runs on the window thread and must be synchronous.
#include <QString>
#include <cstdint>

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

class ExamHost {
public:
    virtual ~ExamHost() = default;

    // Device link. ShowStimulus sends 'D', position, level and 'A', arms TimerLight and
    // TimerWorkLamp and resets the response flags; LampOff sends 'Z'; SendPoll sends 'A'.
    virtual void ShowStimulus(uint8_t sector, uint8_t point, uint8_t level) = 0;
    virtual void LampOff() = 0;
    virtual void SendPoll() = 0;
    // Milliseconds from the status byte that acknowledged the lamp of the last stimulus to the
    // first status byte that showed the press, on the monotonic clock; 2000 when not answered;
    // -1 when the time cannot be known because those bytes waited behind a blocking wait of the
    // window thread.
    virtual int LastReactionMs() const = 0;

    // Controls.
    virtual bool BoxChecked(ModeBox box) const = 0;
    // The brightness track bar.
    virtual int BrightnessPosition() const = 0;
    // Moves the track bar; a changed position runs its change handler before returning.
    virtual void SetBrightnessPosition(int position) = 0;
    // Places and labels the brightness label as the track bar's change handler does.
    virtual void PlaceBrightnessLabel() = 0;
    // Selects an item of the stimulus times.
    virtual void SetStimulusItem(int index) = 0;
    virtual void EnablePanels() = 0;
    virtual void DisablePanels() = 0;
    // Enabled and shown (true) or disabled and hidden (false).
    virtual void ShowButton(RunButton button, bool on) = 0;
    virtual bool ButtonEnabled(RunButton button) const = 0;
    // The prompt "ОТПУСТИТЕ КНОПКУ" over the chart.
    virtual bool ReleasePromptVisible() const = 0;
    virtual void SetReleasePromptVisible(bool visible) = 0;

    // Chart.
    virtual void RedrawChart() = 0;
    virtual void DrawPointMarkers(bool withResults) = 0;
    virtual void DrawPointMarker(int index, int code) = 0;
    // currentMethodCaption in black, size 12, centred at the top of Image1.
    virtual void DrawMethodCaption() = 0;
    // Canvas font size 20; when show, the reliability text at (10, 50) and the level text at
    // (image width - 40, 50).
    virtual void DrawFinishTexts(const QString& reliability, const QString& level, bool show) = 0;

    // Loads the current method's points into MethodMaskOD/OS (part of ResetCurrentEye).
    virtual void LoadMethodPoints() = 0;

    // An examination has started (true) or ended for good (false): the tool-bar actions that
    // rewrite the live state (save, "Новый", the archive's "Принять", print) follow it.
    virtual void ExaminationRunning(bool running) = 0;
};

}  // namespace lv
