#include "methods/windows/SubMethodChoosers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "common/Records.h"
#include "methods/windows/MethodWindowsHost.h"

namespace lv {

namespace {

QFont chooserFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    return f;
}

// The slot being chosen for and how many of its sub-methods can be shown; a slot number or a
// count out of range (a damaged menu file) shows nothing rather than reading past the slots.
int slotOrMinus(const ExamState& s) { return s.currentSlot < kMenuSlots ? int(s.currentSlot) : -1; }

int shownItems(const ExamState& s, const MethodMenuSlots& m) {
    const int slot = slotOrMinus(s);
    if (slot < 0) return 0;
    return std::min<int>(m.submenuCount[slot], kSubmenus);
}

void clearChoice(MethodMenuSlots& m) {
    for (int i = 0; i < kMenuSlots; ++i) {
        m.chosen[i] = 0;
        for (int k = 0; k < kSubmenus; ++k) m.submenuChosen[i][k] = 0;
    }
}

// Both windows open centred on the main window. The active window is no guide: the window system
// may not have made the main window active, or given it back after the last chooser, and a dialog
// left without a place is centred on the screen.
void centreOnOpener(QWidget& w) {
    QWidget* main = methodWindowsHost() ? methodWindowsHost()->mainWindow() : nullptr;
    QWidget* opener = main                ? main
                      : w.parentWidget() ? w.parentWidget()->window()
                                         : QApplication::activeWindow();
    if (!opener || opener == &w) return;
    const QRect g = opener->frameGeometry();
    w.move(g.center() - QPoint(w.width() / 2, w.height() / 2));
}

}  // namespace

// One of five.

TFormMenuMeasurment::TFormMenuMeasurment(QWidget* parent)
    : TFormMenuMeasurment(records().State, records().Slots, parent) {}

TFormMenuMeasurment::TFormMenuMeasurment(ExamState& state, MethodMenuSlots& menu, QWidget* parent)
    : QDialog(parent), s_(state), m_(menu) {
    build();
}

void TFormMenuMeasurment::build() {
    setObjectName(QStringLiteral("FormMenuMeasurment"));
    setFont(chooserFont());
    setFixedSize(kDesignedWidth, kDesignedHeight);
    static constexpr int kTops[kSubmenus] = {3, 28, 53, 78, 103};
    for (int k = 0; k < kSubmenus; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(k + 1));
        b->setGeometry(4, kTops[k], 229, 22);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, k] { SpeedButtonClick(k + 1); });
        SpeedButton[size_t(k)] = b;
    }
}

void TFormMenuMeasurment::showEvent(QShowEvent* e) {
    if (!active_) FormActivate();
    QDialog::showEvent(e);
}

void TFormMenuMeasurment::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (active_) FormDeactivate();
}

void TFormMenuMeasurment::FormActivate() {
    active_ = true;
    fullHeight_ = height();
    setWindowTitle(s_.currentMethodCaption);
    const int slot = slotOrMinus(s_);
    const int n = shownItems(s_, m_);
    for (auto* b : SpeedButton) b->hide();
    for (int k = 0; k < n; ++k) {
        SpeedButton[size_t(k)]->setText(m_.submenuName[slot][k]);
        SpeedButton[size_t(k)]->show();
    }
    // No empty rows of buttons below the last one.
    setFixedHeight(fullHeight_ - 25 * (kSubmenus - n));
    centreOnOpener(*this);
}

void TFormMenuMeasurment::FormDeactivate() {
    active_ = false;
    setFixedHeight(fullHeight_);
}

void TFormMenuMeasurment::SpeedButtonClick(int k) {
    const int slot = slotOrMinus(s_);
    if (slot < 0 || k < 1 || k > kSubmenus) return;
    clearChoice(m_);
    m_.submenuChosen[slot][k - 1] = 1;
    m_.chosen[slot] = 1;
    s_.currentMethodId = m_.methodId[slot];
    accept();
}

// Any of five.

TFormSetMeasurFix::TFormSetMeasurFix(QWidget* parent) : TFormSetMeasurFix(records().State, records().Slots, parent) {}

TFormSetMeasurFix::TFormSetMeasurFix(ExamState& state, MethodMenuSlots& menu, QWidget* parent)
    : QDialog(parent), s_(state), m_(menu) {
    build();
}

void TFormSetMeasurFix::build() {
    setObjectName(QStringLiteral("FormSetMeasurFix"));
    setFont(chooserFont());
    setFixedSize(kDesignedWidth, kDesignedHeight);
    static constexpr int kTops[kSubmenus] = {8, 38, 70, 98, 128};
    for (int k = 0; k < kSubmenus; ++k) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
        c->setGeometry(8, kTops[k], 185, 22);
        CheckBox[size_t(k)] = c;
    }
    SpeedButton1 = new QPushButton(QStringLiteral("Принять"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(8, 156, 185, 29);
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TFormSetMeasurFix::showEvent(QShowEvent* e) {
    if (!active_) FormActivate();
    QDialog::showEvent(e);
}

void TFormSetMeasurFix::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (active_) FormDeactivate();
}

void TFormSetMeasurFix::FormActivate() {
    active_ = true;
    fullHeight_ = height();
    setWindowTitle(s_.currentMethodCaption);
    const int slot = slotOrMinus(s_);
    const int n = shownItems(s_, m_);
    // The ticks stay as they were left, whatever slot they were for.
    for (auto* c : CheckBox) c->hide();
    for (int k = 0; k < n; ++k) {
        CheckBox[size_t(k)]->setText(m_.submenuName[slot][k]);
        CheckBox[size_t(k)]->show();
    }
    centreOnOpener(*this);
}

void TFormSetMeasurFix::FormDeactivate() {
    active_ = false;
    setFixedHeight(fullHeight_);
}

void TFormSetMeasurFix::SpeedButton1Click() {
    const int slot = slotOrMinus(s_);
    if (slot < 0) return;
    clearChoice(m_);
    // Hidden boxes give no flag, whatever tick they keep.
    const int n = shownItems(s_, m_);
    bool any = false;
    for (int k = 0; k < n; ++k) {
        const bool ticked = CheckBox[size_t(k)]->isChecked();
        m_.submenuChosen[slot][k] = ticked ? 1 : 0;
        any = any || ticked;
    }
    m_.chosen[slot] = any ? 1 : 0;
    s_.currentMethodId = m_.methodId[slot];
    accept();
}

}  // namespace lv
