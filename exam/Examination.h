#pragma once
// The examination of one eye: start, step dispatcher, phase changes, pause, resume and stop, the
// phase steps (initial threshold, blind spot, fluctuation, main, check) and the finish. All state
// lives in the records (ExamState, ExamData); it sends its stimuli down the StimulusLine (the
// device link), times them with the StimulusTimes and shows through ExamView. ExamSession owns and
// wires it. Runs on the window thread only.
#include <cstdint>
#include <functional>

#include "common/ExamData.h"
#include "common/ExamState.h"
#include "common/ExamView.h"
#include "common/StimulusLine.h"
#include "exam/StimulusTimes.h"
#include "common/MainTimers.h"

namespace lv {

class Examination {
public:
    // Binds the handlers of TimerWorkLamp, TimerPause, TimerSound and TimerPauseWork.
    Examination(ExamState& state, ExamData& data, MainTimers& timers, const StimulusTimes& times, StimulusLine& line,
                ExamView& view);
    ~Examination();
    Examination(const Examination&) = delete;
    Examination& operator=(const Examination&) = delete;

    // Button handlers.
    void StartClick();
    void PauseClick();  // pause / resume
    void StopClick();

    // Timer handlers.
    void TimerWorkLampTimer();
    void TimerPauseTimer();
    void TimerSoundTimer();
    void TimerPauseWorkTimer();

    // The device link calls it when a response is complete.
    void NextStep();
    void AdvancePhase();
    void ResetPhase();

    // Phase steps: true while a stimulus is out.
    bool RunInitialPhase();
    bool RunBlindSpotPhase();
    bool RunFluctuationPhase();
    bool RunMainPhase();
    bool RunCheckPhase();
    bool RunMainPhaseShort();
    bool RunCheckPhaseShort();

    // How an examination ends. Incomplete: the link was lost (the watchdog has reset the eye) or
    // there was nothing to examine; nothing is copied and the eye stays incomplete.
    enum class Ending { Normal, Incomplete };
    void FinishExamination(Ending ending = Ending::Normal);

    void ClearResults();
    void ResetCurrentEye();
    void MarkPoint(int index, int code);
    void RedrawMarkedPoints();
    int PickRandomPoint(int quadrant);

    // The runtime generator: seeded with the time in seconds; tests replace the time source.
    void SeedRandom();
    void SeedRandom(uint32_t seed);
    int RandomBelow(int n);
    void setSeedSource(std::function<uint32_t()> source) { seedSource_ = std::move(source); }

    // The first phase waits for TimerPause (beep mode, 2000 ms after the start).
    bool startPending() const { return startPending_; }

private:
    enum class FinishKind { Final, BeforeCheck, Incomplete };
    void finish(FinishKind kind);
    void copyToStored(bool keepUngraded);
    int eye() const { return state_.currentEye ? 1 : 0; }
    uint8_t& startLevel();
    int32_t& blindSpot();
    uint8_t& fixChecks();
    uint8_t& fixLosses();
    uint8_t& completeFlag();
    int lowestPending() const;
    int responseWindowMs() const { return times_.responseWindowMs(state_); }
    void guardedTrackBarMove(int position);
    void prepareStimulus(int index, bool clearReleased, bool clearHold);
    void show(int index, int level);
    void commonFirstStep();
    int drawCountdown();
    bool seen() const { return state_.link.buttonPressed == 1; }
    int16_t measuredReaction() const;
    bool catchTrialsPossible();
    void playSound(const QString& name, bool synchronous);
    void ackSignal();

    ExamState& state_;
    ExamData& data_;
    MainTimers& timers_;
    const StimulusTimes& times_;
    StimulusLine& line_;
    ExamView& view_;
    std::function<uint32_t()> seedSource_;
    uint32_t rand_ = 1;

    bool startPending_ = false;
    bool ended_ = false;  // the finish for good has run for this examination

    struct {
        int last = -1;
        uint8_t nextQuadrant = 0, seenCount = 0, missCount = 0;
    } initial_;
    struct {
        int last = -1;
    } blind_;
    struct {
        int last = -1;
        uint8_t quadrantValue[4] = {0, 0, 0, 0};
        uint8_t quadrantsDone = 0, phaseStartLevel = 0;
        uint8_t level = 0;  // of the cycle being shown
    } fluct_;
    struct GradingState {
        int last = -1;
        uint8_t nextQuadrant = 0, pass = 0;
        int32_t catchCountdown = 0;
        uint8_t catchPending = 0;
        bool catchAllowed = false;
    };
    GradingState main_, check_;
};

}  // namespace lv
