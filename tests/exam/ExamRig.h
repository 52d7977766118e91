#pragma once
// Test rig for the examination: a virtual clock, the records, the real examination session (link,
// examination, timers) and a recording view in the main window's place. The link talks over the
// in-process line to the simulated perimeter and a simulated patient with a known field.
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "common/ExamData.h"
#include "common/ExamState.h"
#include "common/MainTimers.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "session/ExamSession.h"
#include "tests/support/RecordingView.h"
#include "tools/simulator/SimSerialLine.h"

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
// most its threshold (a smaller level is a brighter stimulus). The rig hands it to the simulated
// patient in the level bytes the perimeter receives; set it before start(), except thresholds,
// which are taken again at every stimulus.
struct Patient {
    std::vector<int> threshold = std::vector<int>(lv::kPoints, 35);
    double falsePositive = 0;   // press on an unseen stimulus
    double falseNegative = 0;   // no press on a seen one
    double fixationLoss = 0;    // press on a catch trial at the blind spot
    int blindSpot = -1;         // index that is a catch trial's target
    int rtMinMs = 250, rtMaxMs = 700;  // 5th and 95th percentile of the reaction time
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

class Rig : public RecordingView {
public:
    Rig();
    ~Rig() override;

    ClockInstall install;
    QTemporaryDir folder;  // NumberComPort.cfg
    lv::ExamState st;
    lv::ExamData data;
    Patient patient;

private:
    std::unique_ptr<lv::sim::SimPerimeter> sim_;  // outlives the link's port

public:
    lv::ExamSession session;
    lv::MainTimers& timers = session.Timers;
    lv::DeviceLink& link = session.Link;
    lv::Examination& exam = session.Exam;

    // Every byte the perimeter's line took from the link, the stimuli the examination showed and
    // the catch trials answered. A stimulus gets the patient's answer by the time the next one is
    // shown or the examination ends.
    std::vector<uint8_t> sent;
    std::vector<StimulusRecord> stimuli;
    int injectedLosses = 0;

    // Connects the perimeter and presses "Запуск исследования".
    void start() {
        connect();
        exam.StartClick();
    }
    // Makes the perimeter with the patient as set so far and opens the window's port on it; once.
    void connect();
    lv::sim::SimPerimeter& perimeter() {
        connect();
        return *sim_;
    }
    void setMethod(const std::vector<int>& od, const std::vector<int>& os);
    // Runs until the examination is idle again (phase 0, nothing running) or maxMs pass.
    bool runToEnd(int64_t maxMs = 3'600'000);
    void advance(int64_t ms) { install.vc.advance(ms); }
    // The perimeter falls silent; runs until the watchdog has given the link up.
    void silenceThePerimeter();
    // "Нет связи с Лорвейном" shown so far.
    int lossMessages() const;

    // The method's points come from methodOD/OS; the patient's answers are matched to the
    // stimuli when the examination ends.
    void LoadMethodPoints() override;
    void ExaminationRunning(bool on) override {
        syncAnswers();
        RecordingView::ExaminationRunning(on);
    }

    std::vector<int> methodOD, methodOS;

private:
    void stimulusShown(uint8_t sector, uint8_t point, uint8_t level);
    void syncAnswers();

    bool catchTarget_ = false;      // the patient's blind spot is live (main and check phases)
    std::deque<size_t> pending_;  // stimuli sent to an LED, not yet matched to the patient's answer
    size_t answersSeen_ = 0;      // patient history entries matched so far
};

// The classes a reliable patient gets in the main phase (and the check phase) at start level s.
int expectedClass(int threshold, int start);

// The workstation level sent as the byte the perimeter receives at a grid slot with an LED.
int deviceLevel(int slot, int level);

}  // namespace lvtest
