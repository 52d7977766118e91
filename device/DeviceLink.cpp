#include "device/DeviceLink.h"

#include "common/PointGrid.h"
#include "config/ConfigFiles.h"
#include "device/Protocol.h"
#include "platform/Dialogs.h"

namespace lv {

DeviceLink::DeviceLink(ExamState& state, PointStates& workingMask, MainTimers& timers, DeviceHost& host)
    : s_(state), f_(state.link), mask_(workingMask), t_(timers), host_(host) {}

DeviceLink::~DeviceLink() = default;

void DeviceLink::Send(uint8_t b) {
    if (port_) port_->WriteByte(b);
}

void DeviceLink::Poll() {
    // The perimeter answers every poll, and every answer during an examination is polled again:
    // an extra poll while one is on its way would start a second chain of answers, and each such
    // chain takes line time from the others until the answers lag behind the patient. One poll is
    // out at a time; an answer lost on the line frees the next after a short wait.
    const int64_t now = plat::clock().nowUs();
    if (pollOutstanding_ && now - pollSentUs_ < kPollAnswerWaitUs) return;
    pollOutstanding_ = true;
    pollSentUs_ = now;
    Send(cmd::Poll);
}

// ---- commands ----------------------------------------------------------------------------------

void DeviceLink::ShowStimulus(uint8_t sector, uint8_t point, uint8_t level) {
    // Slots above 52 have no LED and no code: nothing is lit for them, but the stimulus and
    // response timers run as for any other, so the examination goes on and grades the point as
    // not seen (the save keeps no such point).
    const bool hasLed = point < kDeviceSlots && sector <= 3;
    if (hasLed) {
        Send(cmd::Stimulus);
        Send(PositionByte(sector, point));
        Send(CorrectedLevel(point, level));
    }
    f_.stimulusSent = 1;
    t_.TimerLight.setInterval(s_.phase == kPhaseInitial ? 500 : host_.StimulusDurationMs());
    t_.TimerLight.setEnabled(true);
    t_.TimerWorkLamp.setInterval(host_.ResponseWindowMs());
    t_.TimerWorkLamp.setEnabled(true);
    f_.stimulusSent = 1;
    f_.lampOn = f_.buttonPressed = f_.buttonReleased = f_.lampOff = s_.holdElapsed = f_.holdTimerStarted = 0;
    lampAckUs_ = pressUs_ = -1;
    timingStale_ = false;
    Poll();
}

bool DeviceLink::LampOff() {
    if (!port_) return false;
    return port_->WriteByte(cmd::LampOff);
}

void DeviceLink::WorkLamp() {
    t_.TimerLight.setEnabled(false);
    f_.lampOff = 1;
    LampOff();
}

void DeviceLink::SendFixationMark(int type) {
    Send(cmd::FixationMark);
    Send(uint8_t(type));
    Send(4500 / 256);
    Send(4500 % 256);
}

void DeviceLink::SendGreeting() {
    for (uint8_t b : cmd::Greeting) Send(b);
}

int DeviceLink::LastReactionMs() const {
    if (lampAckUs_ < 0 || pressUs_ < 0) return 2000;
    if (timingStale_) return -1;
    const int64_t ms = (pressUs_ - lampAckUs_ + 500) / 1000;
    return int(ms < 0 ? 0 : ms > 2047 ? 2047 : ms);  // the stored field has 11 bits
}

// ---- the parser --------------------------------------------------------------------------------

void DeviceLink::OnDeviceData(const char* buffer, int count, plat::ComStat, uint32_t errors, uint32_t) {
    f_.callbackSeen = 1;
    ++callsSinceTick_;
    if (errors != 0) {
        ReopenPort(int(errors));  // the call's bytes are dropped
        return;
    }
    if (!f_.receiveEnabled) return;
    const int64_t atUs = port_ ? port_->CycleTimeUs : 0;
    // A cycle read long after the previous one waited behind a blocking wait of the window thread:
    // its bytes carry no usable timing.
    const bool stale = lastCycleUs_ >= 0 && atUs - lastCycleUs_ > kStaleCycleUs;
    lastCycleUs_ = atUs;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = uint8_t(buffer[i]);
        if (!s_.statusByteNext) {
            if (b != cmd::Poll) continue;
            s_.statusByteNext = 1;
            pollOutstanding_ = false;
            if (f_.awaitingAnswer) {
                f_.deviceAnswered = 1;
                if (f_.examRunning != 1) {
                    host_.SetButtonEnabled(RunButton::DeviceTest, true);
                    host_.SetButtonVisible(RunButton::DeviceTest, true);
                    host_.SetButtonEnabled(RunButton::Start, true);
                    host_.SetButtonVisible(RunButton::Start, true);
                }
                if (host_.TestWindowActive()) host_.SetTestIndicator(f_.lastStatus & 4);
            }
            continue;
        }
        // A status byte.
        f_.lastStatus = b;
        ++statusSinceTick_;
        if (f_.examRunning == 1) {
            const bool hadAck = f_.lampOn;
            const bool hadPress = f_.buttonPressed;
            ResponseCycle(b);
            if (!hadAck && f_.lampOn && lampAckUs_ < 0) {
                lampAckUs_ = atUs;
                timingStale_ = timingStale_ || stale;
            }
            if (!hadPress && f_.buttonPressed && pressUs_ < 0) {
                pressUs_ = atUs;
                timingStale_ = timingStale_ || stale;
            }
            if (!port_) return;  // the step re-created or closed the port
            Poll();
        }
        if (f_.ledTestStep == 1) f_.lampOn = b & 1;
        if (host_.TestWindowActive()) host_.SetTestIndicator(b & 4);
        if (!f_.ledTestStep && !f_.examRunning && s_.firstOpen == 1) s_.firstOpen = 0;
        s_.statusByteNext = 0;
    }
}

void DeviceLink::ResponseCycle(uint8_t status) {
    if (f_.stimulusSent == 1 && (status & 1)) {
        f_.stimulusSent = 0;
        f_.lampOn = 1;
        f_.lampOff = 0;
    }
    if (f_.lampOn == 1 && f_.buttonPressed == 1 && f_.holdTimerStarted == 0) {
        f_.holdTimerStarted = 1;
        s_.holdElapsed = 0;
        t_.TimerPauseWork.setInterval(500);
        t_.TimerPauseWork.setEnabled(true);
    }
    if (s_.holdElapsed == 1 && !(status & 4)) f_.buttonReleased = 1;
    if (f_.buttonReleased == 1 && t_.TimerWorkLamp.enabled() && f_.paused == 0) host_.NextStep();
    if (f_.lampOn == 1) {
        if (status & 4) f_.buttonPressed = 1;
        if (!(status & 1)) f_.lampOff = 1;
    }
}

// ---- link supervision --------------------------------------------------------------------------

LinkOpen DeviceLink::OpenLink(bool atStartUp, int errorCode, bool reportFailure) {
    port_ = std::make_unique<TComPort>();
    pollOutstanding_ = false;  // an answer due on the old port never comes on the new one
    port_->OnRead = [this](const char* b, int n, plat::ComStat st, uint32_t e, uint32_t m) {
        OnDeviceData(b, n, st, e, m);
    };
    port_->Close();
    const int n = cfg::readNumberComPort(folder_);
    if (n <= 0) {
        plat::showMessage(QStringLiteral("Не определён порт"));
        return LinkOpen::NoPortNumber;
    }
    const uint8_t number = uint8_t(n);  // the port number is taken as a byte
    port_->SetPortNumber(number);
    const QString failure =
        atStartUp ? QStringLiteral("Порт %1 не открыт. Первое вхождение.").arg(int(number))
                  : QStringLiteral("Порт %1 не открыт. /nОбработка внутри. /nОшибка %2").arg(int(number)).arg(errorCode);
    SetPortParameters();
    port_->Open();
    if (port_->IsOpen()) {
        if (!atStartUp) f_.awaitingAnswer = 1;
        return LinkOpen::Opened;
    }
    if (reportFailure) plat::showMessage(failure);
    return LinkOpen::NotOpened;
}

void DeviceLink::SetPortParameters() {
    if (!port_) return;
    port_->SetDataBitsIndex(3);
    port_->SetStopBits(2);
    port_->SetParity(0);
    port_->SetBaudIndex(5);
}

void DeviceLink::ReopenPort(int errorCode) {
    // Called from inside the old port's read event too: destroying it never waits for its thread.
    port_.reset();
    plat::clock().blockFor(10);
    OpenLink(false, errorCode);
}

void DeviceLink::ClosePort() { port_.reset(); }

bool DeviceLink::lineLive() const {
    return port_ && port_->IsOpen() && port_->LineAlive() && port_->ReadThread && port_->ReadThread->Running();
}

void DeviceLink::ActivLorvaneTimer() {
    if (f_.deviceAnswered == 1) {
        linkLost_ = false;
        t_.ActivLorvane.setEnabled(false);
        host_.SetButtonEnabled(RunButton::DeviceTest, true);
        host_.SetButtonEnabled(RunButton::Start, true);
        return;
    }
    s_.deviceWasSilent = 1;
    host_.SetButtonEnabled(RunButton::DeviceTest, false);
    host_.SetButtonEnabled(RunButton::Start, false);
    // After a lost link the port is reopened until the perimeter is back (unplugged and plugged
    // in again); a failed try is not reported, the next tick tries again.
    if (linkLost_ && !lineLive()) {
        port_.reset();
        OpenLink(false, kWatchdogCode, false);
    }
    // Wait for the answer to this poll also when an LED test cleared the flag meanwhile.
    f_.awaitingAnswer = 1;
    Poll();
    t_.ActivLorvane.setInterval(1000);
    t_.ActivLorvane.setEnabled(true);
}

void DeviceLink::ControlLorvane() {
    t_.AnswerLorvane.setEnabled(false);
    // During an examination the device is polled all the time, so a period with read calls but
    // no status byte means a silent perimeter. A period with no read call at all while the flag
    // is set is the grace the examination start gives (it sets the flag itself).
    const bool alive = f_.callbackSeen == 1 &&
                       (f_.examRunning != 1 || statusSinceTick_ > 0 || callsSinceTick_ == 0);
    callsSinceTick_ = 0;
    statusSinceTick_ = 0;
    if (alive) {
        f_.callbackSeen = 0;
        f_.awaitingAnswer = 1;
        s_.watchdogMisses = 0;
        t_.AnswerLorvane.setInterval(400);
        t_.AnswerLorvane.setEnabled(true);
    } else {
        f_.callbackSeen = 0;
        // Two misses in a row re-create the port, a third declares the link lost; while an
        // examination runs the watchdog keeps watching after a miss.
        const bool rearm = f_.examRunning == 1;
        switch (s_.watchdogMisses) {
            case 0:
                s_.watchdogMisses = 1;
                if (rearm) {
                    t_.AnswerLorvane.setInterval(400);
                    t_.AnswerLorvane.setEnabled(true);
                }
                break;
            case 1:
                s_.watchdogMisses = 2;
                if (rearm) {
                    t_.AnswerLorvane.setInterval(400);
                    t_.AnswerLorvane.setEnabled(true);
                }
                ReopenPort(kWatchdogCode);
                break;
            case 2:
                linkLost_ = true;
                f_.deviceAnswered = f_.awaitingAnswer = f_.examRunning = f_.ledTestRunning = f_.receiveEnabled = 0;
                for (RunButton b : {RunButton::DeviceTest, RunButton::Start, RunButton::Pause, RunButton::Stop})
                    host_.SetButtonEnabled(b, false);
                t_.AnswerLorvane.setEnabled(false);
                t_.TimerWorkLamp.setEnabled(false);
                host_.EnablePanels();
                host_.ResetCurrentEye();
                t_.ActivLorvane.setInterval(1000);
                t_.ActivLorvane.setEnabled(true);
                f_.receiveEnabled = 1;
                // Not left over the chart behind the message: the examination it belonged to is over.
                host_.ClearReleasePrompt();
                plat::showMessage(QStringLiteral("Нет связи с Лорвейном"));
                host_.FinishExamination();
                break;
            default:
                break;
        }
    }
    Poll();
}

// ---- LED test ----------------------------------------------------------------------------------

void DeviceLink::ToggleLedTest() {
    if (f_.ledTestRunning == 0) {
        // Every LED of the device type, one after another.
        for (int i = 0; i < kPoints; ++i) mask_[i].included = deviceHasPosition(s_.deviceType, SlotUse::Led, kEyeOD, i);
        f_.ledTestRunning = 1;
        f_.ledTestStep = 0;
        f_.examRunning = 0;
        f_.awaitingAnswer = 0;
        f_.stimulusSent = 0;
        f_.lampOn = 1;
        t_.TimerTest.setEnabled(true);
        return;
    }
    LampOff();
    f_.ledTestRunning = f_.stimulusSent = f_.lampOn = 0;
    t_.TimerTest.setEnabled(false);
    host_.SetButtonEnabled(RunButton::DeviceTest, true);
    host_.SetButtonEnabled(RunButton::Start, true);
    host_.EnablePanels();
    host_.RedrawChart();
    host_.DrawPointMarkers(s_.osComplete == 1 || s_.odComplete == 1);
}

void DeviceLink::TestLorvane() {
    t_.TimerTest.setEnabled(false);
    if (f_.ledTestRunning == 0) return;
    f_.ledTestStep = 1;
    int found = -1;
    for (int i = 0; i < kPoints; ++i)
        if (mask_[i].included == 1) {
            found = i;
            mask_[i].included = 0;
            break;
        }
    f_.lampOn = 1;
    if (found >= 0) {
        Send(cmd::Stimulus);
        Send(PositionByte(quadrantOf(found), slotOf(found)));
        Send(0);
        f_.stimulusSent = 1;
        t_.TimerTest.setEnabled(true);
        host_.DrawPointMarker(found, 1);
        return;
    }
    LampOff();
    plat::clock().blockFor(200);
    t_.TimerTest.setEnabled(false);
    t_.AnswerLorvane.setEnabled(false);
    f_.ledTestRunning = 0;
    host_.SetButtonEnabled(RunButton::DeviceTest, true);
    host_.SetButtonEnabled(RunButton::Start, true);
    host_.SetButtonEnabled(RunButton::Pause, false);
    host_.SetButtonEnabled(RunButton::Stop, false);
    host_.EnablePanels();
    host_.RedrawChart();
    host_.DrawPointMarkers(s_.osComplete == 1 || s_.odComplete == 1);
}

void DeviceLink::DeviceTestClick() {
    host_.DisablePanels();
    s_.watchdogMisses = 0;
    host_.DrawEmptyChart();
    ToggleLedTest();
    Poll();
}

}  // namespace lv
