#pragma once
// The application object: an error escaping an event handler is shown in an error box and the
// message loop goes on, as the window library does.
#include <QApplication>

namespace plat {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the standard error box for an exception text (empty for an unknown exception).
void showErrorBox(const QString& text);

}  // namespace plat
