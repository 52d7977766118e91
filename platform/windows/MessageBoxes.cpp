/*
 * Answers the program's messages with Qt message boxes and runs its dialogs modally.
 * useMessageBoxes installs the one QtMessages object as the message service; after that the free
 * execModal reaches dialog.exec() through messages(), so replacing the service replaces both the
 * boxes and the windows.
 */
#include "platform/windows/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/Dialogs.h"

namespace plat {

// The message service answers "not shown" with 0.
static_assert(QDialog::Rejected == 0);

namespace {

class QtMessages : public MessageService {
public:
    Answer message(const QString& text, const QString& caption, Buttons buttons, Icon icon) override {
        trace(QStringLiteral("message box: ") + text);
        // With no active window the parent is null and the box stands on its own.
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption.isEmpty() ? applicationTitle() : caption);
        box.setText(text);
        switch (icon) {
            case Icon::Information: box.setIcon(QMessageBox::Information); break;
            case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
            case Icon::Error: box.setIcon(QMessageBox::Critical); break;
            case Icon::Question: box.setIcon(QMessageBox::Question); break;
            case Icon::None: break;
        }
        if (buttons == Buttons::YesNo || buttons == Buttons::NoYes) {
            QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
            QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
            // YesNo and NoYes differ only in the button that Enter presses; the order of adding is
            // the same.
            box.setDefaultButton(buttons == Buttons::NoYes ? no : yes);
            // Escape or closing the box counts as No, so the caller gets an answer either way.
            box.setEscapeButton(no);
            box.exec();
            // The clicked button is compared because exec() gives no standard button code for
            // buttons added by text and role.
            return box.clickedButton() == yes ? Answer::Yes : Answer::No;
        }
        if (buttons == Buttons::OkCancel) {
            QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
            box.setDefaultButton(ok);
            box.setEscapeButton(cancel);
            box.exec();
            return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
        }
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return Answer::Ok;
    }

    int execModal(QDialog& dialog, const QString& caption) override {
        trace(QStringLiteral("window: ") + caption);
        return dialog.exec();
    }
};

}  // namespace

void useMessageBoxes() {
    // Static, so the object is still there for messages after this call returns.
    static QtMessages boxes;
    setMessageBoxes(&boxes);
}

int execModal(QDialog& dialog) { return messages().execModal(dialog, dialog.windowTitle()); }

}  // namespace plat
