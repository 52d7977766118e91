/*
 * Builds the main window and ties its controls to the objects that do the work: chart,
 * examination, saving, patient entry, method buttons and device link. The constructor lays out the
 * widgets first, then creates those objects over the shared records and gives several of them
 * callbacks into the window. Button clicks go to a handler or straight to one of the objects, the
 * mode boxes write their bytes in State, and timer ticks go to Link or to a handler here. The
 * catalogue and archive windows reach the quick buttons and the patient boxes through this window,
 * which registers itself as their host.
 */
#include "main/windows/FormMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "chart/windows/ChartView.h"
#include "chart/ScreenChart.h"
#include "archive/ArchiveSave.h"
#include "archive/ArchiveSchema.h"
#include "exam/Examination.h"
#include "main/windows/MethodButtons.h"
#include "methods/MethodPoints.h"
#include "main/windows/PatientEntry.h"
#include "device/windows/FormSizePoint.h"
#include "platform/windows/Interface.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

// Stays null while the constructor runs, because CreateWindows assigns it from the finished
// object. The destructor clears it, and the link callbacks in CreateWindows test it before each
// use.
TFormMain* FormMain = nullptr;

namespace {

// The columns add up to this height: on the left 50 + 252 + 160 leaves 226 pixels for the method
// group, on the right 50 + 262 + 62 + 112 leaves 202 for the command group. Changing one panel's
// height means changing the offsets of those below it.
constexpr int kClientHeight = 688;
constexpr int kPersonWidth = 194;
constexpr int kLightWidth = 82;
constexpr int kToolbarHeight = 50;

QToolButton* makeButton(QWidget* parent, const QString& text, const QString& hint, QRect geometry) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setGeometry(geometry);
    b->setAutoRaise(false);
    return b;
}

QLineEdit* labelledEdit(QWidget* parent, const QString& label, int y, const QString& name) {
    auto* l = new QLabel(label, parent);
    l->setGeometry(4, y + 3, 98, 14);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(102, y, 86, 22);
    return e;
}

}  // namespace

// buildControls() has to run before the objects are made: the chart parts need CheckBox11,
// GroupBox1 and PanelEye, and Patient and Methods are handed the edits and buttons themselves.
// Link receives *this before any control exists, so it must not call back into the window from its
// constructor.
TFormMain::TFormMain(QWidget* parent)
    : QWidget(parent),
      R(records()),
      State(R.State),
      Link(R.State, R.Data.WorkingMask, Timers, *this) {
    setObjectName("FormMain");
    setWindowTitle(QStringLiteral("Лорвейн"));
    buildControls();
    ScreenChartSources src{R.State, R.Data.MethodMaskOD, R.Data.MethodMaskOS, R.Data.WorkingMask,
                           R.Data.StoredResultsFullOD, R.Data.StoredResultsFullOS};
    Chart = std::make_unique<ScreenChart>(src, 600, 600);
    Chart->setPointsModeSource([this] { return CheckBox11->isChecked(); });
    Image1 = new ChartView(*Chart, GroupBox1);
    Image1->setObjectName("Image1");
    Eyes = new EyeButtons(*Chart, PanelEye);
    Eyes->setGeometry(4, 16, kLightWidth - 8, 40);
    Exam = std::make_unique<Examination>(R.State, R.Data, Timers, *this);
    Save = std::make_unique<ArchiveSave>(ArchiveSaveBindings{
        State,
        R.LivePatient,
        {R.Data.StoredResultsFullOD, R.Data.StoredResultsFullOS, R.Data.StoredResultsShortOD,
         R.Data.StoredResultsShortOS},
        Timers,
        [this] {
            return PatientBoxTexts{Family->text(),      Name->text(),         Parent->text(),
                                   Dopolnenie1->text(), DopolnenieOD->text(), DopolnenieOS->text()};
        },
        [this](bool shown) {
            // Shown does not mean usable: if the buttons come back during an examination, they are
            // visible but stay disabled. The flag records this hiding separately from examActive_.
            saveGuardHidden_ = !shown;
            for (QToolButton* b : {SpeedButton9, SpeedButton19}) {
                b->setVisible(shown);
                b->setEnabled(shown && !examActive_);
            }
        }});
    Patient = std::make_unique<PatientEntry>(
        PatientWidgets{Family, Name, Parent, Birthday, CheckBox1, CheckBox2, Dopolnenie1, DopolnenieOD, DopolnenieOS}, R,
        PatientEntryHost{[this] { RedrawChart(); }, [this](bool withResults) { DrawPointMarkers(withResults); },
                         [this] { return examActive_; }});
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { Patient->SpeedButton18Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Patient->SpeedButton18Click(); });
    Methods = std::make_unique<MethodButtons>(btnSpeedButton, R,
                                              MethodButtonsHost{[this] { ResetCurrentEye(); }, [this] { DrawMethodCaption(); }});
    // FormSizePoint is read at the click. CreateWindows makes that window after this one, so a
    // pointer copied here would not yet lead to it.
    connect(SpeedButtonPointFixed, &QPushButton::clicked, this, [this] {
        SpeedButtonPointFixedClick(State, FormSizePoint, [this](int type) { Link.SendFixationMark(type); });
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButtonPrintingClick(); });
    connect(SpeedButtonPrinting, &QToolButton::clicked, this, [this] { SpeedButtonPrintingClick(); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { Save->SaveButtonClick(); });
    connect(SpeedButton19, &QToolButton::clicked, this, [this] { Save->SaveButtonClick(); });
    // The conclusions are stored with the examination: typed after its save, they wait for another.
    for (QLineEdit* e : {DopolnenieOD, DopolnenieOS})
        connect(e, &QLineEdit::textEdited, this, [this] { Save->markUnsaved(); });
    // Any key or click in the program's windows is work: the idle exit counts from the last one.
    qApp->installEventFilter(this);
    bindTimers();
    setMethodWindowsHost(this);
    setArchiveWindowsHost(this);
}

TFormMain::~TFormMain() {
    // Each pointer is cleared only if it still names this object, so destroying one instance
    // leaves another's registration in place.
    if (FormMain == this) FormMain = nullptr;
    if (methodWindowsHost() == this) setMethodWindowsHost(nullptr);
    if (archiveWindowsHost() == this) setArchiveWindowsHost(nullptr);
}

// The name passes through unchanged, so a relative one is resolved against the working directory
// when the file is opened.
QString TFormMain::cfgPath(const char* name) const { return QString::fromLatin1(name); }

// Runs once, at the start of the constructor. Handlers are connected after the starting values are
// set, so building the window writes nothing to the mode bytes or the brightness in State.
void TFormMain::buildControls() {
    resize(936, kClientHeight);

    // Tool bar.
    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(0, 0, 936, kToolbarHeight);
    Panel3->setAutoFillBackground(true);
    int x = 4;
    // x is captured by reference, so each call takes the next place: 4, 50, 96 and so on, with 4
    // pixels between buttons 42 wide. The order of the calls is the order on the bar.
    auto tool = [&](const QString& text, const QString& hint, const char* name) {
        auto* b = makeButton(Panel3, text, hint, QRect(x, 4, 42, 42));
        b->setObjectName(name);
        x += 46;
        return b;
    };
    SpeedButton2 = tool(QStringLiteral("Нов."), QStringLiteral("Очистить информацию о пациенте и исследовании"), "SpeedButton2");
    SpeedButton9 = tool(QStringLiteral("Сохр."), QStringLiteral("Сохранить данные в архиве"), "SpeedButton9");
    SpeedButton3 = tool(QStringLiteral("Печ."), QStringLiteral("Печать отчета"), "SpeedButton3");
    SpeedButton10 = tool(QStringLiteral("Арх."), QStringLiteral("Открыть архив"), "SpeedButton10");
    SpeedButton5 = tool(QStringLiteral("Адм."), QStringLiteral("Администрирование"), "SpeedButton5");
    SpeedButton17 = tool(QStringLiteral("Вых."), QStringLiteral("Завершение работы"), "SpeedButton17");

    // Left column.
    PanelPerson = new QGroupBox(QStringLiteral("Персональная информация"), this);
    PanelPerson->setObjectName("PanelPerson");
    PanelPerson->setGeometry(0, kToolbarHeight, kPersonWidth, 252);
    {
        const QFont normal = PanelPerson->font();
        QFont group(QStringLiteral("Times New Roman"));
        group.setPointSize(12);
        group.setBold(true);
        PanelPerson->setFont(group);
        // 12 points do not fit the title in the column's width: it takes the size that does.
        plat::fitFontToText(PanelPerson, PanelPerson->title(), 12, kPersonWidth - 8);
        personFont_ = normal;
        personFont_.setResolveMask(QFont::AllPropertiesResolved);  // not inherited from the group
    }
    auto* dateLabel = new QLabel(QStringLiteral("Дата"), PanelPerson);
    dateLabel->setGeometry(6, 20, 40, 14);
    LabelDate = new QLabel(PanelPerson);
    LabelDate->setObjectName("LabelDate");
    LabelDate->setGeometry(46, 20, 142, 14);
    Family = labelledEdit(PanelPerson, QStringLiteral("Фамилия"), 40, "Family");
    Name = labelledEdit(PanelPerson, QStringLiteral("Имя"), 66, "Name");
    Parent = labelledEdit(PanelPerson, QStringLiteral("Отчество"), 92, "Parent");
    Birthday = labelledEdit(PanelPerson, QStringLiteral("Год рождения"), 118, "Birthday");
    Birthday->setToolTip(QStringLiteral("Фамилия, год рождения и пол используется для поиска в архиве"));
    auto* sexLabel = new QLabel(QStringLiteral("Пол"), PanelPerson);
    sexLabel->setGeometry(6, 147, 30, 16);
    CheckBox1 = new QCheckBox(QStringLiteral("М"), PanelPerson);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(102, 145, 40, 20);
    CheckBox1->setToolTip(QStringLiteral("Фамилия, год рождения и пол используются для поиска вархиве"));
    CheckBox2 = new QCheckBox(QStringLiteral("Ж"), PanelPerson);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setGeometry(146, 145, 40, 20);
    CheckBox2->setToolTip(QStringLiteral("Фамилия, год рождения и пол используются для поиске в архиве"));
    Dopolnenie1 = labelledEdit(PanelPerson, QStringLiteral("Номер карты"), 170, "Dopolnenie1");
    DopolnenieOD = labelledEdit(PanelPerson, QStringLiteral("Заключение OD"), 196, "DopolnenieOD");
    DopolnenieOS = labelledEdit(PanelPerson, QStringLiteral("Заключение OS"), 222, "DopolnenieOS");
    // Has to follow the last child of the group: a widget added later would inherit the bold title
    // font.
    for (QWidget* child : PanelPerson->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(personFont_);

    PanelRegim = new QGroupBox(QStringLiteral("Режимы"), this);
    PanelRegim->setObjectName("PanelRegim");
    PanelRegim->setGeometry(0, kToolbarHeight + 252, kPersonWidth, 160);
    auto box = [&](const QString& text, const QString& hint, int y, const char* name) {
        auto* c = new QCheckBox(text, PanelRegim);
        c->setObjectName(name);
        c->setToolTip(hint);
        c->setGeometry(6, y, 182, 17);
        return c;
    };
    CheckBox6 = box(QStringLiteral("Звуковой сигнал / Речь"),
                    QStringLiteral("Звуковой сигнал выдаётся на внутренний динамик или колонки"), 21, "CheckBox6");
    CheckBox12 = box(QStringLiteral("Начальное исследование"), QString(), 37, "CheckBox12");
    CheckBox13 = box(QStringLiteral("Фиксация глаза"), QStringLiteral("Определение точки слепого пятна"), 53, "CheckBox13");
    CheckBox14 = box(QStringLiteral("Флуктуация ПЦЗ"), QString(), 69, "CheckBox14");
    CheckBox15 = box(QStringLiteral("Проверка"),
                     QStringLiteral("После выполнения исследования, проводится повторное обследование промежуточных точек"),
                     85, "CheckBox15");
    CheckBox11 = box(QStringLiteral("Точки / Области"),
                     QStringLiteral("На принтер выводится информация точками или областями"), 101, "CheckBox11");
    CheckBox16 = box(QStringLiteral("Цвет"), QStringLiteral("На принтер информация выводится ч.б или в цвете"), 117,
                     "CheckBox16");
    SpeedButtonPointFixed = new QPushButton(QStringLiteral("Выбор точек фиксации"), PanelRegim);
    SpeedButtonPointFixed->setObjectName("SpeedButtonPointFixed");
    SpeedButtonPointFixed->setToolTip(QStringLiteral("Центральная точка, малый крест, большой крест"));
    SpeedButtonPointFixed->setGeometry(6, 135, 182, 20);
    // field selects the State byte a box drives, so one helper serves all seven boxes. toggled
    // also fires when the program changes a box, which keeps the byte in step. c and field are
    // captured by value because they end with this call while the connection lives on.
    auto modeByte = [this](QCheckBox* c, uint8_t ExamState::*field) {
        connect(c, &QCheckBox::toggled, this, [this, c, field] { State.*field = c->isChecked() ? 1 : 0; });
    };
    modeByte(CheckBox6, &ExamState::soundMode);
    modeByte(CheckBox12, &ExamState::initialMode);
    modeByte(CheckBox13, &ExamState::fixationMode);
    modeByte(CheckBox14, &ExamState::fluctuationMode);
    modeByte(CheckBox15, &ExamState::checkMode);
    modeByte(CheckBox11, &ExamState::pointsMode);
    modeByte(CheckBox16, &ExamState::colourMode);

    PanelMeasurment = new QGroupBox(QStringLiteral("Исследования"), this);
    PanelMeasurment->setObjectName("PanelMeasurment");
    PanelMeasurment->setGeometry(0, kToolbarHeight + 412, kPersonWidth, kClientHeight - kToolbarHeight - 412);
    const QStringList captions = {QStringLiteral("Центральное поле зрения"), QStringLiteral("Периферическое поле зрения"),
                                  QStringLiteral("Тотальная "), QStringLiteral("Макула"), QStringLiteral("Глаукома"),
                                  QStringLiteral("Меридианы"), QStringLiteral("Гемианопсия"),
                                  QStringLiteral("Специальный скрининг"), QStringLiteral("Глаукотест")};
    QFont methodFont(QStringLiteral("Times New Roman"));
    methodFont.setPointSizeF(kMethodButtonPoints);
    for (int i = 0; i < 9; ++i) {
        // Nine rows of 23 pixels fit the group's height under its title.
        auto* b = makeButton(PanelMeasurment, captions[i], QString(), QRect(5, 17 + i * 23, 183, 22));
        b->setObjectName(QStringLiteral("btnSpeedButton%1").arg(i + 1));
        b->setFont(methodFont);
        btnSpeedButton[size_t(i)] = b;
    }

    // Right column.
    PanelLight = new QGroupBox(QStringLiteral("Яркость"), this);
    PanelLight->setObjectName("PanelLight");
    PanelLight->setGeometry(936 - kLightWidth, kToolbarHeight, kLightWidth, 262);
    TrackBarBright = new QSlider(Qt::Vertical, PanelLight);
    TrackBarBright->setObjectName("TrackBarBright");
    // The factor 0.02 in PlaceBrightnessLabel and placeBrightScale is 1/50 of this range, so a
    // different maximum needs a change there too.
    TrackBarBright->setRange(0, 50);
    TrackBarBright->setPageStep(1);
    TrackBarBright->setInvertedAppearance(true);  // 0 at the top, as the scale reads
    TrackBarBright->setTickPosition(QSlider::TicksLeft);
    TrackBarBright->setTickInterval(10);
    TrackBarBright->setGeometry(26, 20, 24, 232);
    TrackBarBright->setValue(25);
    const char* scale[] = {"0", "10", "20", "30", "40", "50"};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(QString::fromLatin1(scale[i]), PanelLight);
        l->setObjectName(QStringLiteral("Label%1").arg(41 + i));
        l->setGeometry(4, 20, 20, 13);
        l->setAlignment(Qt::AlignRight);
        BrightScale[size_t(i)] = l;
    }
    LabelBright = new QLabel(QStringLiteral("25"), PanelLight);
    LabelBright->setObjectName("LabelBright");
    QFont bold = LabelBright->font();
    bold.setBold(true);
    LabelBright->setFont(bold);
    LabelBright->setGeometry(52, 20, 26, 14);
    // The handler moves LabelBright, so the label must exist before this connection. The
    // setValue(25) above came too early to reach State.brightness.
    connect(TrackBarBright, &QSlider::valueChanged, this, [this] { TrackBarBrightChange(); });

    PanelEye = new QGroupBox(QStringLiteral("Глаз"), this);
    PanelEye->setObjectName("PanelEye");
    PanelEye->setGeometry(936 - kLightWidth, kToolbarHeight + 262, kLightWidth, 62);

    PanelStimuls = new QWidget(this);
    PanelStimuls->setObjectName("PanelStimuls");
    PanelStimuls->setGeometry(936 - kLightWidth, kToolbarHeight + 324, kLightWidth, 112);
    // A fresh StimulusTimes has no user time, so the group starts with the five fixed items.
    RadioGroupStimuls = new plat::RadioGroup(QStringLiteral("Секунды"), StimulusTimes().items(), PanelStimuls);
    RadioGroupStimuls->setObjectName("RadioGroupStimuls");
    RadioGroupStimuls->setGeometry(0, 0, kLightWidth, 112);
    RadioGroupStimuls->onClick = [this] { RadioGroupStimulsClick(); };

    PanelCommand = new QGroupBox(QString(), this);
    PanelCommand->setObjectName("PanelCommand");
    const int cmdTop = kToolbarHeight + 436;
    PanelCommand->setGeometry(936 - kLightWidth, cmdTop, kLightWidth, kClientHeight - cmdTop);
    // Cells are 38 by 24 pixels with a gap of 2, so span 2 gives a button 74 wide across both
    // columns. Row 7 ends at 4 + 7 * 24 + 22 = 194, inside the panel's 202.
    auto cmd = [&](const QString& text, const QString& hint, int col, int row, const char* name, int span = 1) {
        auto* b = makeButton(PanelCommand, text, hint, QRect(3 + col * 38, 4 + row * 24, 38 * span - 2, 22));
        b->setObjectName(name);
        return b;
    };
    SpeedButton11 = cmd(QStringLiteral("▶"), QStringLiteral("Запуск исследования"), 0, 0, "SpeedButton11");
    SpeedButton12 = cmd(QStringLiteral("❚❚"), QStringLiteral("Пауза при исследовании"), 1, 0, "SpeedButton12");
    SpeedButton13 = cmd(QStringLiteral("■"), QStringLiteral("Остановить иследование"), 0, 1, "SpeedButton13");
    SpeedButton1 = cmd(QStringLiteral("Тест"), QStringLiteral("Тест Лорвейна"), 1, 1, "SpeedButton1");
    // Pause and stop work while the examination has the panels disabled, and the device test
    // button while its LED test has them disabled (a second press stops the test): they belong to
    // the window itself and are kept over their places in the panel (placeRunButtons).
    for (QToolButton* b : {SpeedButton12, SpeedButton13, SpeedButton1}) {
        // The place is saved while it is still relative to the panel, because placeRunButtons adds
        // the panel's position: SpeedButton12 at (41, 4) lands at (895, 490) with the panel at
        // (854, 486).
        runButtons_.push_back({b, b->geometry()});
        b->setParent(this);
    }
    SpeedButton18 = cmd(QStringLiteral("Новый"), QString(), 0, 2, "SpeedButton18", 2);
    SpeedButton19 = cmd(QStringLiteral("Сохранить"), QString(), 0, 3, "SpeedButton19", 2);
    SpeedButtonPrinting = cmd(QStringLiteral("Печать"), QString(), 0, 4, "SpeedButtonPrinting", 2);
    SpeedButton20 = cmd(QStringLiteral("Архив"), QString(), 0, 5, "SpeedButton20", 2);
    SpeedButton22 = cmd(QStringLiteral("Установки"), QString(), 0, 6, "SpeedButton22", 2);
    SpeedButtonExit = cmd(QStringLiteral("Выход"), QString(), 0, 7, "SpeedButtonExit", 2);
    for (auto* b : {SpeedButton11, SpeedButton12, SpeedButton13, SpeedButton1}) b->setEnabled(false);
    SpeedButton12->hide();
    SpeedButton13->hide();

    placeRunButtons();

    // Chart area.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setFlat(true);
    GroupBox1->setGeometry(kPersonWidth + 2, kToolbarHeight + 3, 936 - kPersonWidth - kLightWidth - 4,
                           kClientHeight - kToolbarHeight - 5);

    Panel1 = new QLabel(QStringLiteral("ОТПУСТИТЕ КНОПКУ"), this);
    Panel1->setObjectName("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setStyleSheet("QLabel { background: yellow; border: 2px solid black; font: bold 16pt; }");
    Panel1->setGeometry(0, 0, 300, 60);
    Panel1->hide();

    // The diagnostic strip's button lies just below the client area until Ctrl+Y shows it.
    Button3 = new QPushButton(QStringLiteral("Проверка точности выводимого значения"), this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(0, kClientHeight, 936, 24);

    // Wiring of the buttons.
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { Exam->StartClick(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { Exam->PauseClick(); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { Exam->StopClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButtonExit, &QToolButton::clicked, this, [this] { SpeedButtonExitClick(); });
    connect(SpeedButton17, &QToolButton::clicked, this, [this] { SpeedButton17Click(); });
    connect(SpeedButton22, &QToolButton::clicked, this, [this] { SpeedButton22Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton22Click(); });
    connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
}

// Covers the timers of the device link, the clock and the idle exit. TimerWorkLamp, TimerPause,
// TimerSound and TimerPauseWork are bound by the Examination constructor and do not belong here.
void TFormMain::bindTimers() {
    Timers.AnswerLorvane.setOnTimer([this] { Link.ControlLorvane(); });
    Timers.ActivLorvane.setOnTimer([this] { Link.ActivLorvaneTimer(); });
    Timers.TimerTest.setOnTimer([this] { Link.TestLorvane(); });
    Timers.TimerLight.setOnTimer([this] { Link.WorkLamp(); });
    Timers.TimerClock.setOnTimer([this] { TimerClockTimer(); });
    Timers.TimerBreak.setOnTimer([this] { TimerBreakTimer(); });
}

// The buttons are not children of PanelCommand and do not follow it, so this must run again
// whenever the panel moves. raise() keeps the panel from covering them and taking their clicks.
void TFormMain::placeRunButtons() {
    const QPoint origin = PanelCommand->pos();
    for (const auto& [button, place] : runButtons_) {
        button->setGeometry(place.translated(origin));
        button->raise();
    }
}

QToolButton* TFormMain::runButton(RunButton button) const {
    switch (button) {
        case RunButton::DeviceTest: return SpeedButton1;
        case RunButton::Start: return SpeedButton11;
        case RunButton::Pause: return SpeedButton12;
        case RunButton::Stop: return SpeedButton13;
    }
    return SpeedButton13;
}

// ---- controls ----------------------------------------------------------------------------------

void TFormMain::TrackBarBrightChange() {
    // State.brightness follows the slider only while a change is allowed; otherwise the slider is
    // put back and State is left as it was. The range of 0 to 50 fits the byte.
    const int p = TrackBarBright->value();
    if (State.brightnessChangeAllowed != 0) {
        PlaceBrightnessLabel();
        State.brightness = uint8_t(p);
    } else {
        // When this moves the slider, valueChanged enters the method again. By then the slider
        // already stands at the value, so the second setValue() emits nothing and the chain ends.
        TrackBarBright->setValue(State.brightnessAtStart);
    }
}

// Moves the label beside the slider's handle: its y runs from the slider's top T at 0 towards the
// slider's height h at 50. With h = 232, T = 20 and p = 10 it is 46 + 20 - 4 = 62, each product
// being cut to a whole number first.
void TFormMain::PlaceBrightnessLabel() {
    const int p = TrackBarBright->value();
    const int h = TrackBarBright->height();
    const int T = TrackBarBright->y();
    LabelBright->move(LabelBright->x(), int(h * 0.02 * p) + T - int(T * 0.02 * p));
    LabelBright->setText(QString::number(p));
}

// Spreads the six scale labels, all created at the same height, by the formula of
// PlaceBrightnessLabel less 5 pixels: with h = 232 and T = 20, "0" stands at 15, "10" at 57 and
// "50" at 227. The result holds for the slider's present geometry, so a resized slider needs
// another call.
void TFormMain::placeBrightScale() {
    const int h = TrackBarBright->height();
    const int T = TrackBarBright->y();
    const double f[6] = {0.02, 0.02 * 10, 0.02 * 20, 0.02 * 30, 0.02 * 40, 1};
    for (int i = 0; i < 6; ++i)
        BrightScale[size_t(i)]->move(BrightScale[size_t(i)]->x(), int(h * f[i]) + T - int(T * f[i]) - 5);
}

// Stores the position, not a time, and its meaning depends on the items shown: position 3 is 800
// ms at first and 3500 ms once the user item has been added. An index of -1 would become 255,
// which StimulusTimes::itemMs reads as 500 ms.
void TFormMain::RadioGroupStimulsClick() { State.stimulusIndex = uint8_t(RadioGroupStimuls->itemIndex()); }

void TFormMain::TimerClockTimer() {
    LabelDate->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy H:mm:ss")));
}

void TFormMain::SetStimulusItem(int index) { RadioGroupStimuls->setItemIndex(index); }

// Ctrl+Y switches between heights of 688 and 712 pixels, with tallLayout remembering which one is
// in use. Button3 itself stays at y = 688 and is merely uncovered or cut off; its width is matched
// to the window each time it is uncovered.
void TFormMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key != Qt::Key_Y || !(modifiers & Qt::ControlModifier)) return;
    // The window frame is not part of the client area here: 688 pixels, or 24 more for the strip.
    if (State.tallLayout != 0) {
        State.tallLayout = 0;
        resize(width(), kClientHeight);
    } else {
        State.tallLayout = 1;
        resize(width(), kClientHeight + 24);
        Button3->resize(width(), Button3->height());
    }
}

void TFormMain::keyPressEvent(QKeyEvent* e) {
    FormKeyDown(e->key(), e->modifiers());
    QWidget::keyPressEvent(e);
}

// Sees the events of the whole application, since it is installed on qApp. It only observes: the
// base class returns false, so each event still reaches its target.
bool TFormMain::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // Switching the timer off and on starts its interval afresh. The test keeps a key or
            // click from starting an idle timer that is switched off.
            if (Timers.TimerBreak.enabled()) {
                Timers.TimerBreak.setEnabled(false);
                Timers.TimerBreak.setEnabled(true);
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, e);
}

void TFormMain::closeEvent(QCloseEvent* e) {
    // The title-bar close ends the message loop; the shut-down runs with the window's destruction.
    if (!exitConfirmed_ && !MayExit()) {
        // The window stays open and exitConfirmed_ stays false, so the next attempt asks MayExit()
        // again.
        e->ignore();
        return;
    }
    // Keeps a later close of this window from asking a second time.
    exitConfirmed_ = true;
    e->accept();
}

}  // namespace lv

#include "archive/windows/ArchiveWindows.h"
#include "report/Report.h"
#include "report/windows/PrintDialog.h"
#include "main/windows/SettingsWindows.h"
#include "platform/Dialogs.h"
#include "platform/windows/MessageBoxes.h"

namespace lv {

// CreateWindows makes FormAdmin only after this window's set-up, so a click before that finds a
// null pointer and does nothing. The same holds for FormArc below.
void TFormMain::SpeedButton22Click() {
    if (FormAdmin) plat::execModal(*FormAdmin);
}

void TFormMain::SpeedButton20Click() {
    if (FormArc) plat::execModal(*FormArc);
}

void TFormMain::SpeedButton1Click() { Link.DeviceTestClick(); }

void TFormMain::SpeedButtonPrintingClick() {
    // The two report options are read from the boxes at the click. The printer choice is passed as
    // a function, so its dialog opens only if PrintButtonClick calls it.
    PrintButtonClick(R, ReportChoice(), QDateTime::currentDateTime(), [this] { return ChooseReportPrinter(this, R.PrintPatient); });
}

// ---- the catalogue and archive windows' view of the main window ---------------------------------

void TFormMain::PlaceBesideAdminButton(QWidget& w, int number) {
    // Without the administration window there is nothing to align with, and w keeps its place.
    // Below, 4 selects SpeedButton4 and every other number SpeedButton1.
    if (!FormAdmin) return;
    // The catalogue windows open from these two buttons.
    PlaceBesideAdmin(&w, number == 4 ? FormAdmin->SpeedButton4 : FormAdmin->SpeedButton1);
}

std::optional<QString> TFormMain::QuickButtonCaption(int slot) {
    // nullopt means that there is no such button, which a caller can tell from a button whose
    // caption is empty. Slots count from 0, so slot 0 is btnSpeedButton1 and slot 9 is refused.
    if (slot < 0 || slot >= int(btnSpeedButton.size()) || !btnSpeedButton[size_t(slot)]) return std::nullopt;
    // Until the constructor has created Methods, the text on the button itself serves as the
    // caption.
    return Methods ? Methods->Caption(slot) : btnSpeedButton[size_t(slot)]->text();
}

void TFormMain::RefreshQuickButtons() {
    if (Methods) Methods->RefreshMeasurementButtons();
}

bool TFormMain::TakeArchivePatient(const ArchivePatientRow& row) {
    // Returns false without touching the row if the patient entry does not exist yet.
    return Patient && Patient->TakeArchivePatient(row);
}

ReportOptions TFormMain::ReportChoice() {
    // The order of the values matters: points or areas first, then colour. They come from the
    // boxes themselves, not from the mode bytes in State.
    return ReportOptions{CheckBox11->isChecked(), CheckBox16->isChecked()};
}

}  // namespace lv
