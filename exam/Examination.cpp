/*
 * Runs a perimetry examination as a chain of phases driven by timers. StartClick prepares the
 * state, and AdvancePhase loads a phase's points into WorkingMask. When a response window ends
 * with the button up, NextStep has the current phase grade the last answer and show the next
 * stimulus. A phase returns true while it waits for an answer and false when it is over;
 * currentPoint at -1 marks its first step. The phases share the link flags in ExamState. finish
 * must copy the grades to the stored array before AdvancePhase clears the working results.
 */
#include "exam/Examination.h"

#include <algorithm>
#include <ctime>

#include "common/FigureText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"

namespace lv {

namespace {

// Point indexes start at 0, so the code tests for blindSpot() >= 0 and any negative value means
// there is none.
constexpr int kNoBlindSpot = -1;
// Also the preset time of points not yet measured, and the time kept for an answer whose real time
// is unknown.
constexpr int kNotAnsweredMs = 2000;
constexpr int kMaxStoredReactionMs = 2047;  // the stored result keeps 11 bits
constexpr int kDimmestLevel = 40;           // the perimeter's dimmest stimulus

// Levels are bytes; a brighter stimulus is a smaller level, and none is brighter than 0.
uint8_t brighterBy(int level, int steps) { return uint8_t(std::max(0, level - steps)); }

// Stays at 255, because a byte that wrapped to 0 would make a long run of catch trials look like
// none.
uint8_t saturatingIncrement(uint8_t v) { return v == 255 ? v : uint8_t(v + 1); }

// Main and check passes: the level of the stimulus and the class for seen / missed.
uint8_t passLevel(int pass, int start) {
    // A start level of 20 gives 20 in pass 0, 8 in pass 1 and 14 in pass 2. A start level of 10
    // gives 0 in pass 1, where the subtraction is clamped.
    if (pass == 1) return brighterBy(start, 12);
    if (pass == 2) return brighterBy(start, 6);
    return uint8_t(start);
}
// A point missed at the start level is retested 12 levels brighter. Missed again, it is absolute;
// seen, it goes to a last test 6 levels brighter than the start, which decides between the two
// scotoma classes. Pass 2 never returns the retest class, so the chain ends there.
uint8_t passClass(int pass, bool seen) {
    switch (pass) {
    case 0: return seen ? kClassNormal : kClassRetest;
    case 1: return seen ? kClassRetest : kClassAbsolute;
    default: return seen ? kClassScotoma1 : kClassScotoma2;
    }
}

}  // namespace

Examination::Examination(ExamState& state, ExamData& data, MainTimers& timers, const StimulusTimes& times,
                         StimulusLine& line, ExamView& view)
    : state_(state), data_(data), timers_(timers), times_(times), line_(line), view_(view) {
    // Seconds of the wall clock; under a virtual clock its own seconds, so test runs repeat.
    seedSource_ = [] {
        plat::Clock& c = plat::clock();
        return c.isVirtual() ? uint32_t(c.nowMs() / 1000) : uint32_t(std::time(nullptr));
    };
    timers_.TimerWorkLamp.setOnTimer([this] { TimerWorkLampTimer(); });
    timers_.TimerPause.setOnTimer([this] { TimerPauseTimer(); });
    timers_.TimerSound.setOnTimer([this] { TimerSoundTimer(); });
    timers_.TimerPauseWork.setOnTimer([this] { TimerPauseWorkTimer(); });
}

// The timer handlers capture this object, so they are removed before it goes away; a timer firing
// later would otherwise call into a destroyed examination.
Examination::~Examination() {
    timers_.TimerWorkLamp.setOnTimer(nullptr);
    timers_.TimerPause.setOnTimer(nullptr);
    timers_.TimerSound.setOnTimer(nullptr);
    timers_.TimerPauseWork.setOnTimer(nullptr);
}

// ---- small helpers -----------------------------------------------------------------------------

uint8_t& Examination::startLevel() { return eye() ? state_.startLevelOD : state_.startLevelOS; }
// This helper and its neighbours return a reference to the field of the eye that is current at the
// time of the call. Callers assign through it, so a change of eye between two calls would send the
// second write to the other eye.
int32_t& Examination::blindSpot() { return eye() ? state_.blindSpotOD : state_.blindSpotOS; }
uint8_t& Examination::fixChecks() { return eye() ? state_.fixChecksOD : state_.fixChecksOS; }
uint8_t& Examination::fixLosses() { return eye() ? state_.fixLossesOD : state_.fixLossesOS; }
uint8_t& Examination::completeFlag() { return eye() ? state_.odComplete : state_.osComplete; }

void Examination::SeedRandom() { SeedRandom(seedSource_()); }
void Examination::SeedRandom(uint32_t seed) { rand_ = seed; }

// A linear congruential generator that uses 15 bits from the upper half of its state, so one seed
// repeats one sequence. With rand_ at 1 the next state is 22695478, whose upper bits give 346:
// RandomBelow(4) returns 2 and RandomBelow(10) returns 6. An n of 0 returns 0 instead of dividing
// by zero, but still advances the state.
int Examination::RandomBelow(int n) {
    rand_ = rand_ * 22695477u + 1u;
    const int v = int((rand_ >> 16) & 0x7FFF);
    return n == 0 ? 0 : v % n;
}

// The phases use -1 as the sign that the pending set is used up.
int Examination::lowestPending() const {
    for (int i = 0; i < kPoints; ++i)
        if (data_.WorkingMask[i].included) return i;
    return -1;
}

// Starts in the asked quadrant and moves on to the next one, wrapping from 3 to 0, until one has
// pending points. Asked for quadrant 2 with points left only in quadrant 1, it looks in 2, 3, 0
// and then 1. The result is -1 only when nothing is pending, and then no random number is used up.
int Examination::PickRandomPoint(int quadrant) {
    int q = quadrant & 3;
    for (int tries = 0; tries < 4; ++tries, q = (q + 1) % 4) {
        int pending[kSlotsPerQuadrant];
        int n = 0;
        for (int s = 0; s < kSlotsPerQuadrant; ++s)
            if (data_.WorkingMask[pointIndex(q, s)].included) pending[n++] = pointIndex(q, s);
        if (n) return pending[RandomBelow(n)];
    }
    return -1;
}

void Examination::MarkPoint(int index, int code) { view_.DrawPointMarker(index, code); }

// In display mode 1 the points of both eyes are marked in one go, and only while currentEye is
// non-zero; otherwise just those of the current eye. It relies on the examined flags, so these
// must be set before the call.
void Examination::RedrawMarkedPoints() {
    if (state_.displayMode == 1) {
        if (!state_.currentEye) return;
        for (const ResultSet* r : {&data_.ResultsOD, &data_.ResultsOS})
            for (int i = 0; i < kPoints; ++i)
                if ((*r)[i].examined) MarkPoint(i, kClassNone);
        return;
    }
    const ResultSet& r = data_.results(eye());
    for (int i = 0; i < kPoints; ++i)
        if (r[i].examined) MarkPoint(i, kClassNone);
}

// Clears the working results of both eyes. The stored arrays are not touched, which is what lets
// the check phase read the main phase's grades afterwards.
void Examination::ClearResults() {
    data_.ResultsOD.fill(PointResult{});
    data_.ResultsOS.fill(PointResult{});
}

// The change handler runs inside SetBrightnessPosition, so brightnessChangeAllowed has to be up
// just for that call. It is lowered again only if it was down before; a caller that had already
// raised it finds it unchanged.
void Examination::guardedTrackBarMove(int position) {
    if (state_.brightnessChangeAllowed == 0) {
        state_.brightnessChangeAllowed = 1;
        view_.SetBrightnessPosition(position);
        state_.brightnessChangeAllowed = 0;
    } else {
        view_.SetBrightnessPosition(position);
    }
}

// Takes the point off the pending set and clears the response flags before its stimulus.
void Examination::prepareStimulus(int index, bool clearReleased, bool clearHold) {
    // Taken out before the stimulus is sent, so the point cannot be picked twice in one pass. A
    // retest has to put it back explicitly.
    data_.WorkingMask[index].included = 0;
    // Any index other than -1 tells the phase that its first step is done and that the next call
    // brings an answer to grade.
    state_.currentPoint = index;
    auto& f = state_.link;
    f.buttonPressed = 0;
    if (clearReleased) f.buttonReleased = 0;
    f.stimulusSent = 0;
    f.lampOn = 0;
    if (clearHold) {
        state_.releaseWarned = 0;
        state_.holdElapsed = 0;
    }
}

void Examination::show(int index, int level) {
    line_.ShowStimulus(uint8_t(quadrantOf(index)), uint8_t(slotOf(index)), uint8_t(level), times_.durationMs(state_),
                       times_.responseWindowMs(state_));
}

// The examined flags are copied from the mask while it is still whole. The first prepareStimulus
// takes a point out of it, and that point would then be missing from the markers.
void Examination::commonFirstStep() {
    ResultSet& r = data_.results(eye());
    for (int i = 0; i < kPoints; ++i) r[i].examined = data_.WorkingMask[i].included;
    view_.RedrawChart();
    RedrawMarkedPoints();
}

// Draws again on 0, so the result is 1 to 9. A countdown starting at 0 would be decremented past
// the test for 0 and never bring up a catch trial.
int Examination::drawCountdown() {
    int v;
    do v = RandomBelow(10);
    while (v == 0);
    return v;
}

// The returned time does not tell seen from missed by itself: a seen point whose time is unknown
// gets 2000 as well, and a slow answer may be kept as anything up to 2047. The result class holds
// that distinction.
int16_t Examination::measuredReaction() const {
    if (!seen()) return kNotAnsweredMs;
    const int ms = line_.LastReactionMs();
    // A time that cannot be known is kept as no time at all rather than a made-up fast one.
    if (ms < 0) return kNotAnsweredMs;
    return int16_t(std::min(ms, kMaxStoredReactionMs));
}

// Catch trials need a blind spot to show them at.
bool Examination::catchTrialsPossible() { return state_.fixationMode != 0 && blindSpot() >= 0; }

void Examination::playSound(const QString& name, bool synchronous) {
    state_.soundPath = state_.soundDir + name;
    plat::sound().playFile(state_.soundPath, synchronous);
}

void Examination::ackSignal() {
    if (view_.BoxChecked(ModeBox::Beeps))
        plat::sound().beep(2000, 50);
    else
        playSound(QStringLiteral("Windows XP - динь.wav"), false);
}

// ---- start, pause, stop ------------------------------------------------------------------------

void Examination::StartClick() {
    // The two refusals below return before the live state of the eye is reset, so a refused start
    // leaves its results as they were.
    auto& f = state_.link;
    if (f.ledTestRunning == 1) {
        plat::showMessage(QStringLiteral("Нельзя запускать измерение при работающей калибровке"));
        return;
    }
    SeedRandom();
    state_.watchdogMisses = 0;
    if (state_.currentMethodId == -1) {
        plat::showMessage(QStringLiteral("Не определён тип исследования"));
        return;
    }
    // Must be read before ResetCurrentEye, which copies it into the eye's start level.
    state_.brightness = uint8_t(view_.BrightnessPosition());
    ResetCurrentEye();

    // Presets the whole stored array as absolute and not answered. The entries keep these values
    // until finish copies the working grades over them.
    for (auto& p : data_.stored(state_.deviceType, eye())) {
        p.presented = 1;
        p.resultClass = kClassAbsolute;
        p.reactionTime = kNotAnsweredMs;
    }
    // The start level cleared here is set again from the brightness further down, before any phase
    // reads it.
    if (state_.deviceType == kDeviceFull) {
        blindSpot() = kNoBlindSpot;
        fixLosses() = 0;
        fixChecks() = 0;
        startLevel() = 0;
    }
    ClearFluctuation(state_, eye());

    // TimerBreak is off while an examination runs; finish turns it on again at the final end.
    timers_.TimerBreak.setEnabled(false);
    f.examRunning = 1;
    f.ledTestStep = f.ledTestRunning = 0;
    f.buttonPressed = f.buttonReleased = f.paused = f.stimulusSent = f.lampOn = 0;
    // AdvancePhase picks the first phase from the idle state, so a phase left over from an
    // examination that was stopped has to be cleared here.
    state_.phase = kPhaseIdle;
    state_.currentPoint = -1;
    state_.statusByteNext = 0;
    state_.watchdogMisses = 0;
    f.callbackSeen = 1;
    // Has to be down before the main phase ends, since AdvancePhase skips the check phase while it
    // is set.
    ended_ = false;
    startPending_ = false;

    timers_.AnswerLorvane.setInterval(400);
    timers_.AnswerLorvane.setEnabled(true);
    timers_.TimerWorkLamp.setInterval(responseWindowMs());

    completeFlag() = 0;
    startLevel() = state_.brightness;

    view_.DisablePanels();
    view_.ExaminationRunning(true);
    view_.ShowButton(RunButton::Pause, true);
    view_.ShowButton(RunButton::Stop, true);
    view_.ShowButton(RunButton::Start, false);
    view_.ShowButton(RunButton::DeviceTest, false);

    // With beeps the first phase is started by TimerPauseTimer when its 2 second delay runs out.
    // Until then startPending_ tells pause, stop and finish that there is a start to hold or
    // cancel.
    if (view_.BoxChecked(ModeBox::Beeps)) {
        startPending_ = true;
        timers_.TimerPause.setInterval(2000);
        timers_.TimerPause.setEnabled(true);
        plat::clock().blockFor(1000);
    } else {
        // The first stimulus follows the start's wait: shown before it, the patient's answer would
        // fall into the wait, where no status byte is read, and a seen point would be graded as
        // missed.
        playSound(QStringLiteral("Starting.wav"), true);
        plat::clock().blockFor(1000);
        // The order matters: NextStep does nothing in the idle phase, so the phase must be chosen
        // before the first stimulus can be shown.
        AdvancePhase();
        NextStep();
    }
    line_.Poll();
}

// One handler both pauses and resumes. The Stop button serves as the state: enabled means the
// examination is running and this click pauses it, disabled means it is paused and this click
// resumes it.
void Examination::PauseClick() {
    if (view_.ButtonEnabled(RunButton::Stop)) {
        timers_.TimerWorkLamp.setEnabled(false);
        timers_.TimerPauseWork.setEnabled(false);
        // A start still waiting for its delay waits for the resume as well.
        if (startPending_) timers_.TimerPause.setEnabled(false);
        state_.link.paused = 1;
        view_.ShowButton(RunButton::Pause, true);
        view_.ShowButton(RunButton::Stop, false);
        return;
    }
    // A held start gets its full 2 seconds again. Otherwise the stimulus shown before the pause
    // gets a whole new response window, and its answer is graded when that window ends.
    if (startPending_) {
        timers_.TimerPause.setInterval(2000);
        timers_.TimerPause.setEnabled(true);
    } else {
        timers_.TimerWorkLamp.setInterval(responseWindowMs());
        timers_.TimerWorkLamp.setEnabled(true);
    }
    // A press whose hold was being timed when the pause stopped the timer is timed again: without
    // it the release is never taken and the examination waits for ever.
    if (state_.link.holdTimerStarted && !state_.holdElapsed) {
        timers_.TimerPauseWork.setInterval(500);
        timers_.TimerPauseWork.setEnabled(true);
    }
    state_.link.paused = 0;
    view_.ShowButton(RunButton::Pause, true);
    view_.ShowButton(RunButton::Stop, true);
    line_.Poll();
}

// The timers are stopped and a waiting start is cancelled first, so no timer is left to show a new
// stimulus after the lamp is switched off and the examination is finished.
void Examination::StopClick() {
    timers_.AnswerLorvane.setEnabled(false);
    timers_.TimerWorkLamp.setEnabled(false);
    // A start still waiting for its delay is cancelled.
    if (startPending_) {
        timers_.TimerPause.setEnabled(false);
        startPending_ = false;
    }
    line_.LampOff();
    view_.EnablePanels();
    view_.ShowButton(RunButton::Pause, false);
    view_.ShowButton(RunButton::Stop, false);
    view_.ShowButton(RunButton::Start, true);
    view_.ShowButton(RunButton::DeviceTest, true);
    view_.SetBrightnessPosition(state_.brightnessAtStart);
    FinishExamination();
}

// ---- timers ------------------------------------------------------------------------------------

void Examination::TimerWorkLampTimer() {
    timers_.TimerWorkLamp.setEnabled(false);
    timers_.TimerLight.setEnabled(false);
    const auto& f = state_.link;
    // The button is still held at the end of the response window. The answer is not graded yet:
    // this timer comes back every 200 ms until the release, so the next stimulus cannot meet a
    // button that is already down.
    if (f.buttonPressed == 1 && f.buttonReleased == 0) {
        view_.SetReleasePromptVisible(true);
        if (state_.releaseWarned == 0) {
            if (view_.BoxChecked(ModeBox::Beeps))
                plat::sound().beep(1700, 50);
            else
                playSound(QStringLiteral("Windows XP - всплывающее сообщение.wav"), false);
        }
        // Limits the warning sound to one per hold, although the check repeats five times a
        // second.
        state_.releaseWarned = 1;
        timers_.TimerWorkLamp.setInterval(200);
        timers_.TimerWorkLamp.setEnabled(true);
        return;
    }
    if (view_.ReleasePromptVisible()) {
        view_.SetReleasePromptVisible(false);
        state_.releaseWarned = 0;
    }
    timers_.TimerWorkLamp.setEnabled(false);
    timers_.TimerLight.setEnabled(false);
    timers_.TimerPauseWork.setEnabled(false);
    NextStep();
}

void Examination::TimerPauseTimer() {
    timers_.TimerPause.setEnabled(false);
    startPending_ = false;
    AdvancePhase();
    NextStep();
}

void Examination::TimerSoundTimer() {
    timers_.TimerSound.setEnabled(false);
    AdvancePhase();
    NextStep();
}

void Examination::TimerPauseWorkTimer() {
    timers_.TimerPauseWork.setEnabled(false);
    state_.holdElapsed = 1;
}

// ---- dispatcher and phase change ---------------------------------------------------------------

void Examination::NextStep() {
    // NextStep is also called directly, not just from the response window, so it stops the timers
    // itself. One left running could fire in the middle of the next stimulus.
    timers_.TimerWorkLamp.setEnabled(false);
    timers_.TimerLight.setEnabled(false);
    timers_.TimerPauseWork.setEnabled(false);
    if (view_.ReleasePromptVisible()) {
        state_.releaseWarned = 0;
        view_.SetReleasePromptVisible(false);
    }
    const auto& f = state_.link;
    // Confirms a complete answer, pressed and released, before the phase clears the flags for its
    // next stimulus.
    if (f.examRunning == 1 && state_.releaseWarned == 0 && f.buttonReleased == 1 && f.buttonPressed == 1)
        ackSignal();

    const bool full = state_.deviceType == kDeviceFull;
    switch (state_.phase) {
    case kPhaseInitial:
        // True means a stimulus is on its way and its response window will call NextStep again.
        // False falls through to the phase change at the end.
        if (RunInitialPhase()) return;
        break;
    case kPhaseBlindSpot:
        if (RunBlindSpotPhase()) return;
        if (state_.fixationMode == 0) {
            const bool again =
                plat::askYesNo(QStringLiteral("Не определена точка слепого пятна. Продолжить?"));
            // The watchdog may have ended the examination while the question was open.
            if (state_.link.examRunning == 0) return;
            // Going back to the initial phase does not run it again. AdvancePhase below moves on
            // from there, which leads to a new blind-spot search while its box is still ticked.
            // Answering no leaves the phase as it is and goes on to fluctuation or the main phase.
            if (again) {
                state_.currentPoint = -1;
                state_.phase = kPhaseInitial;
                state_.link.receiveEnabled = 1;
            }
        }
        break;
    case kPhaseFluctuation:
        if (RunFluctuationPhase()) return;
        break;
    case kPhaseMain:
        if (full ? RunMainPhase() : RunMainPhaseShort()) return;
        break;
    case kPhaseCheck:
        if (full ? RunCheckPhase() : RunCheckPhaseShort()) return;
        break;
    case kPhaseDone:
        // Reached one response window after the examination is done. The phase returns to idle and
        // no timer is armed, which ends the chain.
        ResetPhase();
        return;
    default:
        return;
    }
    // The new phase shows nothing yet. One response window later NextStep calls it with
    // currentPoint at -1, and it takes its first step.
    AdvancePhase();
    timers_.TimerWorkLamp.setInterval(responseWindowMs());
    timers_.TimerWorkLamp.setEnabled(true);
}

void Examination::ResetPhase() { state_.phase = kPhaseIdle; }

// Looks for the next phase with a ticked box, in fixed order; the main phase has no box and is
// never skipped. With only the fluctuation and check boxes ticked, the path is fluctuation, main,
// check, done. In any state not listed, such as done, the call changes nothing.
void Examination::AdvancePhase() {
    const bool initial = view_.BoxChecked(ModeBox::InitialPhase);
    const bool search = view_.BoxChecked(ModeBox::BlindSpotPhase);
    const bool fluctuation = view_.BoxChecked(ModeBox::FluctuationPhase);
    const bool check = view_.BoxChecked(ModeBox::CheckPhase);
    const int from = state_.phase;
    int to;
    switch (from) {
    case kPhaseIdle: to = initial ? 1 : search ? 2 : fluctuation ? 3 : 4; break;
    case kPhaseInitial: to = search ? 2 : fluctuation ? 3 : 4; break;
    case kPhaseBlindSpot: to = fluctuation ? 3 : 4; break;
    case kPhaseFluctuation: to = 4; break;
    // No check phase after an examination that has already ended for good.
    case kPhaseMain: to = (check && !ended_) ? 5 : 6; break;
    case kPhaseCheck: to = 6; break;
    default: return;
    }

    if (to == kPhaseDone) {
        if (from == kPhaseCheck) {
            state_.currentPoint = -1;
            state_.link.receiveEnabled = 1;
        }
        view_.ShowButton(RunButton::Pause, false);
        view_.ShowButton(RunButton::Stop, false);
        state_.phase = kPhaseDone;
        return;
    }

    const int e = eye();
    // Each phase works on its own copy of a template or of the method's mask, since the pending
    // points are used up as they are shown.
    switch (to) {
    case kPhaseInitial: data_.WorkingMask = data_.initialTemplate(e); break;
    case kPhaseBlindSpot: data_.WorkingMask = data_.blindSpotTemplate(e); break;
    case kPhaseFluctuation: data_.WorkingMask = data_.fluctuationTemplate(e); break;
    default: data_.WorkingMask = data_.methodMask(e); break;
    }
    // This wipes the main phase's working grades when a check phase follows, so finish must
    // already have copied them to the stored array.
    ClearResults();
    view_.RedrawChart();
    view_.DrawPointMarkers(false);
    // A spot found by the search survives the change to the later phases. Coming from idle or the
    // initial phase there is no valid one yet, and a repeated search passes here too and starts
    // clean.
    if (from == kPhaseIdle || from == kPhaseInitial) blindSpot() = kNoBlindSpot;
    if (to == kPhaseInitial) state_.initialMode = 1;
    if (to == kPhaseBlindSpot) state_.fixationMode = 1;
    if (to == kPhaseFluctuation) state_.fluctuationMode = 1;
    if (to == kPhaseCheck) state_.link.examRunning = 1;
    state_.currentPoint = -1;
    state_.phase = uint8_t(to);
    state_.link.receiveEnabled = 1;
}

// ---- initial threshold -------------------------------------------------------------------------

bool Examination::RunInitialPhase() {
    ResultSet& r = data_.results(eye());
    auto& s = initial_;
    if (state_.currentPoint == -1) {
        commonFirstStep();
        uint8_t* initialLevel = eye() ? state_.initialLevelOD : state_.initialLevelOS;
        initialLevel[0] = initialLevel[1] = state_.brightnessAtStart;
        const int i = lowestPending();
        if (i < 0) return false;
        prepareStimulus(i, true, true);
        s.last = i;
        s.missCount = 0;
        // The count starts at 1, so the first move to a dimmer level comes after seven seen
        // answers. It restarts from 0 after that, and later moves need eight.
        s.seenCount = 1;
        r[i].presented = 1;
        MarkPoint(i, kMarkerShown);
        show(i, state_.brightness);
        timers_.TimerWorkLamp.setInterval(responseWindowMs());
        timers_.TimerWorkLamp.setEnabled(true);
        s.nextQuadrant = uint8_t(RandomBelow(4));
        return true;
    }

    if (seen()) {
        ++s.seenCount;
        MarkPoint(s.last, kClassNormal);
        // Misses in between do not reset the seen count. At eight the level goes up by one, which
        // is dimmer, up to 40 at most; the miss count starts again and the template's points are
        // all pending again.
        if (s.seenCount == 8) {
            s.seenCount = 0;
            if (state_.brightness < 40) ++state_.brightness;
            s.missCount = 0;
            data_.WorkingMask = data_.initialTemplate(eye());
            for (int i = 0; i < kPoints; ++i) r[i].examined = data_.WorkingMask[i].included;
            view_.RedrawChart();
            RedrawMarkedPoints();
            SeedRandom();
        }
    } else {
        MarkPoint(s.last, kClassAbsolute);
        ++s.missCount;
    }
    guardedTrackBarMove(state_.brightness);

    // The search goes on until eight misses have collected since the last change of level.
    if (s.missCount < 8) {
        const int p = PickRandomPoint(s.nextQuadrant);
        prepareStimulus(p, true, true);
        s.last = p;
        r[p].presented = 1;
        MarkPoint(p, kMarkerShown);
        timers_.TimerWorkLamp.setInterval(responseWindowMs());
        timers_.TimerWorkLamp.setEnabled(true);
        show(p, state_.brightness);
        s.nextQuadrant = uint8_t(RandomBelow(4));
        return true;
    }
    line_.LampOff();
    timers_.TimerWorkLamp.setEnabled(false);
    timers_.AnswerLorvane.setEnabled(false);
    timers_.TimerLight.setEnabled(false);
    // The level where the patient failed is made 6 levels brighter to serve as the start level of
    // the later phases. Failing at 24 gives 18; failing at 4 gives 0, the brightest.
    state_.brightness = brighterBy(state_.brightness, 6);
    startLevel() = state_.brightness;
    guardedTrackBarMove(state_.brightness);
    return false;
}

// ---- blind spot --------------------------------------------------------------------------------

bool Examination::RunBlindSpotPhase() {
    ResultSet& r = data_.results(eye());
    // Unlike the other phases, this does not set presented, because here that flag is used to
    // record a missed point.
    auto showNext = [&](int i) {
        prepareStimulus(i, true, false);
        blind_.last = i;
        MarkPoint(i, kMarkerShown);
        show(i, startLevel());
    };
    if (state_.currentPoint == -1) {
        commonFirstStep();
        guardedTrackBarMove(state_.brightness);
        const int i = lowestPending();
        if (i < 0) return false;
        showNext(i);
        return true;
    }

    const auto& f = state_.link;
    // A missed stimulus is what this phase looks for. Either flag is enough to count as seen, so a
    // press that is not yet released rules the point out.
    if (f.buttonPressed == 0 && f.buttonReleased == 0) {
        MarkPoint(blind_.last, kClassAbsolute);
        r[blind_.last].presented = 1;
    } else {
        MarkPoint(blind_.last, kClassNormal);
    }
    const int i = lowestPending();
    if (i >= 0) {
        showNext(i);
        SeedRandom();
        return true;
    }
    // The lowest missed index becomes the blind spot, even if several points were missed. With
    // none missed, fixationMode stays 0, which makes NextStep ask the question and rules out catch
    // trials.
    state_.fixationMode = 0;
    blindSpot() = kNoBlindSpot;
    for (int k = 0; k < kPoints; ++k) {
        if (r[k].examined && r[k].presented) {
            blindSpot() = k;
            state_.fixationMode = 1;
            break;
        }
    }
    return false;
}

// ---- fluctuation -------------------------------------------------------------------------------

bool Examination::RunFluctuationPhase() {
    ResultSet& r = data_.results(eye());
    auto& s = fluct_;
    const uint8_t start = startLevel();
    // Each cycle shows its stimuli one level dimmer than the one before, so every quadrant
    // records the level it was first missed at, and the phase ends for a patient who sees them all.
    auto showPoint = [&](int i) {
        prepareStimulus(i, true, false);
        s.last = i;
        r[i].presented = 1;
        show(i, s.level);
        MarkPoint(i, kMarkerShown);
    };
    // The lowest pending point whose quadrant has no level yet.
    auto showLowestOpen = [&]() {
        for (int i = 0; i < kPoints; ++i) {
            if (data_.WorkingMask[i].included && r[i].resultClass == 0) {
                showPoint(i);
                return true;
            }
        }
        return false;
    };

    if (state_.currentPoint == -1) {
        commonFirstStep();
        std::fill(std::begin(s.quadrantValue), std::end(s.quadrantValue), uint8_t(0));
        const int i = lowestPending();
        if (i < 0) return false;
        prepareStimulus(i, true, false);
        s.last = i;
        r[i].presented = 1;
        s.quadrantsDone = 0;
        s.phaseStartLevel = start;
        s.level = start;
        MarkPoint(i, kMarkerShown);
        show(i, s.level);
        return true;
    }

    MarkPoint(s.last, kClassNormal);
    // Keeps the first level at which a quadrant was missed; later misses in the same quadrant
    // change nothing. A 0 in quadrantValue stands for no level yet.
    auto record = [&](int i) {
        const int q = quadrantOf(i);
        if (s.quadrantValue[q] != 0) return;
        r[i].resultClass = s.level;  // the class byte holds a level in this phase
        s.quadrantValue[q] = s.level;
        ++s.quadrantsDone;
    };
    if (!seen()) record(s.last);
    // The cycle is not over while points are pending; the level changes only between cycles.
    if (lowestPending() >= 0) return showLowestOpen();

    // A quadrant still seen at the dimmest level keeps that level.
    if (s.quadrantsDone < 4 && s.level >= kDimmestLevel) {
        const PointStates& t = data_.fluctuationTemplate(eye());
        for (int i = 0; i < kPoints; ++i)
            if (t[i].included) record(i);
    }
    if (s.quadrantsDone < 4) {
        // With the brightness and the start level both at 20, the first cycle runs at 20 and the
        // next at 21. A quadrant first missed in the third cycle records 22.
        ++state_.brightness;
        s.level = state_.brightness;
        view_.SetBrightnessPosition(state_.brightness);
        data_.WorkingMask = data_.fluctuationTemplate(eye());
        // Points that already hold a level are left out of the new cycle, so it covers just the
        // quadrants still being seen.
        for (int i = 0; i < kPoints; ++i)
            if (r[i].resultClass > 0) data_.WorkingMask[i].included = 0;
        return showLowestOpen();
    }
    // The right eye's four levels go to entries 5 to 8 and the left eye's to 1 to 4, so examining
    // one eye leaves the other's values alone.
    const int first = eye() ? 5 : 1;
    for (int q = 0; q < 4; ++q) state_.fluctuation[first + q] = s.quadrantValue[q];
    view_.SetBrightnessPosition(s.phaseStartLevel);
    return false;
}

// ---- main phase --------------------------------------------------------------------------------

bool Examination::RunMainPhase() {
    ResultSet& r = data_.results(eye());
    auto& s = main_;
    const uint8_t start = startLevel();
    state_.stepMark = 0;
    timers_.TimerWorkLamp.setEnabled(false);
    // Every call returns to the start level first. The retest passes then move the track bar to
    // their own level when they show a point.
    state_.brightness = start;
    view_.SetBrightnessPosition(start);
    view_.DrawMethodCaption();

    if (state_.currentPoint == -1) {
        for (int i = 0; i < kPoints; ++i) {
            r[i].examined = data_.WorkingMask[i].included;
            r[i].resultClass = 0;
        }
        view_.RedrawChart();
        RedrawMarkedPoints();
        s.pass = 0;
        const int i = lowestPending();
        if (i >= 0) {
            prepareStimulus(i, false, true);
            timers_.TimerPauseWork.setEnabled(false);
            s.last = i;
            r[i].presented = 1;
            fixChecks() = 0;
            fixLosses() = 0;
            s.catchAllowed = catchTrialsPossible();
            // The large count keeps the countdown away from 0 when there is no blind spot, and
            // catchAllowed is tested as well, so no trial is shown at index -1.
            s.catchCountdown = s.catchAllowed ? drawCountdown() : 10000;
            s.catchPending = 0;
            MarkPoint(i, kMarkerShown);
            show(i, start);
            s.nextQuadrant = uint8_t(RandomBelow(4));
        }
        // The initial phase switches this timer off when it ends, so the main phase has to start
        // it again.
        timers_.AnswerLorvane.setInterval(400);
        timers_.AnswerLorvane.setEnabled(true);
        if (i < 0) {
            plat::showMessage(QStringLiteral("Нет точек для исследования"));
            completeFlag() = 0;
            // finish sets ended_, so the phase change that follows the false return goes to done
            // even when the check box is ticked.
            finish(FinishKind::Incomplete);
            return false;
        }
        return true;
    }

    // The last stimulus was a catch trial. It counts as a fixation check either way and as a loss
    // only if the patient answered, and it gives no point a grade.
    if (s.catchPending == 1) {
        MarkPoint(s.last, kClassAbsolute);
        s.catchCountdown = drawCountdown();
        s.catchPending = 0;
        fixChecks() = saturatingIncrement(fixChecks());
        if (seen()) {
            // A press on a stimulus in the blind spot: the patient looked away.
            playSound(QStringLiteral("Windows XP - критическая ошибка.wav"), false);
            fixLosses() = saturatingIncrement(fixLosses());
        }
    } else {
        const uint8_t cls = passClass(s.pass, seen());
        r[s.last].resultClass = cls;
        r[s.last].reactionTime = measuredReaction();
        MarkPoint(s.last, cls);
    }

    // Runs for each answer, including that of a catch trial whose new countdown was drawn just
    // above. A draw of 3 therefore leaves two ordinary points before the next trial, and a draw of
    // 1 brings the next trial at once.
    if (--s.catchCountdown == 0 && s.catchAllowed) {
        const int bs = blindSpot();
        s.last = bs;
        // The flags are cleared by hand here instead of through prepareStimulus, so the pending
        // set is not changed by a catch trial.
        state_.currentPoint = bs;
        auto& f = state_.link;
        f.buttonPressed = f.stimulusSent = f.lampOn = 0;
        state_.releaseWarned = 0;
        state_.holdElapsed = 0;
        MarkPoint(bs, kMarkerShown);
        show(bs, start);
        s.catchPending = 1;
        return true;
    }

    auto endMain = [&]() {
        completeFlag() = 1;
        view_.SetBrightnessPosition(state_.brightnessAtStart);
        // With a check phase to come, finish stores the grades but leaves the controls and the
        // answer timer running.
        finish(view_.BoxChecked(ModeBox::CheckPhase) ? FinishKind::BeforeCheck : FinishKind::Final);
        return false;
    };
    if (lowestPending() < 0) {
        // The pass is complete. Points with the retest class become pending again at the next
        // pass's level. With a start of 20, a point missed at 20 is shown again at 8 and, if seen
        // there, once more at 14. The phase ends after three passes, or earlier when no point
        // needs another test.
        ++s.pass;
        if (s.pass >= 3) return endMain();
        bool queued = false;
        for (int i = 0; i < kPoints; ++i) {
            if (r[i].resultClass != kClassRetest) continue;
            MarkPoint(i, kClassNone);
            data_.WorkingMask[i].included = 1;
            r[i].presented = 0;
            r[i].resultClass = 0;
            queued = true;
        }
        if (!queued) return endMain();
        const int i = lowestPending();
        const uint8_t level = passLevel(s.pass, start);
        prepareStimulus(i, false, true);
        s.last = i;
        r[i].presented = 1;
        guardedTrackBarMove(level);
        MarkPoint(i, kMarkerShown);
        show(i, level);
        s.nextQuadrant = uint8_t(RandomBelow(4));
        SeedRandom();
        return true;
    }

    const int p = PickRandomPoint(s.nextQuadrant);
    const uint8_t level = passLevel(s.pass, start);
    prepareStimulus(p, false, true);
    s.last = p;
    r[p].presented = 1;
    view_.SetBrightnessPosition(level);
    MarkPoint(p, kMarkerShown);
    show(p, level);
    s.nextQuadrant = uint8_t(RandomBelow(4));
    return true;
}

bool Examination::RunMainPhaseShort() { return false; }

// ---- check phase -------------------------------------------------------------------------------

bool Examination::RunCheckPhase() {
    ResultSet& r = data_.results(eye());
    ResultSet& stored = data_.stored(kDeviceFull, eye());
    auto& s = check_;
    const uint8_t start = startLevel();
    // The retest uses the level of the main phase's last pass, 6 levels brighter than the start,
    // so its grades are the same two scotoma classes.
    const uint8_t level = passLevel(2, start);

    auto showPoint = [&](int i) {
        prepareStimulus(i, false, false);
        s.last = i;
        r[i].presented = 1;
        MarkPoint(i, kMarkerShown);
        show(i, level);
        s.nextQuadrant = uint8_t(RandomBelow(4));
    };

    if (state_.currentPoint == -1) {
        bool retest = false;
        for (int i = 0; i < kPoints; ++i) {
            PointState& w = data_.WorkingMask[i];
            const uint8_t cls = stored[i].resultClass;
            r[i].examined = w.included;
            // Normal and absolute points keep the main phase's grade and time and are not shown
            // again. The others lose their working grade, and those belonging to the method stay
            // pending.
            if (cls == kClassNormal || cls == kClassAbsolute) {
                r[i].resultClass = cls;
                r[i].presented = 1;
                r[i].reactionTime = stored[i].reactionTime;
                stored[i].presented = 1;
                w.included = 0;
            } else {
                r[i].resultClass = 0;
                // Only the method's own points can need a retest.
                if (w.included) retest = true;
            }
        }
        // Nothing to retest, so the examination ends here without a single check stimulus.
        if (!retest) {
            completeFlag() = 1;
            finish(FinishKind::Final);
            return false;
        }
        view_.RedrawChart();
        RedrawMarkedPoints();
        s.pass = 2;
        const int i = lowestPending();
        if (i < 0) return false;
        s.catchAllowed = catchTrialsPossible();
        s.catchCountdown = s.catchAllowed ? drawCountdown() : 10000;
        s.catchPending = 0;
        showPoint(i);
        return true;
    }

    if (s.catchPending == 1) {
        s.catchCountdown = drawCountdown();
        s.catchPending = 0;
        fixChecks() = saturatingIncrement(fixChecks());
        if (seen()) fixLosses() = saturatingIncrement(fixLosses());
    } else {
        const uint8_t cls = passClass(2, seen());
        r[s.last].resultClass = cls;
        r[s.last].reactionTime = measuredReaction();
        MarkPoint(s.last, cls);
    }

    if (--s.catchCountdown == 0 && s.catchAllowed) {
        s.last = blindSpot();
        show(s.last, start);
        s.catchPending = 1;
        return true;
    }

    int pending = 0;
    for (const auto& w : data_.WorkingMask) pending += w.included ? 1 : 0;
    // Reached after the last point's answer has been graded above, so no answer is lost.
    if (pending == 0) {
        s.pass = 3;
        completeFlag() = 1;
        finish(FinishKind::Final);
        return false;
    }
    if (pending == 1) {
        showPoint(lowestPending());
        return true;
    }
    // At least two points are pending here, so going round the four quadrants is sure to find one
    // and the loop ends. Within a quadrant the lowest index is taken; only the quadrant is random.
    int q = s.nextQuadrant & 3;
    for (;;) {
        for (int i = 0; i < kPoints; ++i) {
            if (data_.WorkingMask[i].included && quadrantOf(i) == q) {
                showPoint(i);
                return true;
            }
        }
        q = (q + 1) % 4;
    }
}

bool Examination::RunCheckPhaseShort() { return false; }

// ---- finish ------------------------------------------------------------------------------------

void Examination::FinishExamination(Ending ending) {
    finish(ending == Ending::Incomplete ? FinishKind::Incomplete : FinishKind::Final);
}

// Working classes 1..4 reach the stored array of the device type. keepUngraded leaves the stored
// entry of any other point alone (a check phase stopped early keeps the main phase's grade).
void Examination::copyToStored(bool keepUngraded) {
    // Without keepUngraded, points outside the class range are cleared, so the preset made at the
    // start does not remain as a false absolute grade.
    const ResultSet& w = data_.results(eye());
    ResultSet& st = data_.stored(state_.deviceType, eye());
    for (int i = 0; i < kPoints; ++i) {
        if (w[i].resultClass >= kClassNormal && w[i].resultClass <= kClassAbsolute) {
            st[i] = w[i];
        } else if (!keepUngraded) {
            st[i].resultClass = 0;
            st[i].examined = 0;
        }
    }
}

// Serves both the end of the examination and the step from main to check. Incomplete ends it
// without storing grades, Final stores them and releases the window, and BeforeCheck stores them
// but lets the examination go on.
void Examination::finish(FinishKind kind) {
    // Before a check phase the examination goes on: its controls and timers stay as they are.
    const bool final = kind != FinishKind::BeforeCheck;
    const bool beeps = view_.BoxChecked(ModeBox::Beeps);
    auto& f = state_.link;
    if (final) {
        timers_.TimerBreak.setEnabled(true);
        f.examRunning = 0;
    }
    f.ledTestRunning = 0;
    if (final) {
        view_.SetStimulusItem(2);
        state_.stimulusIndex = 2;
    }
    timers_.TimerWorkLamp.setEnabled(false);
    if (final) timers_.AnswerLorvane.setEnabled(false);
    // The release warning is rechecked only by the response window stopped here: after a lost
    // link or a stop it would otherwise stay over the chart until the next examination.
    if (final && view_.ReleasePromptVisible()) {
        view_.SetReleasePromptVisible(false);
        state_.releaseWarned = 0;
    }

    const int bs = blindSpot();
    // The blind spot enters the results as an absolute point, whatever grade it had. This must
    // come before copyToStored, which copies only points with a valid class. If it was not one of
    // the examined points, it also gets the time for no answer.
    if (bs >= 0) {
        PointResult& p = data_.results(eye())[bs];
        if (!p.examined) p.reactionTime = kNotAnsweredMs;
        p.resultClass = kClassAbsolute;
        p.examined = 1;
    }
    if (final) {
        guardedTrackBarMove(25);
        view_.PlaceBrightnessLabel();
    }
    line_.LampOff();
    if (final) {
        view_.EnablePanels();
        view_.ShowButton(RunButton::Pause, false);
        view_.ShowButton(RunButton::Stop, false);
        view_.ShowButton(RunButton::Start, true);
        view_.ShowButton(RunButton::DeviceTest, true);
    }
    view_.RedrawChart();

    const bool keepsResults = kind != FinishKind::Incomplete;
    if (state_.phase == kPhaseMain) {
        // No end signal while a check phase is selected, since the examination is then not over.
        if (!view_.BoxChecked(ModeBox::CheckPhase)) {
            if (beeps) {
                for (int k = 0; k < 8; ++k) {
                    plat::sound().beep(100, 200);
                    plat::sound().beep(1500, 200);
                }
            } else {
                playSound(QStringLiteral("Finished.wav"), false);
            }
        }
        if (keepsResults) {
            copyToStored(false);
            completeFlag() = 1;
            view_.DrawPointMarkers(true);
        }
    } else {
        if (!beeps) playSound(QStringLiteral("Finished.wav"), true);
        if (state_.phase == kPhaseCheck && state_.deviceType == kDeviceFull && keepsResults) {
            // The check phase graded its points anew, and those replace the stored grades; points
            // left without a grade because of an early stop keep the main phase's.
            copyToStored(true);
            completeFlag() = 1;
        }
    }

    if (final) {
        // Undoes the move to 25 above. The eye's start level is a separate field and is not
        // changed, so the level text below still shows the level that was used.
        view_.SetBrightnessPosition(state_.brightnessAtStart);
        state_.brightness = state_.brightnessAtStart;
    }

    const QString reliability = reliabilityText(eye() ? kEyeOD : kEyeOS, fixChecks(), fixLosses());
    const QString level = levelText(startLevel());
    view_.RedrawChart();
    // The texts and the graded markers appear only for a complete examination; otherwise the chart
    // shows plain markers.
    view_.DrawFinishTexts(reliability, level, completeFlag() == 1);
    view_.DrawPointMarkers(completeFlag() == 1);

    if (final) {
        // An examination ended before its first phase (the link lost in the start delay) does
        // not start afterwards.
        if (startPending_) timers_.TimerPause.setEnabled(false);
        startPending_ = false;
        ended_ = true;
        view_.ExaminationRunning(false);
    }
}

// ---- current eye -------------------------------------------------------------------------------

void Examination::ResetCurrentEye() {
    // Resets the current eye only; the other eye's start level and stored results stay available.
    completeFlag() = 0;
    startLevel() = state_.brightness;
    for (auto& p : data_.stored(state_.deviceType, eye())) {
        p.presented = 0;
        p.resultClass = kClassAbsolute;
        p.reactionTime = kNotAnsweredMs;
    }
    // Nothing is pending until AdvancePhase copies a phase's points into the mask.
    for (auto& w : data_.WorkingMask) w.included = 0;
    view_.RedrawChart();
    view_.LoadMethodPoints();
    view_.DrawPointMarkers(false);
}

}  // namespace lv
