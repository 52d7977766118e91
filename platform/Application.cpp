/*
 * Catches whatever event dispatch throws and turns it into an error box.
 */
#include "platform/Application.h"

#include <exception>

#include "platform/Dialogs.h"

namespace plat {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showErrorBox(QString());
    }
    // Reached only after a caught exception: the event counts as not handled, whatever the
    // receiver had already done.
    return false;
}

void showErrorBox(const QString& text) { messageBox(text, applicationTitle(), Buttons::Ok, Icon::Error); }

}  // namespace plat
