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

// Catches SIGTERM, SIGINT and SIGHUP (a logout or a service stop) from here on: until onTermination,
// while the program has nothing to write yet, a request ends the process at once with `code`
// instead of by the signal's default action. The program's first call.
void catchTermination(int code);

// From here on a termination request runs `handler` on the window thread, so the program can shut
// down as after its exit button.
void onTermination(std::function<void()> handler);

// Shows the standard error box for an exception text (empty for an unknown exception).
void showErrorBox(const QString& text);

}  // namespace plat
