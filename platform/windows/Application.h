#pragma once
// The application object: an error escaping an event handler is shown in an error box and the
// message loop goes on, as the window library does.
#include <QApplication>
#include <functional>

namespace plat {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `handler` on the window thread when the process is asked to end (SIGTERM, SIGINT, SIGHUP:
// a logout or a service stop), so the program can shut down as after its exit button.
void onTermination(std::function<void()> handler);

// Shows the standard error box for an exception text (empty for an unknown exception).
void showErrorBox(const QString& text);

}  // namespace plat
