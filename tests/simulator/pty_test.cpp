// lorvane-sim as a child process, over a real pseudo-terminal.
#include <gtest/gtest.h>

#include "platform/SerialLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Every wait ends on what it waits for; the bound only stops a broken run, far above any delay
// of a loaded machine.
constexpr int kPatienceMs = 20000;

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            static std::string exe = LORVANE_SIM_EXE;
            argv.push_back(exe.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~SimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // The first line the simulator prints: the slave's path.
    std::string firstLine(int timeoutMs) {
        std::string line;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }
    // SIGTERM, then the exit code; -1 when it did not end within timeoutMs.
    int terminate(int timeoutMs) {
        kill(pid_, SIGTERM);
        return waitExit(timeoutMs);
    }
    int waitExit(int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            usleep(10000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// Sends a poll and returns the status byte, or -1 when no 'A' and status came.
int poll(int fd) {
    const unsigned char a = 'A';
    if (write(fd, &a, 1) != 1) return -1;
    std::vector<unsigned char> got;
    const auto end = Clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (Clock::now() < end && got.size() < 2) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        unsigned char c;
        if (read(fd, &c, 1) == 1) got.push_back(c);
    }
    if (got.size() != 2 || got[0] != 'A') return -1;
    return got[1];
}

// Polls until the status matches mask/want; the time it took in ms, or -1.
int pollUntil(int fd, int mask, int want, int timeoutMs = kPatienceMs) {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
        const int s = poll(fd);
        if (s >= 0 && (s & mask) == want)
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }
    return -1;
}

}  // namespace

TEST(SimPty, AnswersPollsLightsTheLampAndPresses) {
    char logPath[] = "/tmp/lorvane-sim-test-XXXXXX";
    const int logFd = mkstemp(logPath);
    ASSERT_GE(logFd, 0);
    ::close(logFd);

    SimProcess sim({"--seed", "5", "--log", logPath});
    const std::string path = sim.firstLine(kPatienceMs);
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);

    EXPECT_EQ(poll(fd), 0x00);
    const unsigned char stim[] = {'D', 40, 0};  // quadrant 0, slot 0, brightest
    ASSERT_EQ(write(fd, stim, sizeof stim), 3);
    EXPECT_GE(pollUntil(fd, 0x01, 0x01), 0);
    EXPECT_GE(pollUntil(fd, 0x05, 0x05), 0) << "the patient never pressed";
    EXPECT_GE(pollUntil(fd, 0x05, 0x01), 0) << "the patient never released";
    const unsigned char off = 'Z';
    ASSERT_EQ(write(fd, &off, 1), 1);
    EXPECT_GE(pollUntil(fd, 0x01, 0x00), 0);
    ::close(fd);

    EXPECT_EQ(sim.terminate(kPatienceMs), 0);

    std::ifstream in(logPath);
    std::stringstream all;
    all << in.rdbuf();
    const std::string log = all.str();
    unlink(logPath);
    EXPECT_NE(log.find(" rx 0x44 'D'"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find(" tx 0x41 'A'"), std::string::npos);
    EXPECT_NE(log.find("button pressed"), std::string::npos);
    EXPECT_NE(log.find("lamp off"), std::string::npos);
    // Each line starts with its time in seconds.
    double first = -1;
    EXPECT_EQ(std::sscanf(log.c_str(), "%lf", &first), 1);
    EXPECT_GE(first, 0);
}

// The platform's own serial line against the simulator: settings, a poll, closing and reopening
// as a reconnection does, and the hang-up when the simulator unplugs.
TEST(SimPty, PlatformLineReopensAndSeesTheUnplug) {
    // The two rounds below take milliseconds; the unplug leaves them seconds on a loaded machine.
    SimProcess sim({"--unplug-after", "5", "--log", "/dev/null"});
    const std::string path = sim.firstLine(kPatienceMs);
    ASSERT_FALSE(path.empty());
    auto line = plat::makePosixSerialLine(path);

    auto pollOnce = [&]() -> int {
        if (!line->writeByte('A')) return -1;
        const auto end = Clock::now() + std::chrono::milliseconds(kPatienceMs);
        uint32_t errors = 0;
        plat::ComStat stat;
        while (Clock::now() < end) {
            if (!line->queueStatus(errors, stat)) return -1;
            if (stat.inQueue >= 2) {
                char a = 0, s = 0;
                if (!line->readByte(a) || !line->readByte(s) || a != 'A') return -1;
                return uint8_t(s);
            }
            usleep(1000);
        }
        return -1;
    };

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(line->open()) << round;
        plat::LineSettings s;
        s.baudRate = 4800;
        s.byteSize = 8;
        s.stopBits = 2;
        s.rts = true;
        ASSERT_TRUE(line->setState(s));
        line->purge();
        EXPECT_EQ(pollOnce(), 0x00) << round;
        line->close();
    }

    ASSERT_TRUE(line->open());
    uint32_t errors = 0;
    plat::ComStat stat;
    const auto end = Clock::now() + std::chrono::milliseconds(kPatienceMs);
    bool gone = false;
    while (Clock::now() < end && !gone) {
        gone = !line->queueStatus(errors, stat);
        usleep(5000);
    }
    EXPECT_TRUE(gone) << "the unplug was not seen";
    line->close();
    EXPECT_EQ(sim.waitExit(kPatienceMs), 0);
}
