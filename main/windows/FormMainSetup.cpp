// The main window's set-up at creation, the active method choice, and the shut-down routine.
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <cmath>

#include "archive/ArchiveSave.h"
#include "chart/windows/ChartView.h"
#include "chart/ScreenChart.h"
#include "config/ConfigFiles.h"
#include "main/windows/MethodButtons.h"
#include "main/windows/FormMain.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

void ApplyActiveMethodChoice(ExamState& s, MethodMenuSlots& m) {
    if (s.activeMode < 0) return;
    for (int i = 0; i < kMenuSlots; ++i) {
        m.chosen[i] = 0;
        for (int k = 0; k < kSubmenus; ++k) m.submenuChosen[i][k] = 0;
    }
    QString source;
    if (s.activeMode == 0) source = s.choiceText1;
    else if (s.activeMode == 1) source = s.choiceText2;
    else return;
    if (source.isEmpty()) return;
    const qsizetype p = source.indexOf(QStringLiteral(" - "));
    if (p < 0) {
        for (int i = 0; i < kMenuSlots; ++i)
            if (m.name[i] == source) {
                s.currentSlot = uint8_t(i);
                s.currentMethodId = m.methodId[i];
                s.currentMethodCaption = source;
            }
        return;
    }
    const QString method = source.left(p), sub = source.mid(p + 3);
    for (int i = 0; i < kMenuSlots; ++i) {
        if (m.name[i] != method) continue;
        for (int k = 0; k < kSubmenus; ++k)
            if (m.submenuName[i][k] == sub) {
                s.currentSlot = uint8_t(i);
                m.submenuChosen[i][k] = 1;
                m.chosen[i] = 1;
                s.currentMethodId = m.methodId[i];
                s.currentMethodCaption = source;
            }
    }
}

void TFormMain::FormCreate() {
    // 1. The marker file.
    {
        QFile oi(QStringLiteral("Lorvane.oi"));
        if (oi.open(QIODevice::WriteOnly | QIODevice::Truncate)) oi.close();
    }
    // 2-4. The serial port. Without a port number the set-up goes on as with a port that did not
    // open, so the configuration is read and the shut-down has real values to write back.
    Link.OpenLink(true);

    // 5. Dates and clock.
    QDateTime lastRun = cfg::zeroDate();
    const QDateTime today = QDateTime::currentDateTime();
    TimerClockTimer();
    Timers.TimerClock.setEnabled(true);

    // 7. Initial values of the records.
    State.deviceType = 0;
    State.printReaction = 1;
    State.firstOpen = 1;
    State.errorFlag = 0;
    State.currentMethodId = -1;
    State.phase = kPhaseIdle;
    State.link.examRunning = 0;
    State.link.ledTestRunning = 0;
    State.link.awaitingAnswer = 0;
    State.savePending = 1;
    State.userTimeActive = 0;
    State.watchdogMisses = 0;
    cfg::WindowsSetting windows;
    cfg::setWindowsSettingDefaults(State, windows);
    State.activeMode = -1;
    State.choice1OD = State.choice2OD = State.choice1OS = State.choice2OS = -1;
    State.choiceText1.clear();
    State.choiceText2.clear();
    clearAllButChosen(R.Slots);
    for (int i = 0; i < kMenuSlots; ++i) R.Slots.buttonTop[i] = btnSpeedButton[size_t(i)]->y();

    // 8, 9. Client height and screen scale.
    const int H = height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    R.ScreenScale = float(96.0 / (screen ? screen->logicalDotsPerInchY() : 96.0));

    // 10. Stimulus choice.
    RadioGroupStimuls->setItemIndex(2);

    // 11. Configuration files.
    cfg::StartupFiles files = cfg::readStartupFiles(State, R.Slots);
    for (const auto& r : files.results) {
        if (r.message.isEmpty()) continue;
        plat::showMessage(r.message);
        if (r.restart && !plat::restartInPlace()) plat::showMessage(QStringLiteral("Загрузите заново программу"));
    }
    OptionsLoaded = files.optionsLoaded;
    lastRun = files.lastRun;
    Session.ShowStoredUserTime();

    // 12, 13. Chosen flags and the active method.
    for (auto& c : R.Slots.chosen) c = 0;
    const cfg::ReadResult active = cfg::readActivMeasurment(State);
    if (!active.message.isEmpty()) plat::showMessage(active.message);
    if (active.status == cfg::ReadStatus::Read) ApplyActiveMethodChoice(State, R.Slots);

    // 14. Folders.
    State.startDir = QDir::currentPath();
    State.startDirSlash = State.startDir + QLatin1Char('/');
    State.soundDir = State.startDirSlash;

    // 15. Width: the chart area is square-ish, the side columns keep their widths.
    const int W = int(H * 0.96 + PanelPerson->width() + PanelLight->width());
    resize(W, H);
    Panel3->resize(W, Panel3->height());
    for (QWidget* p : std::initializer_list<QWidget*>{PanelLight, PanelEye, PanelStimuls, PanelCommand})
        p->move(W - p->width(), p->y());
    placeRunButtons();

    // 16. Brightness scale.
    placeBrightScale();

    // 17. Method buttons.
    Methods->RefreshMeasurementButtons();

    // 18. Option boxes from the mode bytes (their handlers write the bytes back).
    CheckBox6->setChecked(State.soundMode);
    CheckBox12->setChecked(State.initialMode);
    CheckBox13->setChecked(State.fixationMode);
    CheckBox14->setChecked(State.fluctuationMode);
    CheckBox15->setChecked(State.checkMode);
    CheckBox11->setChecked(State.pointsMode);
    CheckBox16->setChecked(State.colourMode);

    // 19. Brightness.
    State.brightness = 25;
    State.brightnessAtStart = State.brightness;
    {
        const uint8_t allowed = State.brightnessChangeAllowed;
        State.brightnessChangeAllowed = 1;
        TrackBarBright->setValue(25);
        State.brightnessChangeAllowed = allowed;
    }

    // 20. Chart area.
    GroupBox1->setGeometry(PanelPerson->width() + 2, Panel3->height() + 3,
                           W - PanelPerson->width() - PanelLight->width() - 4, H - Panel3->height() - 5);
    Image1->setGeometry(0, 0, GroupBox1->width(), GroupBox1->height());
    Chart->resize(GroupBox1->width(), GroupBox1->height());

    // 21. Current eye: eyeOrder 0 is "OD   OS", the right eye first.
    State.currentEye = State.eyeOrder == 0 ? kEyeOD : kEyeOS;

    // 22. First drawing.
    RedrawChart();

    // 23. Marker images: created hidden, as the window always had them; nothing shows them.
    QPixmap marker(12, 12);
    marker.fill(Qt::white);
    {
        QPainter p(&marker);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 11, 11);
    }
    for (int i = 0; i < kPoints; ++i) {
        auto* m = new QLabel(GroupBox1);
        const auto& pos = Chart->screenPointPositions()[size_t(i)];
        m->setGeometry(pos.x - 5, pos.y - 5, 12, 12);
        m->setPixmap(marker);
        m->hide();
        Markers[size_t(i)] = m;
    }

    // 24. Link start. The stored eye order is kept.
    State.link.deviceAnswered = 0;
    State.link.awaitingAnswer = 1;
    State.link.examRunning = 0;
    State.link.ledTestRunning = 0;
    State.link.ledTestStep = 0;
    Timers.ActivLorvane.setInterval(1000);
    Timers.ActivLorvane.setEnabled(true);
    State.link.receiveEnabled = 1;
    State.deviceType = kDeviceFull;
    Timers.TimerBreak.setEnabled(false);

    // 25. Templates and the current eye.
    InitPhaseTemplates(R.Data);
    Session.Exam.ResetCurrentEye();

    // 26. LED test by its schedule; today's date is kept so the daily schedule works.
    if (cfg::ledTestDueAtStart(State.ledTestSchedule, lastRun, today)) Link.ToggleLedTest();
    const cfg::WriteResult dateWritten = cfg::writeCurrentDate(today);
    if (!dateWritten.ok) plat::showMessage(dateWritten.message());

    // 27. Release panel, centred over the chart area.
    Panel1->move((PanelLight->x() - PanelPerson->width() - Panel1->width()) / 2 + PanelPerson->width(),
                 (GroupBox1->height() - Panel1->height()) / 2 + Panel3->height());

    // 28. Method caption.
    DrawMethodCaption();

    // 29. Greeting.
    Link.SendGreeting();
    const int64_t greetedAtMs = plat::clock().nowMs();
    plat::clock().blockFor(2000);
    plat::trace(QStringLiteral("first poll %1 ms after the greeting").arg(plat::clock().nowMs() - greetedAtMs));
    Link.Poll();
}

bool TFormMain::FormDeactivate() {
    if (!State.startDir.isEmpty()) QDir::setCurrent(State.startDir);
    for (auto& m : Markers) {
        delete m;
        m = nullptr;
    }
    // The options are written back only when they were read or rebuilt; a failed write is reported
    // and the link still goes down.
    bool written = true;
    if (OptionsLoaded) {
        const cfg::WriteResult w = cfg::writeLorvane(State);
        if (!w.ok) {
            written = false;
            plat::showMessage(w.message());
        }
    }
    Timers.TimerTest.setEnabled(false);
    Timers.AnswerLorvane.setEnabled(false);
    Timers.TimerLight.setEnabled(false);
    Timers.TimerWorkLamp.setEnabled(false);
    Timers.ActivLorvane.setEnabled(false);
    if (Link.Port()) {
        Link.Send('0');
        Link.ClosePort();
    }
    return written;
}

bool TFormMain::MayExit() {
    if (examActive_)
        return plat::askNoYes(QStringLiteral("Идёт исследование. Прервать его и завершить работу программы?"));
    if (Save->holdsUnsaved())
        return plat::askNoYes(
            QStringLiteral("Результаты исследования не сохранены в архиве. Завершить работу без сохранения?"));
    return true;
}

void TFormMain::SpeedButtonExitClick() {
    // Also the idle exit's handler; it comes only when nothing waits to be saved, so it never asks.
    if (!MayExit()) return;
    FormDeactivate();
    exitConfirmed_ = true;
    close();
}

void TFormMain::CloseOpenWindows() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible()) continue;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
}

void TFormMain::TimerBreakTimer() {
    if (Save->holdsUnsaved()) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != this && w->isVisible() && (type == Qt::Window || type == Qt::Dialog)) return;
    }
    SpeedButtonExitClick();
}

void TFormMain::SpeedButton17Click() { SpeedButtonExitClick(); }

void TFormMain::FormDestroy() {
    FormDeactivate();
    plat::exitNow(1);
}

}  // namespace lv
