/*
 * Keeps the event loop running after an exception and turns termination signals into an orderly
 * shutdown. The signal handler writes a byte to a socket pair, and a notifier on the other end
 * runs the program's handler from the event loop, where ordinary code may run.
 */
#include "platform/windows/Application.h"

#include <QSocketNotifier>
#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Dialogs.h"
#include "platform/windows/Interface.h"

namespace plat {

// The base constructor has run by now, which the fonts, style and translator set here need.
Application::Application(int& argc, char** argv) : QApplication(argc, argv) { prepareInterface(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showErrorBox(QString());
    }
    return false;
}

namespace {
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_handled = 0;    // onTermination's handler takes the requests
volatile sig_atomic_t g_earlyCode = 1;  // the exit code before that
void onSignal(int) {
    // _exit and write may be called from a signal handler; exit() and Qt calls may not.
    if (!g_handled) ::_exit(g_earlyCode);
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &b, 1);
}
void catchSignals() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}
}  // namespace

void catchTermination(int code) {
    g_earlyCode = code;
    catchSignals();
}

void onTermination(std::function<void()> handler) {
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    auto* n = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(n, &QSocketNotifier::activated, qApp, [handler = std::move(handler)] {
        char b;
        [[maybe_unused]] ssize_t r = ::read(g_signalPipe[0], &b, 1);
        handler();
    });
    // Set only once the socket and notifier exist; if the pair cannot be made, signals still end
    // the process with the early code.
    g_handled = 1;
    catchSignals();
}

void showErrorBox(const QString& text) { messageBox(text, applicationTitle(), Buttons::Ok, Icon::Error); }

}  // namespace plat
