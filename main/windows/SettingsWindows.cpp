/*
 * Builds the small modal settings windows and moves their values between the controls and the
 * shared ExamState. The administration panel's buttons open the other windows through global
 * pointers, and a button whose window does not exist does nothing. The stimulus time and display
 * windows load their controls when shown and store them when hidden, so the hide event, not a
 * particular button, is what writes the configuration.
 */
#include "main/windows/SettingsWindows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "device/windows/FormTestLorvane.h"
#include "config/ConfigFiles.h"
#include "main/windows/FormMain.h"
#include "methods/windows/FormCreateMeasurment.h"
#include "methods/windows/MethodWindows.h"
#include "platform/Dialogs.h"
#include "platform/windows/MessageBoxes.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

TFormAdmin* FormAdmin = nullptr;
TFormTimeSize* FormTimeSize = nullptr;
TFormQantityScr* FormQantityScr = nullptr;

void PlaceBesideAdmin(QWidget* w, QWidget* adminButton) {
    if (!FormAdmin) return;
    // The button's own top, inside its panel, as the window always took it.
    const int top = FormAdmin->y() + (adminButton ? adminButton->y() : 0);
    // The frame's width is used, so the window starts where the border ends: with the
    // administration window at x 100 and a frame 252 wide, it goes to x 352.
    w->move(FormAdmin->x() + FormAdmin->frameGeometry().width(), top);
}

namespace {
// Changes one role in a copy of the button's palette and sets it back, so the other colours stay
// as they are.
void setCaptionColour(QToolButton* b, Qt::GlobalColor c) {
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, c);
    b->setPalette(p);
}
}  // namespace

// ---- administration ----------------------------------------------------------------------------

TFormAdmin::TFormAdmin(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Нстройки"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    // The panel holds every button that is shown, so all of them can be reached.
    setFixedSize(246, 8 + 350 + 6);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(8, 8, 226, 350);
    // Positions are relative to Panel1, which also owns the buttons. The lowest one, at 320 and 22
    // high, ends at 342, inside the panel's 350.
    auto button = [&](int y, const QString& caption) {
        auto* b = new QToolButton(Panel1);
        b->setText(caption);
        b->setGeometry(8, y, 209, 22);
        return b;
    };
    SpeedButton8 = button(8, QStringLiteral("Изменение направления печати"));
    SpeedButton4 = button(36, QStringLiteral("Тип исследования по умолчанию"));
    SpeedButton9 = button(64, QStringLiteral("Тестирование Лорвейна"));
    SpeedButton10 = button(92, QStringLiteral("Восстановление конфигурации"));
    SpeedButton3 = button(120, QStringLiteral("Смена начальной яркости стимулов"));
    // Red goes with a brightness lock in SpeedButton3Click, blue with changes being allowed.
    setCaptionColour(SpeedButton3, Qt::red);
    SpeedButton6 = button(208, QStringLiteral("Меню типов исследования"));
    SpeedButton5 = button(236, QStringLiteral("Генератор исследования"));
    SpeedButton2 = button(264, QStringLiteral("Отображение информации"));
    // Hidden, yet it keeps its geometry: TFormQantityScr takes its own height on the screen from
    // this button.
    SpeedButton2->hide();
    SpeedButton1 = button(292, QStringLiteral("Порядок исследования"));
    SpeedButton1->hide();
    SpeedButton7 = button(320, QStringLiteral("Время исследования"));
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
}

void TFormAdmin::SpeedButton4Click() {
    if (!FormSetMeasurment) return;
    const auto& m = records().Slots;
    // The list opens with an empty entry. A slot without sub-methods adds its name; a slot "A"
    // with sub-methods "B" and "C" adds "A - B" and "A - C" instead. The second bound in the inner
    // loop keeps a larger stored count from reading past the kSubmenus names.
    QStringList items{QString()};
    for (int i = 0; i < kMenuSlots; ++i) {
        if (m.submenuCount[i] == 0) items << m.name[i];
        else
            for (int j = 0; j < m.submenuCount[i] && j < kSubmenus; ++j)
                items << m.name[i] + QStringLiteral(" - ") + m.submenuName[i][j];
    }
    FormSetMeasurment->SetChoiceLists(items, items);
    plat::execModal(*FormSetMeasurment);
}

void TFormAdmin::SpeedButton9Click() {
    if (!FormTestLorvane) return;
    FormTestLorvane->SetAnchor(this, SpeedButton9);
    plat::execModal(*FormTestLorvane);
}

void TFormAdmin::SpeedButton10Click() {
    const cfg::RestoreReport report = cfg::restoreAll();
    plat::showMessage(report.message());
}

// Works as a toggle: one click unlocks the brightness, the next locks it again and brings the
// track bar back to 25. Without a main window the lock still takes effect, but the stored
// brightness is left alone.
void TFormAdmin::SpeedButton3Click() {
    auto& s = records().State;
    if (s.brightnessChangeAllowed == 0) {
        s.brightnessChangeAllowed = 1;
        setCaptionColour(SpeedButton3, Qt::blue);
        return;
    }
    s.brightnessChangeAllowed = 0;
    setCaptionColour(SpeedButton3, Qt::red);
    if (!FormMain) return;
    s.brightnessChangeAllowed = 1;  // the window's own move of the track bar
    // Listeners connected directly to the track bar run inside this call, so the flag has to be up
    // before it and may drop only after it.
    FormMain->TrackBarBright->setValue(25);
    s.brightnessChangeAllowed = 0;
    FormMain->PlaceBrightnessLabel();
    // Read back from the track bar instead of storing 25, so the state agrees with the bar even if
    // its range cuts the value.
    s.brightness = uint8_t(FormMain->TrackBarBright->value());
}

void TFormAdmin::SpeedButton6Click() {
    if (FormColveMenu) plat::execModal(*FormColveMenu);
}

void TFormAdmin::SpeedButton5Click() {
    if (FormCreateMeasurment) plat::execModal(*FormCreateMeasurment);
}

void TFormAdmin::SpeedButton2Click() {
    if (FormQantityScr) plat::execModal(*FormQantityScr);
}

void TFormAdmin::SpeedButton1Click() {
    if (FormOrder) plat::execModal(*FormOrder);
}

void TFormAdmin::SpeedButton7Click() {
    if (!FormTimeSize) return;
    FormTimeSize->move(x() + frameGeometry().width(), y() + SpeedButton7->y());
    plat::execModal(*FormTimeSize);
}

// ---- stimulus time -----------------------------------------------------------------------------

TFormTimeSize::TFormTimeSize(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString());
    resize(225, 61);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    auto* l1 = new QLabel(QStringLiteral("Время стимула установленное "), this);
    l1->setFont(f);
    l1->setGeometry(4, 4, 217, 16);
    auto* l2 = new QLabel(QStringLiteral("пользователем мСек."), this);
    l2->setFont(f);
    l2->setGeometry(4, 34, 140, 16);
    CSpinEdit1 = new QSpinBox(this);
    // The range has to come before the value: a spin box starts with a maximum of 99 and would cut
    // 200 down to that.
    CSpinEdit1->setRange(0, cfg::kMaxUserTimeMs);
    CSpinEdit1->setSingleStep(1);
    // Set before the signal is connected, so building the window does not write to the state.
    CSpinEdit1->setValue(200);
    CSpinEdit1->setGeometry(146, 30, 74, 24);
    connect(CSpinEdit1, &QSpinBox::valueChanged, this, [this] { CSpinEdit1Change(); });
}

void TFormTimeSize::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

// Accepting, rejecting and closing the dialog all hide it, so each of them stores the time. The
// result of FormDeactivate is dropped here; it reports a failed write itself.
void TFormTimeSize::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    FormDeactivate();
}

void TFormTimeSize::FormActivate() {
    if (FormAdmin) PlaceBesideAdmin(this, FormAdmin->SpeedButton7);
    const auto& s = records().State;
    // A stored 350 is shown as 350, a stored 150 as 200. If the box held another number before,
    // valueChanged fires and CSpinEdit1Change writes the shown one into the state.
    CSpinEdit1->setValue(s.userTimeMs > 200 ? s.userTimeMs : 200);
}

// Follows each change while the window is open. It can switch the user time off but not on: typing
// 350 into an emptied box passes through 3 and 35, which clear the flag, and FormDeactivate sets
// it again on closing.
void TFormTimeSize::CSpinEdit1Change() {
    auto& s = records().State;
    const int v = CSpinEdit1->value();
    if (v <= 200) s.userTimeActive = 0;
    s.userTimeMs = v;
    if (FormMain) FormMain->ShowUserStimulusItem(v);
}

bool TFormTimeSize::FormDeactivate() {
    auto& s = records().State;
    const int v = CSpinEdit1->value();
    if (FormMain) FormMain->ShowUserStimulusItem(v);
    // The limit itself counts as off: 200 clears the flag, 201 sets it and is kept as the user
    // time. The state is settled before the write below, which takes its values from it.
    if (v <= 200) {
        s.userTimeActive = 0;
    } else {
        s.userTimeMs = v;
        s.userTimeActive = 1;
    }
    // The main window's selected item goes into the file; the index in the state stands in when
    // there is no main window.
    const int item = FormMain ? FormMain->RadioGroupStimuls->itemIndex() : s.stimulusIndex;
    const cfg::WriteResult w = cfg::writeTimeSizeStimuls(item, s);
    // A failed write does not undo the state: the new time holds for this run.
    if (!w.ok) plat::showMessage(w.message());
    return w.ok;
}

// ---- display options ---------------------------------------------------------------------------

TFormQantityScr::TFormQantityScr(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Отображение информации "));
    setFixedSize(409, 298);
    setFont(QFont(QStringLiteral("Tahoma")));
    auto* g1 = new QGroupBox(QStringLiteral("Дисплей и принтер"), this);
    g1->setGeometry(8, 8, 393, 150);
    RadioButton1 = new QRadioButton(QStringLiteral("Поля зрения OD и OS"), g1);
    RadioButton1->setGeometry(12, 24, 370, 20);
    (new QLabel(QStringLiteral("Сенсомоторная реакция OD и OS"), g1))->setGeometry(32, 46, 350, 16);
    RadioButton2 = new QRadioButton(QStringLiteral("Поле зрения и сенсомоторная реакция  OD"), g1);
    RadioButton2->setGeometry(12, 84, 370, 20);
    (new QLabel(QStringLiteral("Поле зрения и сенсомоторная реакция OS"), g1))->setGeometry(32, 106, 350, 16);
    auto* g2 = new QGroupBox(QStringLiteral("Только для принтера"), this);
    g2->setGeometry(8, 166, 393, 70);
    CheckBox1 = new QCheckBox(QStringLiteral("Печатать результаты сенсомоторной реакции"), g2);
    CheckBox1->setGeometry(12, 28, 370, 20);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("Принять"));
    SpeedButton1->setGeometry(8, 250, 393, 36);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TFormQantityScr::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TFormQantityScr::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    FormDeactivate();
}

void TFormQantityScr::FormActivate() {
    if (FormAdmin) PlaceBesideAdmin(this, FormAdmin->SpeedButton2);
    const auto& s = records().State;
    // Any other mode leaves the radio buttons as they were.
    if (s.displayMode == 0) {
        RadioButton1->setChecked(true);
    } else if (s.displayMode == 1) {
        RadioButton2->setChecked(true);
    }
    CheckBox1->setChecked(s.printReaction != 0);
}

// Accepting hides the dialog, and hideEvent does the storing.
void TFormQantityScr::SpeedButton1Click() { accept(); }

bool TFormQantityScr::FormDeactivate() {
    auto& s = records().State;
    // The choices go into a copy that is written first, so the live state changes only once the
    // file has them.
    ExamState next = s;
    // Anything but the first button checked is stored as 1, including neither.
    next.displayMode = RadioButton1->isChecked() ? 0 : 1;
    next.printReaction = CheckBox1->isChecked() ? 1 : 0;
    const cfg::WriteResult w = cfg::writeScrInfo(next);
    if (!w.ok) {
        plat::showMessage(w.message());  // the values stay as they were
        return false;
    }
    s.displayMode = next.displayMode;
    s.printReaction = next.printReaction;
    // The redraw comes after the state is updated, so that the chart can be drawn with the new
    // mode.
    if (FormMain) FormMain->RedrawChart();
    return true;
}

}  // namespace lv
