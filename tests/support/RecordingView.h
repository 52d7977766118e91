#pragma once
// The main window as the examination session sees it, for tests: it keeps what it was told to show
// and answers the controls' reads from that. Like the real controls, a moved track bar and a chosen
// stimulus item are handed to the session.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

#include "common/ExamView.h"
#include "session/ExamSession.h"

namespace lvtest {

class RecordingView : public lv::ExamView {
public:
    lv::ExamSession* receiver = nullptr;  // takes the controls' changes once set

    // Controls: the option boxes, the track bar, the run buttons enabled and shown.
    bool boxes[5] = {false, false, false, false, false};
    int trackPos = 25;
    bool buttons[4] = {true, true, false, false};
    bool buttonsShown[4] = {true, true, false, false};
    bool panel1 = false;
    bool panelsEnabled = true;
    int stimulusItem = 2;
    QStringList stimulusItems;
    bool running = false;
    bool testActive = false, indicator = false;
    // The chart.
    int redraws = 0, emptyCharts = 0, captions = 0;
    std::vector<std::pair<int, int>> markers;
    std::vector<bool> markerCalls;  // DrawPointMarkers arguments
    struct Texts {
        QString reliability, level;
        bool shown;
    };
    std::vector<Texts> finishTexts;
    int loadMethodCalls = 0;

    void setBox(lv::ModeBox b, bool on) { boxes[int(b)] = on; }
    void setButtons(bool enabled, bool shown) {
        std::fill(std::begin(buttons), std::end(buttons), enabled);
        std::fill(std::begin(buttonsShown), std::end(buttonsShown), shown);
    }

    bool BoxChecked(lv::ModeBox box) const override { return boxes[int(box)]; }
    int BrightnessPosition() const override { return trackPos; }
    // The track bar's range is 0..50; only a change reaches its handler.
    void SetBrightnessPosition(int position) override {
        position = std::clamp(position, 0, 50);
        if (position == trackPos) return;
        trackPos = position;
        if (receiver) receiver->TrackBarBrightChange(position);
    }
    void PlaceBrightnessLabel() override {}
    void SetStimulusItem(int index) override {
        stimulusItem = index;
        if (receiver) receiver->StimulusItemChosen(index);
    }
    void ShowStimulusItems(const QStringList& items) override { stimulusItems = items; }
    void EnablePanels() override { panelsEnabled = true; }
    void DisablePanels() override { panelsEnabled = false; }
    void SetButtonEnabled(lv::RunButton b, bool on) override { buttons[int(b)] = on; }
    void SetButtonVisible(lv::RunButton b, bool on) override { buttonsShown[int(b)] = on; }
    void ShowButton(lv::RunButton b, bool on) override { buttons[int(b)] = buttonsShown[int(b)] = on; }
    bool ButtonEnabled(lv::RunButton b) const override { return buttons[int(b)]; }
    bool ReleasePromptVisible() const override { return panel1; }
    void SetReleasePromptVisible(bool v) override { panel1 = v; }
    bool TestWindowActive() override { return testActive; }
    void SetTestIndicator(bool on) override { indicator = on; }
    void RedrawChart() override { ++redraws; }
    void DrawPointMarkers(bool withResults) override { markerCalls.push_back(withResults); }
    void DrawPointMarker(int index, int code) override { markers.emplace_back(index, code); }
    void DrawEmptyChart() override { ++emptyCharts; }
    void DrawMethodCaption() override { ++captions; }
    void DrawFinishTexts(const QString& r, const QString& l, bool show) override { finishTexts.push_back({r, l, show}); }
    void LoadMethodPoints() override { ++loadMethodCalls; }
    void ExaminationRunning(bool on) override { running = on; }
};

}  // namespace lvtest
