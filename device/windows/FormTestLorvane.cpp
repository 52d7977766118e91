/*
 * Loads the settings from the shared ExamState when the window is shown and writes them to the
 * settings file when it is hidden. In between, the slider and mark handlers pass values to the
 * device through the send callback, byte by byte in sendTriple. The LED-test choice stays in its
 * radio group until FormDeactivate copies it. Setting a slider from code runs the same handler as
 * a drag, so opening the window can itself send commands.
 */
#include "device/windows/FormTestLorvane.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "config/ConfigFiles.h"
#include "platform/Dialogs.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

TFormTestLorvane* FormTestLorvane = nullptr;

TFormTestLorvane::TFormTestLorvane(ExamState& state, std::function<void(uint8_t)> send, QWidget* parent)
    : QDialog(parent), s_(state), send_(std::move(send)) {
    setWindowTitle(QStringLiteral("Тестирование и установки Лорвейна"));
    setFixedSize(320, 203);

    RadioGroup1 = new plat::RadioGroup(QStringLiteral("Тест светодиодов"),
                                       {QStringLiteral("Каждый раз при запуске программы"),
                                        QStringLiteral("Один раз в день при запуске программы"),
                                        QStringLiteral("Один раз в неделю"), QStringLiteral("По требованию")},
                                       this);
    RadioGroup1->setGeometry(4, 0, 309, 137);

    GroupBox3 = new QGroupBox(this);
    GroupBox3->setGeometry(8, 143, 309, 26);
    RadioButton1 = new QRadioButton(QStringLiteral("Тестирование кнопки пациента"), GroupBox3);
    RadioButton1->setGeometry(4, 4, 225, 17);
    RadioButton1->setEnabled(false);
    // Lets code clear the button again: Qt refuses to uncheck the checked button of an
    // auto-exclusive group.
    RadioButton1->setAutoExclusive(false);

    SpeedButton1 = new QPushButton(QStringLiteral("Принять"), this);
    SpeedButton1->setGeometry(8, 175, 309, 22);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    // The illumination and fixation-mark tests lie outside the client area, as designed: unseen,
    // but their handlers run when the window sets their values.
    GroupBox1 = new QGroupBox(QStringLiteral("Тест освещения"), this);
    GroupBox1->setGeometry(8, 271, 309, 58);
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox1);
    TrackBar1->setGeometry(3, 20, 303, 25);
    TrackBar1->setRange(0, cfg::kMaxLightLevel);
    TrackBar1->setValue(40);
    // Connected after the start value is set, so building the window neither sends a command nor
    // overwrites the level in s_.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });

    GroupBox2 = new QGroupBox(QStringLiteral("Тест точки фиксации"), this);
    GroupBox2->setGeometry(8, 503, 309, 136);
    TrackBar2 = new QSlider(Qt::Horizontal, GroupBox2);
    TrackBar2->setGeometry(3, 18, 303, 25);
    TrackBar2->setRange(0, cfg::kMaxMarkValue);
    TrackBar2->setValue(5000);
    connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
    RadioGroup2 = new plat::RadioGroup(QString(),
                                       {QStringLiteral("Центральная точка"), QStringLiteral("Малый крест"),
                                        QStringLiteral("Большой крест")},
                                       GroupBox2);
    RadioGroup2->setGeometry(3, 49, 302, 84);
    RadioGroup2->setItemIndex(0);
    RadioGroup2->onClick = [this] { RadioGroup2Click(); };

    Label1 = new QLabel(this);
    Label1->setGeometry(336, 168, 31, 13);
}

// Sends v high byte first: ('B', 1, 5000) goes out as 'B', 1, 19, 136. A negative a leaves its
// byte out, as 'L' needs. The two bytes hold v up to 65535.
void TFormTestLorvane::sendTriple(uint8_t c, int a, int v) {
    if (!send_) return;
    send_(c);
    if (a >= 0) send_(uint8_t(a));
    send_(uint8_t(v / 256));
    send_(uint8_t(v % 256));
}

void TFormTestLorvane::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TFormTestLorvane::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    FormDeactivate();
}

void TFormTestLorvane::FormActivate() {
    if (anchorWindow_) {
        // The button's own top, inside its panel, as the window was designed to be placed.
        const int top = anchorWindow_->y() + (anchorButton_ ? anchorButton_->y() : 0);
        // x() counts from the outer frame, so the frame width is added to reach the right edge:
        // 100 + 1000 gives 1100.
        move(anchorWindow_->x() + anchorWindow_->frameGeometry().width(), top);
    }
    TrackBar1->setValue(s_.lightLevel);
    TrackBar2->setValue(s_.centralPointValue);
    RadioGroup1->setItemIndex(s_.ledTestSchedule);
    RadioGroup2->setItemIndex(0);
}

// Runs on every hide, so the close box saves just as the accept button does.
void TFormTestLorvane::FormDeactivate() {
    s_.ledTestSchedule = uint8_t(RadioGroup1->itemIndex());
    if (!cfg::writeTestLorvane(s_, folder_).ok)
        plat::showMessage(QStringLiteral("Не удалось записать файл TestLorvane.cfg"));
}

void TFormTestLorvane::SpeedButton1Click() {
    FormDeactivate();
    accept();
}

// Holds the level at 40: a move to 30 makes the nested call store and send 40, then this call does
// so again. The nesting ends there, because QSlider emits valueChanged only on a real change.
void TFormTestLorvane::TrackBar1Change() {
    TrackBar1->setValue(40);  // runs this handler again first when it moves the bar
    s_.lightLevel = TrackBar1->value();
    sendTriple('L', -1, TrackBar1->value());
    Label1->setText(QString::number(TrackBar1->value()));
}

void TFormTestLorvane::TrackBar2Change() {
    const int type = RadioGroup2->itemIndex();
    const int v = TrackBar2->value();
    if (type == 0) s_.centralPointValue = v;
    else if (type == 1) s_.smallCrossValue = v;
    else if (type == 2) s_.largeCrossValue = v;
    sendTriple('B', type, v);
}

void TFormTestLorvane::RadioGroup2Click() {
    const int type = RadioGroup2->itemIndex();
    const int v = type == 0 ? s_.centralPointValue : type == 1 ? s_.smallCrossValue : s_.largeCrossValue;
    TrackBar2->setValue(v);
    // Needed because setValue emits nothing when both marks share a value, yet the device must
    // learn the new type. When the values differ, TrackBar2Change has already sent the command
    // once.
    sendTriple('B', type, v);
}

}  // namespace lv
