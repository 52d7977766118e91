#pragma once
// Process services: the single-instance lock, the restart in place and the immediate exit.
#include <string>

namespace plat {

// Remembers the program's arguments for restartInPlace().
void rememberArguments(int argc, char** argv);

// Takes the per-user lock of that name (a file lock in the runtime folder, released when the
// process dies; handed on by restartInPlace). False when another process holds it.
bool acquireInstanceLock(const std::string& name);
void releaseInstanceLock();
// The lock file behind a name (per user, in the runtime folder).
std::string instanceLockPath(const std::string& name);

// Replaces the running program by a fresh start of the same file with the same arguments. The
// single-instance lock passes to the fresh start without a moment in which nobody holds it.
// Returns only when the start failed (the lock is still held then).
bool restartInPlace();

// Ends the process at once with the code; no shut-down processing runs.
[[noreturn]] void exitNow(int code);

// Where a test sees exitNow/restartInPlace instead of the process ending (throws ProcessExit).
struct ProcessExit {
    int code;
    bool restart;
};
void setExitThrows(bool on);

}  // namespace plat
