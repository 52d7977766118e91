#include "tests/exam/ExamRig.h"

#include <algorithm>
#include <iterator>

namespace lvtest {

namespace {

constexpr int64_t kByteUs = 2292;  // 11 bits at 4800 baud

const uint8_t kSectorCodes[4] = {8, 0, 16, 24};
const uint8_t kPointCodes[53] = {
    32,  0,   33,  64,  96,  128, 160, 192, 193, 129, 97,  98,  130, 161, 194, 162, 65,  34,
    35,  66,  99,  100, 131, 132, 163, 195, 224, 164, 133, 101, 67,  102, 134, 165, 196, 225,
    226, 197, 227, 1,   166, 36,  68,  2,   103, 135, 167, 3,   198, 228, 229, 230, 231};

int levelStep(int slot) {
    switch (slot) {
    case 1: return 13;
    case 43: return 7;
    case 39:
    case 47: return 6;
    default: break;
    }
    static const int byRow[8] = {0, 10, 8, 7, 6, 6, 3, 0};
    if (slot < 0 || slot >= int(std::size(kPointCodes))) return 0;
    return byRow[kPointCodes[slot] >> 5];
}

}  // namespace

int expectedClass(int threshold, int start) {
    if (threshold >= start) return lv::kClassNormal;
    if (threshold < std::max(0, start - 12)) return lv::kClassAbsolute;
    return threshold >= std::max(0, start - 6) ? lv::kClassScotoma1 : lv::kClassScotoma2;
}

Rig::Rig() : timers(install.vc), exam(st, data, timers, *this) {
    lv::InitPhaseTemplates(data);
    st.deviceType = lv::kDeviceFull;
    st.currentMethodId = 1;
    st.currentEye = lv::kEyeOD;
    st.brightness = 25;
    st.brightnessAtStart = 25;
    st.stimulusIndex = 2;
    st.soundDir = QStringLiteral("/snd/");
    st.link.receiveEnabled = 1;
    st.link.awaitingAnswer = 1;
    st.blindSpotOD = st.blindSpotOS = -1;
    exam.setSeedSource([this] { return uint32_t(patient.seed * 7919 + install.vc.nowMs() / 1000); });

    timers.TimerLight.setOnTimer([this] {
        timers.TimerLight.setEnabled(false);
        st.link.lampOff = 1;
        LampOff();
    });
    timers.AnswerLorvane.setOnTimer([this] { watchdogTick(); });

    hook_ = install.vc.addWorldHook([this](int64_t now) { deviceTick(now); });
    reader_ = install.vc.startReader(
        [this]() -> std::optional<plat::ReadCycle> {
            plat::ReadCycle c;
            const int64_t now = install.vc.nowUs();
            while (!toHost_.empty() && toHost_.front().atUs <= now) {
                c.bytes.push_back(char(toHost_.front().b));
                toHost_.pop_front();
            }
            return c;
        },
        [this](const plat::ReadCycle& c) {
            onDeviceData(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        });
}

Rig::~Rig() {
    reader_->stop();
    install.vc.removeWorldHook(hook_);
    timers.TimerLight.setOnTimer(nullptr);
    timers.AnswerLorvane.setOnTimer(nullptr);
}

void Rig::setMethod(const std::vector<int>& od, const std::vector<int>& os) {
    methodOD = od;
    methodOS = os;
}

void Rig::LoadMethodPoints() {
    ++loadMethodCalls;
    for (auto* m : {&data.MethodMaskOD, &data.MethodMaskOS})
        for (auto& p : *m) p.included = 0;
    for (int i : methodOD) data.MethodMaskOD[i].included = 1;
    for (int i : methodOS) data.MethodMaskOS[i].included = 1;
}

bool Rig::runToEnd(int64_t maxMs) {
    const bool ended = install.vc.advanceUntil([this] { return !running; }, maxMs);
    advance(3000);
    return ended;
}

void Rig::SetTrackBarBrightPosition(int position) {
    position = std::clamp(position, 0, 50);
    if (position == trackPos) return;
    trackPos = position;
    trackBarChange();
}

void Rig::trackBarChange() {
    if (st.brightnessChangeAllowed) {
        st.brightness = uint8_t(trackPos);
    } else if (trackPos != st.brightnessAtStart) {
        trackPos = st.brightnessAtStart;
        trackBarChange();
    }
}

// ---- the device protocol of the main window ----------------------------------------------------

void Rig::sendByte(uint8_t b) {
    sent.push_back(b);
    const int64_t start = std::max(install.vc.nowUs(), txFreeUs_);
    txFreeUs_ = start + kByteUs;
    toDevice_.push_back({txFreeUs_, b});
}

void Rig::ShowStimulus(uint8_t sector, uint8_t point, uint8_t level) {
    StimulusRecord rec;
    rec.index = lv::pointIndex(sector, point);
    rec.level = level;
    rec.phase = st.phase;
    rec.sentAtMs = install.vc.nowMs();
    stimuli.push_back(rec);

    sendByte('D');
    // Slots past the table have no code; the rig's perimeter goes by the stimulus record.
    sendByte(uint8_t(kSectorCodes[sector & 3] | (point < std::size(kPointCodes) ? kPointCodes[point] : 0)));
    int v = level > 2 ? level - 2 : level;
    const int step = levelStep(point);
    v = v >= step ? v - step : step;
    v = std::clamp(v, 0, 40);
    st.link.stimulusSent = 1;
    sendByte(uint8_t(v));
    static const int durations[5] = {100, 200, 500, 800, 3500};
    timers.TimerLight.setInterval(st.phase == lv::kPhaseInitial ? 500 : durations[std::min<int>(st.stimulusIndex, 4)]);
    timers.TimerLight.setEnabled(true);
    timers.TimerWorkLamp.setInterval(st.stimulusIndex == 4 ? 3500 : 2400);
    timers.TimerWorkLamp.setEnabled(true);
    auto& f = st.link;
    f.stimulusSent = 1;
    f.lampOn = f.buttonPressed = f.buttonReleased = f.lampOff = 0;
    st.holdElapsed = 0;
    f.holdTimerStarted = 0;
    ackAtMs_ = pressSeenAtMs_ = -1;
    reactionUnknown_ = false;
    sendByte('A');
}

int Rig::LastReactionMs() const {
    if (ackAtMs_ < 0 || pressSeenAtMs_ < 0) return 2000;
    if (reactionUnknown_) return -1;
    return int(pressSeenAtMs_ - ackAtMs_);
}

void Rig::onDeviceData(const std::vector<uint8_t>& bytes) {
    auto& f = st.link;
    f.callbackSeen = 1;
    // The reading loop delivers every millisecond unless the window thread was blocked; bytes
    // that waited meanwhile carry no usable time.
    const int64_t now = install.vc.nowMs();
    deliveryLate_ = now - lastDeliveryMs_ > 20;
    lastDeliveryMs_ = now;
    if (!f.receiveEnabled) return;
    for (uint8_t b : bytes) {
        if (!st.statusByteNext) {
            if (b != 'A') continue;
            st.statusByteNext = 1;
            if (f.awaitingAnswer) f.deviceAnswered = 1;
            continue;
        }
        f.lastStatus = b;
        if (f.examRunning == 1) {
            responseCycle(b);
            sendByte('A');
        }
        st.statusByteNext = 0;
    }
}

void Rig::responseCycle(uint8_t b) {
    auto& f = st.link;
    if (f.stimulusSent && (b & 1)) {
        f.stimulusSent = 0;
        f.lampOn = 1;
        f.lampOff = 0;
        ackAtMs_ = install.vc.nowMs();
        if (deliveryLate_) reactionUnknown_ = true;
    }
    if (f.lampOn && f.buttonPressed && !f.holdTimerStarted) {
        f.holdTimerStarted = 1;
        st.holdElapsed = 0;
        timers.TimerPauseWork.setInterval(500);
        timers.TimerPauseWork.setEnabled(true);
    }
    if (st.holdElapsed && !(b & 4)) f.buttonReleased = 1;
    if (f.buttonReleased && timers.TimerWorkLamp.enabled() && !f.paused) {
        if (f.buttonPressed) measuredReaction.push_back(LastReactionMs());
        exam.NextStep();
    }
    if (f.lampOn) {
        if (b & 4) {
            if (!f.buttonPressed && pressSeenAtMs_ < 0) {
                pressSeenAtMs_ = install.vc.nowMs();
                if (deliveryLate_) reactionUnknown_ = true;
            }
            f.buttonPressed = 1;
        }
        if (!(b & 1)) f.lampOff = 1;
    }
}

void Rig::watchdogTick() {
    timers.AnswerLorvane.setEnabled(false);
    if (st.link.callbackSeen) {
        st.link.callbackSeen = 0;
        st.link.awaitingAnswer = 1;
        st.watchdogMisses = 0;
        timers.AnswerLorvane.setInterval(400);
        timers.AnswerLorvane.setEnabled(true);
    } else if (st.watchdogMisses < 2) {
        ++st.watchdogMisses;
    }
    sendByte('A');
}

void Rig::linkLost() {
    auto& f = st.link;
    f.deviceAnswered = f.awaitingAnswer = f.examRunning = f.ledTestRunning = f.receiveEnabled = 0;
    for (auto b : {lv::ExamButton::SpeedButton1, lv::ExamButton::SpeedButton11, lv::ExamButton::SpeedButton12,
                   lv::ExamButton::SpeedButton13})
        buttons[int(b)] = false;
    timers.AnswerLorvane.setEnabled(false);
    timers.TimerWorkLamp.setEnabled(false);
    EnablePanels();
    exam.ResetCurrentEye();
    f.receiveEnabled = 1;
    plat::showMessage(QStringLiteral("Нет связи с Лорвейном"));
    exam.FinishExamination(lv::Examination::Ending::Incomplete);
}

// ---- the perimeter and the patient -------------------------------------------------------------

void Rig::deviceTick(int64_t nowMs) {
    const int64_t now = nowMs * 1000;
    while (!toDevice_.empty() && toDevice_.front().atUs <= now) {
        auto t = toDevice_.front();
        toDevice_.pop_front();
        deviceReceive(t.b, t.atUs);
    }
}

uint8_t Rig::deviceStatus(int64_t atUs) const {
    uint8_t s = lampLit_ ? 1 : 0;
    if (pressUs_ >= 0 && atUs >= pressUs_ && atUs < releaseUs_) s |= 4;
    return s;
}

void Rig::deviceReceive(uint8_t b, int64_t atUs) {
    if (devArgs_ > 0) {
        --devArgs_;
        if (devCmd_ == 'D' && devArgs_ == 0) {
            lampLit_ = true;
            if (stimuli.empty()) return;
            StimulusRecord& rec = stimuli.back();
            std::uniform_real_distribution<double> u(0, 1);
            const bool catchTrial = rec.index == patient.blindSpot && rec.phase >= lv::kPhaseMain;
            bool press;
            if (catchTrial) {
                press = u(rng_) < patient.fixationLoss;
            } else if (rec.level <= patient.threshold[rec.index]) {
                press = !(u(rng_) < patient.falseNegative);
            } else {
                press = u(rng_) < patient.falsePositive;
            }
            const bool free = releaseUs_ < atUs;
            if (press && free) {
                std::uniform_int_distribution<int> rt(patient.rtMinMs * 1000, patient.rtMaxMs * 1000);
                std::uniform_int_distribution<int> hold(patient.holdMinMs * 1000, patient.holdMaxMs * 1000);
                const int r = rt(rng_);
                pressUs_ = atUs + r;
                releaseUs_ = pressUs_ + hold(rng_);
                rec.pressed = true;
                rec.trueReactionMs = r / 1000.0;
                if (catchTrial) ++injectedLosses;
            }
        }
        return;
    }
    switch (b) {
    case 'D': devCmd_ = 'D'; devArgs_ = 2; break;
    case 'B': devCmd_ = 'B'; devArgs_ = 3; break;
    case 'L': devCmd_ = 'L'; devArgs_ = 2; break;
    case 'Z': lampLit_ = false; break;
    case 'A': {
        // The perimeter answers a poll only when its transmitter is idle; polls that come while
        // an answer is still going out are lost, so the polls never pile up on the line.
        if (deviceSilent || rxFreeUs_ > atUs) break;
        const uint8_t status = deviceStatus(atUs);
        for (uint8_t out : {uint8_t('A'), status}) {
            const int64_t start = std::max(atUs, rxFreeUs_);
            rxFreeUs_ = start + kByteUs;
            toHost_.push_back({rxFreeUs_, out});
        }
        break;
    }
    default: break;
    }
}

}  // namespace lvtest
