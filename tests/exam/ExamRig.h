#pragma once
// Test rig for the examination: a virtual clock, the window's records and timers, a fake main
// window (controls, chart calls, the device protocol's stimulus and answer parser), a perimeter on
// a 4800-baud line and a simulated patient with a known field.
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "common/ExamData.h"
#include "common/ExamState.h"
#include "main/exam/ExamHost.h"
#include "main/exam/Examination.h"
#include "common/MainTimers.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"

namespace lvtest {

// Installs the virtual clock, the recording sound and the scripted messages before anything that
// creates timers.
struct ClockInstall {
    plat::VirtualClock vc;
    plat::RecordingSound sound;
    plat::ScriptedMessages messages;
    ClockInstall() {
        plat::setClock(&vc);
        plat::setSound(&sound);
        plat::setMessages(&messages);
    }
    ~ClockInstall() {
        plat::setMessages(nullptr);
        plat::setSound(nullptr);
        plat::setClock(nullptr);
    }
};

// The patient's field in the workstation's levels: a point is seen when the stimulus level is at
// most its threshold (a smaller level is a brighter stimulus).
struct Patient {
    std::vector<int> threshold = std::vector<int>(lv::kPoints, 35);
    double falsePositive = 0;   // press on an unseen stimulus
    double falseNegative = 0;   // no press on a seen one
    double fixationLoss = 0;    // press on a catch trial at the blind spot
    int blindSpot = -1;         // index that is a catch trial's target
    int rtMinMs = 250, rtMaxMs = 700;
    int holdMinMs = 550, holdMaxMs = 900;
    uint64_t seed = 1;
};

struct StimulusRecord {
    int index = -1;
    int level = 0;
    int phase = 0;
    int64_t sentAtMs = 0;
    bool pressed = false;
    double trueReactionMs = -1;  // from the lamp lighting at the device to the press
};

class Rig : public lv::ExamHost {
public:
    Rig();
    ~Rig() override;

    ClockInstall install;
    lv::ExamState st;
    lv::ExamData data;
    lv::MainTimers timers;
    lv::Examination exam;
    Patient patient;

    // Controls of the fake window.
    bool boxes[5] = {false, false, false, false, false};
    int trackPos = 25;
    bool buttons[4] = {true, true, false, false};
    bool panel1 = false;
    bool panelsEnabled = true;
    int stimulusItem = 2;
    bool running = false;
    int redraws = 0;
    std::vector<std::pair<int, int>> markers;
    std::vector<bool> markerCalls;  // DrawPointMarkers arguments
    struct Texts {
        QString reliability, level;
        bool shown;
    };
    std::vector<Texts> finishTexts;
    int loadMethodCalls = 0;

    // Line trace and stimuli.
    std::vector<uint8_t> sent;
    std::vector<StimulusRecord> stimuli;
    std::vector<int> measuredReaction;  // LastReactionMs at every graded press
    int injectedLosses = 0;
    bool deviceSilent = false;          // the perimeter stops answering

    void setBox(lv::ModeBox b, bool on) { boxes[int(b)] = on; }
    // Seeds the patient and presses "Запуск исследования".
    void start() {
        rng_.seed(patient.seed);
        exam.SpeedButton11Click();
    }
    void setMethod(const std::vector<int>& od, const std::vector<int>& os);
    // Runs until the examination is idle again (phase 0, nothing running) or maxMs pass.
    bool runToEnd(int64_t maxMs = 3'600'000);
    void advance(int64_t ms) { install.vc.advance(ms); }
    // The watchdog's path when the link is lost.
    void linkLost();
    void sendByte(uint8_t b);
    std::vector<uint8_t> sentSince(size_t from) const {
        return std::vector<uint8_t>(sent.begin() + from, sent.end());
    }

    // ExamHost
    void ShowStimulus(uint8_t sector, uint8_t point, uint8_t level) override;
    void LampOff() override { sendByte('Z'); }
    void SendPoll() override { sendByte('A'); }
    int LastReactionMs() const override;
    bool BoxChecked(lv::ModeBox box) const override { return boxes[int(box)]; }
    int TrackBarBrightPosition() const override { return trackPos; }
    void SetTrackBarBrightPosition(int position) override;
    void PlaceLabelBright() override {}
    int ResponseWindowMs() override { return st.stimulusIndex == 4 ? 3500 : 2400; }
    void SetStimulusItem(int index) override { stimulusItem = index; st.stimulusIndex = uint8_t(index); }
    void EnablePanels() override { panelsEnabled = true; }
    void DisablePanels() override { panelsEnabled = false; }
    void ShowButton(lv::ExamButton b, bool on) override { buttons[int(b)] = on; }
    bool ButtonEnabled(lv::ExamButton b) const override { return buttons[int(b)]; }
    bool Panel1Visible() const override { return panel1; }
    void SetPanel1Visible(bool v) override { panel1 = v; }
    void RedrawChart() override { ++redraws; }
    void DrawPointMarkers(bool withResults) override { markerCalls.push_back(withResults); }
    void DrawPointMarker(int index, int code) override { markers.emplace_back(index, code); }
    void DrawMethodCaption() override {}
    void DrawFinishTexts(const QString& r, const QString& l, bool show) override {
        finishTexts.push_back({r, l, show});
    }
    void LoadMethodPoints() override;
    void ExaminationRunning(bool on) override { running = on; }

    std::vector<int> methodOD, methodOS;

private:
    void onDeviceData(const std::vector<uint8_t>& bytes);
    void responseCycle(uint8_t b);
    void trackBarChange();
    void deviceTick(int64_t nowMs);
    void deviceReceive(uint8_t b, int64_t atUs);
    uint8_t deviceStatus(int64_t atUs) const;
    void watchdogTick();

    std::unique_ptr<plat::ReaderLoop> reader_;
    int hook_ = 0;
    std::mt19937_64 rng_;

    // Line model: one byte every 11 bit times at 4800 baud.
    struct Timed {
        int64_t atUs;
        uint8_t b;
    };
    std::deque<Timed> toDevice_, toHost_;
    int64_t txFreeUs_ = 0, rxFreeUs_ = 0;
    int devArgs_ = 0;
    uint8_t devCmd_ = 0;
    bool lampLit_ = false;
    int64_t pressUs_ = -1, releaseUs_ = -1;

    // Reaction measurement of the answer parser, on the monotonic clock.
    int64_t ackAtMs_ = -1, pressSeenAtMs_ = -1;
    int64_t lastDeliveryMs_ = 0;
    bool deliveryLate_ = false, reactionUnknown_ = false;
};

// The classes a reliable patient gets in the main phase (and the check phase) at start level s.
int expectedClass(int threshold, int start);

}  // namespace lvtest
