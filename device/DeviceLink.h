#pragma once
// The device link of the main window: the commands to the perimeter, the parser of its answers
// with the response cycle of an examination, link supervision (port file, opening, re-creation,
// first-answer poll, watchdog) and the LED test. It works on the main window's records and timers
// and reaches the window's controls and the examination through DeviceHost.
#include <QString>
#include <cstdint>
#include <memory>

#include "common/ExamState.h"
#include "common/RunButtons.h"
#include "device/ComPort.h"
#include "common/MainTimers.h"

namespace lv {

class DeviceHost {
public:
    virtual ~DeviceHost() = default;
    // The examination.
    virtual void NextStep() = 0;
    virtual void FinishExamination() = 0;
    virtual void ResetCurrentEye() = 0;
    // The patient's "release the button" prompt, taken away when the link is lost.
    virtual void ClearReleasePrompt() = 0;
    // The stimulus duration and the response window of a stimulus shown now (item of the stimulus
    // times as shown).
    virtual int StimulusDurationMs() = 0;
    virtual int ResponseWindowMs() = 0;
    // The run controls of the main window.
    virtual void SetButtonEnabled(RunButton button, bool enabled) = 0;
    virtual void SetButtonVisible(RunButton button, bool visible) = 0;
    virtual void EnablePanels() = 0;
    virtual void DisablePanels() = 0;
    // The chart.
    virtual void RedrawChart() = 0;
    virtual void DrawPointMarkers(bool showResults) = 0;
    virtual void DrawPointMarker(int index, int code) = 0;
    // Clear the chart and draw its empty frame (geometry, point positions, rings, meridians).
    virtual void DrawEmptyChart() = 0;
    // The device test window: whether it is the active window, and its button indicator.
    virtual bool TestWindowActive() = 0;
    virtual void SetTestIndicator(bool on) = 0;
};

enum class LinkOpen { NoPortNumber, NotOpened, Opened };

class DeviceLink {
public:
    static constexpr int kWatchdogCode = 1010101;

    DeviceLink(ExamState& state, PointStates& workingMask, MainTimers& timers, DeviceHost& host);
    ~DeviceLink();

    // Folder of NumberComPort.cfg; empty: the current folder.
    void SetFolder(const QString& folder) { folder_ = folder; }

    // Commands.
    void Send(uint8_t b);
    // The poll byte 'A', unless an earlier poll's answer is still on its way.
    void Poll();
    void ShowStimulus(uint8_t sector, uint8_t point, uint8_t level);
    bool LampOff();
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

    // Reaction time of the last stimulus: from the status byte that acknowledged the lamp to the
    // first one showing the press, at most 2047; 2000 when it was not answered; -1 when those
    // bytes waited behind a blocking wait of the window thread, so their timing says nothing.
    int LastReactionMs() const;

private:
    void ResponseCycle(uint8_t status);
    bool lineLive() const;

    ExamState& s_;
    LinkFlags& f_;
    PointStates& mask_;
    MainTimers& t_;
    DeviceHost& host_;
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
