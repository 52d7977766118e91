#pragma once
// The main window: the patient, the options, the method buttons, the field chart, the commands.
// It holds the serial link, the examination and the save, and reaches the records of Records.h.
#include <QFont>
#include <QWidget>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "archive/windows/ArchiveWindowsHost.h"
#include "common/MainTimers.h"
#include "common/Records.h"
#include "device/DeviceLink.h"
#include "exam/ExamHost.h"
#include "methods/windows/MethodWindowsHost.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace plat {
class RadioGroup;
}

namespace lv {

class ArchiveSave;
class MethodButtons;
class PatientEntry;
class ChartView;
class EyeButtons;
class Examination;
class ScreenChart;

class TFormMain : public QWidget,
                  public DeviceHost,
                  public ExamHost,
                  public MethodWindowsHost,
                  public ArchiveWindowsHost {
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The window's creation event: the whole set-up, ending with the greeting of the perimeter.
    void FormCreate();
    // The shut-down routine; false when Lorvane.cfg could not be written (the rest still runs).
    bool FormDeactivate();
    void SpeedButtonExitClick();
    // Every exit the operator asks for: while an examination runs, or a finished one is not saved,
    // a question whose default keeps the program running; true when the exit may go on.
    bool MayExit();
    // Closes the windows open over this one as their close boxes would: a modal window left open
    // would keep the process alive without its main window.
    void CloseOpenWindows();
    // TimerBreak: the idle exit, unless an examination waits to be saved or a window of the
    // program is open over this one; the count then runs on.
    void TimerBreakTimer();
    void SpeedButton17Click();
    void FormDestroy();

    // Controls' handlers.
    void TrackBarBrightChange();
    void RadioGroupStimulsClick();
    void TimerClockTimer();
    void SpeedButton22Click();  // "Установки"
    void SpeedButton20Click();  // "Архив"
    void SpeedButton1Click();   // device test
    void SpeedButtonPrintingClick();  // both print buttons
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // DeviceHost.
    void NextStep() override;
    void FinishExamination() override;
    void ResetCurrentEye() override;
    void ClearReleasePrompt() override { SetReleasePromptVisible(false); }
    int StimulusDurationMs() override;
    int ResponseWindowMs() override;
    // The user time as the last stimulus item (" 0.8" gives way).
    void ShowUserStimulusItem(int userMs);
    void SetButtonEnabled(RunButton button, bool enabled) override;
    void SetButtonVisible(RunButton button, bool visible) override;
    void EnablePanels() override;
    void DisablePanels() override;
    void RedrawChart() override;
    void DrawPointMarkers(bool showResults) override;
    void DrawPointMarker(int index, int code) override;
    void DrawEmptyChart() override;
    bool TestWindowActive() override;
    void SetTestIndicator(bool on) override;

    // ExamHost.
    void ShowStimulus(uint8_t sector, uint8_t point, uint8_t level) override;
    void LampOff() override;
    void SendPoll() override;
    int LastReactionMs() const override;
    bool BoxChecked(ModeBox box) const override;
    int BrightnessPosition() const override;
    void SetBrightnessPosition(int position) override;
    void PlaceBrightnessLabel() override;
    void SetStimulusItem(int index) override;
    void ShowButton(RunButton button, bool on) override;
    bool ButtonEnabled(RunButton button) const override;
    bool ReleasePromptVisible() const override;
    void SetReleasePromptVisible(bool visible) override;
    void DrawMethodCaption() override;
    void DrawFinishTexts(const QString& reliability, const QString& level, bool show) override;
    void LoadMethodPoints() override;
    void ExaminationRunning(bool running) override;

    // MethodWindowsHost and ArchiveWindowsHost.
    QWidget* mainWindow() override { return this; }
    void PlaceBesideAdminButton(QWidget& w, int number) override;
    std::optional<QString> QuickButtonCaption(int slot) override;
    void RefreshQuickButtons() override;
    bool TakeArchivePatient(const ArchivePatientRow& row) override;
    ReportOptions ReportChoice() override;

    Records& R;
    ExamState& State;
    MainTimers Timers;
    DeviceLink Link;
    std::unique_ptr<ScreenChart> Chart;
    std::unique_ptr<Examination> Exam;
    std::unique_ptr<ArchiveSave> Save;
    std::unique_ptr<PatientEntry> Patient;
    std::unique_ptr<MethodButtons> Methods;

    // Panels and controls, named as the window's description names them.
    QWidget* Panel3;
    QGroupBox* PanelPerson;
    QGroupBox* PanelRegim;
    QGroupBox* PanelMeasurment;
    QGroupBox* PanelLight;
    QGroupBox* PanelEye;
    QWidget* PanelStimuls;
    QGroupBox* PanelCommand;
    QGroupBox* GroupBox1;
    ChartView* Image1;
    EyeButtons* Eyes;
    QLabel* Panel1;
    QPushButton* Button3;  // "Проверка точности выводимого значения", below the client area

    QLabel* LabelDate;
    QLineEdit* Family;
    QLineEdit* Name;
    QLineEdit* Parent;
    QLineEdit* Birthday;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QLineEdit* Dopolnenie1;
    QLineEdit* DopolnenieOD;
    QLineEdit* DopolnenieOS;

    QCheckBox* CheckBox6;
    QCheckBox* CheckBox12;
    QCheckBox* CheckBox13;
    QCheckBox* CheckBox14;
    QCheckBox* CheckBox15;
    QCheckBox* CheckBox11;
    QCheckBox* CheckBox16;
    QPushButton* SpeedButtonPointFixed;  // "Выбор точек фиксации"

    std::array<QToolButton*, 9> btnSpeedButton{};

    QSlider* TrackBarBright;
    QLabel* LabelBright;
    std::array<QLabel*, 6> BrightScale{};  // Label41..Label46

    plat::RadioGroup* RadioGroupStimuls;

    QToolButton* SpeedButton1;   // "Тест Лорвейна"
    QToolButton* SpeedButton11;  // "Запуск исследования"
    QToolButton* SpeedButton12;  // "Пауза при исследовании"
    QToolButton* SpeedButton13;  // "Остановить иследование"
    QToolButton* SpeedButton18;  // "Новый"
    QToolButton* SpeedButton19;  // "Сохранить"
    QToolButton* SpeedButtonPrinting;  // "Печать"
    QToolButton* SpeedButton20;  // "Архив"
    QToolButton* SpeedButton22;  // "Установки"
    QToolButton* SpeedButtonExit;  // "Выход"
    // Tool bar.
    QToolButton* SpeedButton2;   // "Очистить информацию о пациенте и исследовании"
    QToolButton* SpeedButton3;   // "Печать отчета"
    QToolButton* SpeedButton5;   // "Администрирование"
    QToolButton* SpeedButton9;   // "Сохранить данные в архиве"
    QToolButton* SpeedButton10;  // "Открыть архив"
    QToolButton* SpeedButton17;  // "Завершение работы"

    std::array<QLabel*, kPoints> Markers{};  // hidden marker images

    // Set-up outcomes that the shut-down relies on.
    bool OptionsLoaded = false;  // Lorvane.cfg was read or rebuilt: the shut-down may write it
    bool ShutDownDone = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QFont personFont_;              // the edits' font inside the bold group
    bool examActive_ = false;       // an examination runs: the tool-bar actions wait
    bool saveGuardHidden_ = false;  // the save buttons rest after a save
    bool exitConfirmed_ = false;    // an exit was asked for and answered: the close goes through
    void buildControls();
    void bindTimers();
    QToolButton* runButton(RunButton button) const;
    void placeBrightScale();
    void placeRunButtons();  // pause, stop and the device test over their places in PanelCommand
    std::vector<std::pair<QToolButton*, QRect>> runButtons_;
    QString cfgPath(const char* name) const;
};

extern TFormMain* FormMain;

// The default method of ActivMeasurment.cfg applied to the slots and the state.
void ApplyActiveMethodChoice(ExamState& s, MethodMenuSlots& m);

}  // namespace lv
