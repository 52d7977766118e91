/*
 * Lets the user try fixation marks on the device before choosing one. A click in the radio group
 * sends that mark at once, but only the confirm button stores it in ExamState.
 * SpeedButtonPointFixedClick runs the window and then sends the stored mark, which undoes a trial
 * that was not confirmed.
 */
#include "device/windows/FormSizePoint.h"

#include <QApplication>
#include <QPushButton>
#include <QShowEvent>

#include "platform/Dialogs.h"
#include "platform/windows/MessageBoxes.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

TFormSizePoint* FormSizePoint = nullptr;

TFormSizePoint::TFormSizePoint(ExamState& state, std::function<void(int)> sendFixationMark, QWidget* parent)
    : QDialog(parent), s_(state), sendMark_(std::move(sendFixationMark)) {
    setWindowTitle(QStringLiteral("Размер точки фиксации"));
    setFixedSize(262, 106);
    RadioGroup1 = new plat::RadioGroup(QString(),
                                       {QStringLiteral("Центральная точка"), QStringLiteral("Малый крест"),
                                        QStringLiteral("Большой крест")},
                                       this);
    RadioGroup1->setGeometry(0, 0, 257, 73);
    RadioGroup1->setItemIndex(0);
    // Assigned after the first selection, so building the window cannot send a mark through it.
    RadioGroup1->onClick = [this] { RadioGroup1Click(); };
    SpeedButton1 = new QPushButton(QStringLiteral("Подтвердите"), this);
    SpeedButton1->setGeometry(0, 80, 257, 22);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TFormSizePoint::PlaceCentred() {
    QWidget* main = centreOn_ ? centreOn_ : parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (!main || main == this) return;
    const QRect m = main->frameGeometry();
    const QRect f = frameGeometry();
    // Half the size difference goes on each side: a frame 270 wide over one 1000 wide at x 100
    // lands at 465.
    move(m.x() + (m.width() - f.width()) / 2, m.y() + (m.height() - f.height()) / 2);
}

void TFormSizePoint::showEvent(QShowEvent* e) {
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // centring then would undo a move by the user.
    if (!e->spontaneous()) PlaceCentred();
    QDialog::showEvent(e);
}

void TFormSizePoint::RadioGroup1Click() {
    if (sendMark_) sendMark_(RadioGroup1->itemIndex());
}

void TFormSizePoint::SpeedButton1Click() {
    s_.fixationMark = uint8_t(RadioGroup1->itemIndex());
    accept();
}

void SpeedButtonPointFixedClick(ExamState& s, TFormSizePoint* form, const std::function<void(int)>& sendFixationMark) {
    if (s.deviceType == kDeviceShort) {
        plat::showMessage(QStringLiteral("Для сокращённого типа лорвейна размер точки фиксации не устанавливается"));
        return;
    }
    if (form) plat::execModal(*form);
    // Also after the close box: the perimeter goes back to the stored mark.
    if (sendFixationMark) sendFixationMark(s.fixationMark);
}

}  // namespace lv
