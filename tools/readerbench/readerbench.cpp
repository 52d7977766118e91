// Measures the serial reading loop as the device link runs it: polling every millisecond with
// nothing to read (CPU share of one core), and the time from a byte written into a
// pseudo-terminal to its arrival in the read handler on the window thread.
//   lorvane-readerbench [idle-seconds] [latency-samples]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <pty.h>
#include <random>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/SerialLine.h"

namespace {
// User plus system time of the whole process, all threads included, so a reader running on its own
// thread counts too. Only the difference between two calls is of use here.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int samples = argc > 2 ? std::atoi(argv[2]) : 1000;

    int master, slave;
    char name[128];
    termios t{};
    // Raw mode passes bytes unchanged and without echo; otherwise the terminal could alter them or
    // hold them back until a line end.
    cfmakeraw(&t);
    // Fills in name with the path of the slave side, which the serial line then opens by name like
    // a real port. The master stays open as the sending end.
    if (openpty(&master, &slave, name, &t, nullptr) != 0) return 2;
    ::close(slave);
    auto line = plat::makePosixSerialLine(name);
    plat::LineSettings s;
    // getState() fills s first, so the settings not changed below keep the line's own values. A
    // pseudo-terminal doesn't pace bytes by the baud rate, so 4800 adds nothing to the latency.
    if (!line->open() || !line->getState(s)) return 3;
    s.baudRate = 4800; s.byteSize = 8; s.stopBits = 2;
    line->setState(s);

    long cycles = 0;
    // The time at which the byte under way was sent, or -1 when there is none. The timer sets it
    // and the read handler clears it without a lock, so both must run on the same thread.
    int64_t sentAtUs = -1;
    std::vector<double> latenciesMs;
    auto* l = line.get();
    auto loop = plat::clock().startReader(
        [l]() -> std::optional<plat::ReadCycle> {
            plat::ReadCycle c;
            if (!l->queueStatus(c.errors, c.stat)) return std::nullopt;
            c.modemStatus = l->modemStatus();
            // Takes just as many bytes as the queue reported, so an idle cycle reads none.
            for (uint32_t i = 0; i < c.stat.inQueue; ++i) {
                char b;
                if (l->readByte(b)) c.bytes.push_back(b);
            }
            return c;
        },
        [&](const plat::ReadCycle& c) {
            ++cycles;
            if (!c.bytes.empty() && sentAtUs >= 0) {
                latenciesMs.push_back((plat::clock().nowUs() - sentAtUs) / 1000.0);
                sentAtUs = -1;
            }
        });

    // Idle phase.
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double secs = wall.elapsed() / 1000.0;
    // CPU time over wall time: 0.2 s used in 10 s is 2.00%.
    std::printf("idle: %.1f s, %ld cycles (%.0f/s), CPU %.2f%% of one core\n", secs, cycles, cycles / secs,
                100.0 * cpu / secs);

    // Latency phase: one byte at a random moment, wait for it, repeat.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> gap(2, 9);
    QTimer sender;
    sender.setSingleShot(true);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        if ((int)latenciesMs.size() >= samples) {
            app.quit();
            return;
        }
        // A new byte goes out only after the last one has arrived, so a sample can't be matched to
        // the wrong byte. The time is taken before the write, which therefore counts in the
        // latency.
        if (sentAtUs < 0) {
            sentAtUs = plat::clock().nowUs();
            char b = 'A';
            if (::write(master, &b, 1) != 1) app.quit();
        }
        sender.start(gap(rng));
    });
    sender.start(5);
    app.exec();
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // Needs sorted samples, and at least one: size() - 1 would wrap round on an empty list. With
    // 1000 samples 0.95 picks index 950.
    auto pct = [&](double p) { return latenciesMs[std::min(latenciesMs.size() - 1, size_t(p * latenciesMs.size()))]; };
    if (!latenciesMs.empty())
        std::printf("latency over %zu bytes: median %.2f ms, p95 %.2f ms, max %.2f ms\n", latenciesMs.size(),
                    pct(0.5), pct(0.95), latenciesMs.back());
    // Stops the reader while the line and the variables its two functions refer to still exist.
    loop->stop();
    return 0;
}
