/*
 * Runs a DeviceModel in real time behind a pseudo-terminal until a signal or a lasting unplug ends
 * it. Each pass of the loop applies the faults that are due, hands the host's bytes to the model,
 * writes out the answer bytes that are complete, and sleeps until the next event or new input. All
 * times are microseconds since the start on one monotonic clock, which keeps the timestamps given
 * to the model from going backwards.
 */
#include "tools/simulator/PtyPerimeter.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace lv::sim {

namespace {

// The handler does nothing but set this flag, as little else is allowed in a signal handler; the
// loop does the cleaning up.
volatile sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// Monotonic, so setting the system clock cannot stretch or shorten the simulated line's timing.
int64_t monoUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Pty {
    int master = -1;
    int slave = -1;  // our own handle: keeps the line settings and spares the master a hang-up
    std::string path;
};

bool openPty(Pty& p) {
    p.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (p.master < 0) return false;
    // Both calls must succeed before the slave side can be opened by name. On failure the master
    // is closed and set back to -1, so the caller has nothing to release.
    if (grantpt(p.master) != 0 || unlockpt(p.master) != 0) {
        ::close(p.master);
        p.master = -1;
        return false;
    }
    const char* name = ptsname(p.master);
    if (!name) {
        ::close(p.master);
        p.master = -1;
        return false;
    }
    p.path = name;
    p.slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (p.slave >= 0) {
        termios t{};
        if (tcgetattr(p.slave, &t) == 0) {
            // Raw mode stops the terminal layer from echoing bytes, waiting for whole lines or
            // translating characters, which would corrupt a binary protocol. The 4800 baud setting
            // does not pace a pseudo-terminal; the model's timestamps do that.
            cfmakeraw(&t);
            t.c_cflag |= CLOCAL | CREAD | CSTOPB;
            cfsetispeed(&t, B4800);
            cfsetospeed(&t, B4800);
            tcsetattr(p.slave, TCSANOW, &t);
        }
    }
    return true;
}

// Resetting both handles to -1 makes a second call harmless, as happens at exit after an unplug.
void closePty(Pty& p) {
    if (p.slave >= 0) ::close(p.slave);
    if (p.master >= 0) ::close(p.master);
    p.slave = p.master = -1;
}

void updateLink(const std::string& link, const std::string& target) {
    if (link.empty()) return;
    // The new link is made under a temporary name and renamed over the old one, so a host opening
    // the link finds either the old target or the new one. If symlink() fails, the old link stays.
    const std::string tmp = link + ".tmp";
    ::unlink(tmp.c_str());
    if (::symlink(target.c_str(), tmp.c_str()) == 0) ::rename(tmp.c_str(), link.c_str());
}

// Holds only a borrowed FILE pointer, so copies are cheap and share the stream. The device keeps a
// copy in its log callback, so the stream must stay open as long as the device may log. A null
// stream turns logging off.
class Logger {
public:
    explicit Logger(FILE* f) : f_(f) {}
    void operator()(const LogEvent& e) const {
        if (!f_) return;
        const double s = double(e.atUs) / 1e6;
        switch (e.kind) {
            case LogEvent::Received:
            case LogEvent::Sent: {
                char shown[8] = "";
                if (e.byte >= 0x20 && e.byte < 0x7F) std::snprintf(shown, sizeof shown, "'%c'", e.byte);
                std::fprintf(f_, "%12.6f %s 0x%02X %-3s %s\n", s, e.kind == LogEvent::Received ? "rx" : "tx", e.byte,
                             shown, e.text.c_str());
                break;
            }
            case LogEvent::Note: std::fprintf(f_, "%12.6f -- %s\n", s, e.text.c_str()); break;
        }
    }
    void note(int64_t atUs, const std::string& text) const { (*this)({LogEvent::Note, atUs, 0, text}); }

private:
    FILE* f_;
};

}  // namespace

// Returns 0 after a signal or an unplug with no replug, and 1 when a pseudo-terminal cannot be
// opened.
int runPtyPerimeter(DeviceModel& device, const PtyOptions& opt) {
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t block, waitMask;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    // The three stop signals stay blocked except inside ppoll(), which swaps in waitMask
    // atomically. One that arrives between the g_stop test and the wait therefore stays pending
    // and interrupts the wait instead of going unnoticed until the timeout.
    sigprocmask(SIG_BLOCK, &block, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGHUP);

    if (opt.log) setvbuf(opt.log, nullptr, _IOLBF, 0);
    Logger log(opt.log);
    device.setLog([log](const LogEvent& e) { log(e); });

    Pty pty;
    if (!openPty(pty)) {
        std::fprintf(stderr, "lorvane-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    updateLink(opt.link, pty.path);
    std::printf("%s\n", pty.path.c_str());
    std::fflush(stdout);

    const int64_t t0 = monoUs();
    auto now = [&] { return monoUs() - t0; };
    // A negative number of seconds means never, written as INT64_MAX so that it drops out of the
    // minimum below.
    auto at = [](double seconds) { return seconds < 0 ? INT64_MAX : int64_t(seconds * 1e6); };
    log.note(0, "listening on " + pty.path);

    int64_t silentOn = at(opt.silentAfterS);
    // Silence after 10 s for 5 s ends at 15,000,000 us; a negative duration makes it last.
    int64_t silentOff = silentOn == INT64_MAX || opt.silentForS < 0 ? INT64_MAX : silentOn + at(opt.silentForS);
    int64_t unplugAt = at(opt.unplugAfterS);
    int64_t replugAt = INT64_MAX;
    if (opt.garbageEveryMs > 0) device.setGarbageEvery(int64_t(opt.garbageEveryMs * 1000), 0);

    int code = 0;
    while (!g_stop) {
        int64_t t = now();
        // Each fault time is set to INT64_MAX once used, so it fires once.
        if (t >= silentOn) {
            device.setSilent(true, t);
            silentOn = INT64_MAX;
        }
        if (t >= silentOff) {
            device.setSilent(false, t);
            silentOff = INT64_MAX;
        }
        if (t >= unplugAt) {
            unplugAt = INT64_MAX;
            closePty(pty);
            log.note(t, "fault: unplugged, pseudo-terminal closed");
            if (opt.replugAfterS < 0) break;
            replugAt = t + at(opt.replugAfterS);
        }
        if (t >= replugAt) {
            replugAt = INT64_MAX;
            if (!openPty(pty)) {
                std::fprintf(stderr, "lorvane-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
                code = 1;
                break;
            }
            // The new terminal may have another path, so the link and the printed path are both
            // renewed.
            updateLink(opt.link, pty.path);
            std::printf("%s\n", pty.path.c_str());
            std::fflush(stdout);
            log.note(t, "plugged in again on " + pty.path);
        }

        if (pty.master >= 0) {
            unsigned char buf[256];
            for (;;) {
                const ssize_t n = ::read(pty.master, buf, sizeof buf);
                if (n <= 0) break;  // EAGAIN: nothing more; EIO: nobody has the line open
                t = now();
                // All bytes of one read share a timestamp; the model spreads them out by its byte
                // time.
                for (ssize_t i = 0; i < n; ++i) device.receive(buf[i], t);
            }
        }
        t = now();
        // Taken even while unplugged, so the model keeps advancing and old answers do not pile up
        // for the next connection.
        for (const OutByte& b : device.takeOutput(t)) {
            if (pty.master < 0) continue;  // unplugged: the bytes go nowhere
            // The master is non-blocking, so a full buffer makes the write fail at once instead of
            // stalling the loop.
            if (::write(pty.master, &b.byte, 1) != 1) log.note(t, "host not reading: byte dropped");
        }

        int64_t next = device.nextEventUs();
        for (int64_t f : {silentOn, silentOff, unplugAt, replugAt}) next = std::min(next, f);
        // An event already due gives a wait of 0, and the cap has the loop look again at least
        // every 200 ms. An event 2,292 us away becomes 0 s and 2,292,000 ns.
        int64_t waitUs = next == INT64_MAX ? 200000 : std::max<int64_t>(0, next - now());
        waitUs = std::min<int64_t>(waitUs, 200000);
        timespec ts{time_t(waitUs / 1000000), long(waitUs % 1000000) * 1000};
        pollfd p{pty.master, POLLIN, 0};
        // With no terminal open the count is 0 and this is a plain sleep that signals can still
        // interrupt.
        const int r = ppoll(&p, pty.master >= 0 ? 1 : 0, &ts, &waitMask);
        if (r > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) {
            // Nobody holds the line: wait a little instead of spinning on the hang-up.
            timespec pause{0, 5 * 1000 * 1000};
            ppoll(nullptr, 0, &pause, &waitMask);
        }
    }
    if (g_stop) log.note(now(), "stopped by signal");
    closePty(pty);
    if (!opt.link.empty()) ::unlink(opt.link.c_str());
    return code;
}

}  // namespace lv::sim
