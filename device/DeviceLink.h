#pragma once
// The device link: the commands to the perimeter, the parser of its answers with the response
// cycle of an examination, link supervision (port file, opening, re-creation, first-answer poll,
// watchdog) and the LED test. It works on the records and the main timers (it handles TimerLight,
// AnswerLorvane, ActivLorvane and TimerTest), shows through ExamView and reports to the
// examination through LinkEvents.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/ExamState.h"
#include "common/ExamView.h"
#include "common/StimulusLine.h"
#include "device/ComPort.h"
#include "common/MainTimers.h"

namespace lv {

// What the link reports to the examination it serves; its owner (ExamSession) binds them.
struct LinkEvents {
    // The patient's answer to the stimulus out is complete (pressed, held, released in time).
    std::function<void()> responseComplete;
    // The watchdog has given the link up: before the operator is told, the eye is reset...
    std::function<void()> linkLost;
    // ... and once told ("Нет связи с Лорвейном"), the examination ends incomplete.
    std::function<void()> linkLossTold;
};

enum class LinkOpen { NoPortNumber, NotOpened, Opened };

class DeviceLink : public StimulusLine {
public:
    static constexpr int kWatchdogCode = 1010101;

    // Binds the handlers of TimerLight, AnswerLorvane, ActivLorvane and TimerTest.
    DeviceLink(ExamState& state, PointStates& workingMask, MainTimers& timers, ExamView& view);
    ~DeviceLink() override;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    LinkEvents events;
    // Called with every stimulus the link is asked to show, before its bytes go out (the tests'
    // simulated patient follows the stimuli with it).
    std::function<void(uint8_t sector, uint8_t point, uint8_t level)> stimulusWatch;

    // Folder of NumberComPort.cfg; empty: the current folder.
    void SetFolder(const QString& folder) { folder_ = folder; }

    // Commands.
    void Send(uint8_t b);
    // The poll byte 'A', unless an earlier poll's answer is still on its way.
    void Poll() override;
    // The examination's StimulusTimes give lightMs and answerMs.
    void ShowStimulus(uint8_t sector, uint8_t point, uint8_t level, int lightMs, int answerMs) override;
    bool LampOff() override;
    void WorkLamp();  // TimerLight expired
    void SendFixationMark(int type);
    void SendGreeting();  // '1' 'r' '0' 'k'

    // The read handler bound to the port.
    void OnDeviceData(const char* buffer, int count, plat::ComStat stat, uint32_t errors, uint32_t modemStatus);

    // Link supervision.
    // reportFailure false: a port that does not open is not reported (the poll retries it).
    LinkOpen OpenLink(bool atStartUp, int errorCode = 0, bool reportFailure = true);
    void ReopenPort(int errorCode);
    // 8 data bits, two stop bits, no parity, 4800 baud: stored while the port is closed.
    void SetPortParameters();
    void ActivLorvaneTimer();
    void ControlLorvane();
    void ClosePort();  // shut-down: destroys the port
    TComPort* Port() { return port_.get(); }

    // LED test.
    void ToggleLedTest();
    void TestLorvane();
    void DeviceTestClick();  // the device test button

    int LastReactionMs() const override;

private:
    void ResponseCycle(uint8_t status);
    bool lineLive() const;

    ExamState& s_;
    LinkFlags& f_;
    PointStates& mask_;
    MainTimers& t_;
    ExamView& view_;
    QString folder_;
    std::unique_ptr<TComPort> port_;

    // The watchdog declared the link lost; the poll reopens the port until the device answers.
    bool linkLost_ = false;
    // Watchdog bookkeeping: read calls and status bytes since its last tick.
    int callsSinceTick_ = 0;
    int statusSinceTick_ = 0;
    // Response timing.
    static constexpr int64_t kStaleCycleUs = 20000;
    int64_t lampAckUs_ = -1;
    int64_t pressUs_ = -1;
    int64_t lastCycleUs_ = -1;
    bool timingStale_ = false;
    // One poll on its way at a time.
    static constexpr int64_t kPollAnswerWaitUs = 20000;  // about three round trips at 4800 baud
    bool pollOutstanding_ = false;
    int64_t pollSentUs_ = 0;
};

}  // namespace lv
