#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace plat {

namespace {
std::vector<std::string> g_args;
int g_lockFd = -1;
bool g_throws = false;

std::string lockDir() {
    if (const char* d = std::getenv("LORVANE_LOCK_DIR"); d && *d) return d;
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return d;
    return "/tmp";
}
}  // namespace

void rememberArguments(int argc, char** argv) {
    g_args.assign(argv, argv + argc);
}

std::string instanceLockPath(const std::string& name) {
    // Per user: the user id is part of the name; the lock dies with the process.
    return lockDir() + "/lorvane-" + std::to_string(::getuid()) + "-" + name + ".lock";
}

bool acquireInstanceLock(const std::string& name) {
    if (g_lockFd >= 0) return true;
    // A restart in place hands its lock over open: take it back.
    if (const char* handed = std::getenv("LORVANE_LOCK_FD")) {
        const int fd = std::atoi(handed);
        ::unsetenv("LORVANE_LOCK_FD");
        if (fd > 2 && ::fcntl(fd, F_GETFD) >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            g_lockFd = fd;
            return true;
        }
    }
    std::string path = instanceLockPath(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_lockFd = fd;
    return true;
}

void releaseInstanceLock() {
    if (g_lockFd < 0) return;
    ::flock(g_lockFd, LOCK_UN);
    ::close(g_lockFd);
    g_lockFd = -1;
}

void setExitThrows(bool on) { g_throws = on; }

bool restartInPlace() {
    if (g_throws) throw ProcessExit{0, true};
    std::fflush(nullptr);
    std::vector<char*> argv;
    for (auto& a : g_args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (g_lockFd >= 0) {
        ::fcntl(g_lockFd, F_SETFD, 0);  // the lock stays held across the exec
        ::setenv("LORVANE_LOCK_FD", std::to_string(g_lockFd).c_str(), 1);
    }
    if (!g_args.empty()) ::execv("/proc/self/exe", argv.data());
    if (g_lockFd >= 0) ::fcntl(g_lockFd, F_SETFD, FD_CLOEXEC);
    ::unsetenv("LORVANE_LOCK_FD");
    return false;
}

void exitNow(int code) {
    if (g_throws) throw ProcessExit{code, false};
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _exit skips LeakSanitizer's check at the end of the process: the sanitizer build runs it here
    // (a leak ends the process with its report).
    __lsan_do_leak_check();
#endif
    ::_exit(code);
}

}  // namespace plat
