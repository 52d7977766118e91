#pragma once
// What the examination sends to the perimeter and reads of its answers. The device link
// implements it; the examination session hands the link to the examination.
#include <cstdint>

namespace lv {

class StimulusLine {
public:
    virtual ~StimulusLine() = default;
    // Sends 'D', position, level and a poll, lights the stimulus for lightMs (TimerLight), waits
    // answerMs for the response (TimerWorkLamp) and resets the response flags.
    virtual void ShowStimulus(uint8_t sector, uint8_t point, uint8_t level, int lightMs, int answerMs) = 0;
    // 'Z'; false when no port is open or the byte could not be written.
    virtual bool LampOff() = 0;
    // The poll byte 'A'.
    virtual void Poll() = 0;
    // Milliseconds from the status byte that acknowledged the lamp of the last stimulus to the
    // first status byte that showed the press, on the monotonic clock, at most 2047; 2000 when
    // not answered; -1 when the time cannot be known because those bytes waited behind a blocking
    // wait of the window thread.
    virtual int LastReactionMs() const = 0;
};

}  // namespace lv
