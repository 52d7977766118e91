#include "tests/exam/ExamRig.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "common/Cp1251.h"
#include "device/Protocol.h"

namespace lvtest {

namespace {

// The perimeter's line under the link, keeping every byte it took.
class RecordingLine : public plat::SerialLine {
public:
    RecordingLine(std::unique_ptr<plat::SerialLine> line, std::vector<uint8_t>& sent)
        : line_(std::move(line)), sent_(sent) {}
    bool open() override { return line_->open(); }
    bool isOpen() const override { return line_->isOpen(); }
    void close() override { line_->close(); }
    bool getState(plat::LineSettings& s) override { return line_->getState(s); }
    bool setState(const plat::LineSettings& s) override { return line_->setState(s); }
    void setRts(bool on) override { line_->setRts(on); }
    void setupQueues(uint32_t in, uint32_t out) override { line_->setupQueues(in, out); }
    void purge() override { line_->purge(); }
    bool queueStatus(uint32_t& errors, plat::ComStat& stat) override { return line_->queueStatus(errors, stat); }
    uint32_t modemStatus() override { return line_->modemStatus(); }
    bool readByte(char& b) override { return line_->readByte(b); }
    bool writeByte(unsigned char b) override {
        if (!line_->writeByte(b)) return false;
        sent_.push_back(b);
        return true;
    }

private:
    std::unique_ptr<plat::SerialLine> line_;
    std::vector<uint8_t>& sent_;
};

constexpr int kTopLevel = 50;  // the track bar's end: no level above it is ever shown

// The simulated patient sees a byte below its threshold. Every level above the workstation
// threshold must go unseen, so the byte threshold lies under the least byte any of them is sent
// as. Levels under a zone's step are all sent as the step, so at a threshold that low the
// brighter levels go unseen as well: the perimeter cannot show them apart.
double byteThreshold(int slot, int threshold) {
    int least = INT_MAX;
    for (int level = std::max(0, threshold + 1); level <= kTopLevel; ++level)
        least = std::min(least, deviceLevel(slot, level));
    return least == INT_MAX ? 1000.0 : least - 0.5;
}

}  // namespace

int deviceLevel(int slot, int level) { return lv::CorrectedLevel(slot, uint8_t(std::clamp(level, 0, 255))); }

int expectedClass(int threshold, int start) {
    if (threshold >= start) return lv::kClassNormal;
    if (threshold < std::max(0, start - 12)) return lv::kClassAbsolute;
    return threshold >= std::max(0, start - 6) ? lv::kClassScotoma1 : lv::kClassScotoma2;
}

Rig::Rig() : session(st, data, *this) {
    receiver = &session;
    lv::InitPhaseTemplates(data);
    st.deviceType = lv::kDeviceFull;
    st.currentMethodId = 1;
    st.currentEye = lv::kEyeOD;
    st.brightness = 25;
    st.brightnessAtStart = 25;
    st.stimulusIndex = 2;
    st.soundDir = QStringLiteral("/snd/");
    // The window as its start-up leaves it once the perimeter has answered.
    st.link.receiveEnabled = 1;
    st.link.awaitingAnswer = 1;
    st.link.deviceAnswered = 1;
    st.blindSpotOD = st.blindSpotOS = -1;
    exam.setSeedSource([this] { return uint32_t(patient.seed * 7919 + install.vc.nowMs() / 1000); });

    link.stimulusWatch = [this](uint8_t sector, uint8_t point, uint8_t level) { stimulusShown(sector, point, level); };

    QFile f(QDir(folder.path()).filePath(QStringLiteral("NumberComPort.cfg")));
    const std::string line = cp1251::encode(QStringLiteral("Номер порта для полного Лорвейна = 1\r\n"));
    if (f.open(QIODevice::WriteOnly)) f.write(line.data(), qint64(line.size()));
    f.close();
    link.SetFolder(folder.path());
}

Rig::~Rig() {
    link.ClosePort();
    plat::setSerialLineFactory(nullptr);
}

void Rig::connect() {
    if (sim_) return;
    lv::sim::PatientConfig pc;
    pc.seed = patient.seed;
    pc.thresholdJitter = 0;
    pc.fosSigma = 0;
    pc.falsePositiveRate = patient.falsePositive;
    pc.falseNegativeRate = patient.falseNegative;
    pc.fixationLossRate = patient.fixationLoss;
    pc.rtP5Ms = patient.rtMinMs;
    pc.rtP95Ms = patient.rtMaxMs;
    pc.rtMedianMs = (patient.rtMinMs + patient.rtMaxMs) / 2.0;
    pc.holdMinMs = patient.holdMinMs;
    pc.holdMaxMs = patient.holdMaxMs;
    pc.refractoryMs = 0;
    sim_ = std::make_unique<lv::sim::SimPerimeter>(install.vc, pc);
    lv::sim::PatientModel& p = sim_->patient();
    p.setBlindSpot({});  // only catch trials see the blind spot (ShowStimulus)
    for (int i = 0; i < lv::kPoints; ++i)
        if (lv::slotOf(i) < lv::kDeviceSlots) p.setThreshold(i, byteThreshold(lv::slotOf(i), patient.threshold[i]));
    plat::setSerialLineFactory(
        [this](const std::string&) { return std::make_unique<RecordingLine>(sim_->makeLine(), sent); });
    if (link.OpenLink(true) != lv::LinkOpen::Opened) ADD_FAILURE() << "the perimeter's port did not open";
}

void Rig::setMethod(const std::vector<int>& od, const std::vector<int>& os) {
    methodOD = od;
    methodOS = os;
}

void Rig::LoadMethodPoints() {
    RecordingView::LoadMethodPoints();
    for (auto* m : {&data.MethodMaskOD, &data.MethodMaskOS})
        for (auto& p : *m) p.included = 0;
    for (int i : methodOD) data.MethodMaskOD[i].included = 1;
    for (int i : methodOS) data.MethodMaskOS[i].included = 1;
}

bool Rig::runToEnd(int64_t maxMs) {
    const bool ended = install.vc.advanceUntil([this] { return !running; }, maxMs);
    advance(3000);
    syncAnswers();
    return ended;
}

void Rig::silenceThePerimeter() {
    const int before = lossMessages();
    perimeter().port().setSilent(true);
    if (!install.vc.advanceUntil([&] { return lossMessages() > before; }, 5000))
        ADD_FAILURE() << "the watchdog kept the silent link";
    syncAnswers();
}

int Rig::lossMessages() const {
    const auto& shown = install.messages.shown;
    return int(std::count_if(shown.begin(), shown.end(),
                             [](const auto& m) { return m.text == QStringLiteral("Нет связи с Лорвейном"); }));
}

void Rig::stimulusShown(uint8_t sector, uint8_t point, uint8_t level) {
    syncAnswers();
    StimulusRecord rec;
    rec.index = lv::pointIndex(sector, point);
    rec.level = level;
    rec.phase = st.phase;
    rec.sentAtMs = install.vc.nowMs();
    stimuli.push_back(rec);
    if (sim_ && point < lv::kDeviceSlots) {
        lv::sim::PatientModel& p = sim_->patient();
        p.setThreshold(rec.index, byteThreshold(point, patient.threshold[rec.index]));
        // The blind spot answers as a catch trial in the main and check phases only; the
        // blind-spot phase shows it as any other point.
        const int target = st.phase >= lv::kPhaseMain ? patient.blindSpot : -1;
        if ((target >= 0) != catchTarget_) {
            p.setBlindSpot(target >= 0 ? std::vector<int>{target} : std::vector<int>{});
            catchTarget_ = target >= 0;
        }
        pending_.push_back(stimuli.size() - 1);
    }
}

void Rig::syncAnswers() {
    if (!sim_) return;
    const auto& history = sim_->patient().history();
    for (; answersSeen_ < history.size(); ++answersSeen_) {
        const lv::sim::StimulusRecord& a = history[answersSeen_];
        if (a.outcome == lv::sim::Outcome::FixationLoss) ++injectedLosses;
        // The stimulus it answers is the next one sent to that LED at that byte; any before it
        // never reached the perimeter.
        while (!pending_.empty()) {
            StimulusRecord& s = stimuli[pending_.front()];
            pending_.pop_front();
            if (s.index == a.index && deviceLevel(lv::slotOf(s.index), s.level) == a.level) {
                s.pressed = a.pressed;
                s.trueReactionMs = a.pressed ? double(a.reactionUs) / 1000.0 : -1;
                break;
            }
        }
    }
}

}  // namespace lvtest
