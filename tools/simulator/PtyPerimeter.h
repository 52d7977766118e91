#pragma once
// The simulated perimeter behind a pseudo-terminal, in real time.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/simulator/DeviceModel.h"

namespace lv::sim {

struct PtyOptions {
    double silentAfterS = -1;   // the device stops answering after this many seconds
    double silentForS = -1;     // ... and answers again after this long (default: for good)
    double garbageEveryMs = 0;  // a random byte from the device this often
    double unplugAfterS = -1;   // the pseudo-terminal closes after this many seconds
    double replugAfterS = -1;   // ... and a new one opens after this long (its path printed again)
    std::string link;           // a symbolic link kept pointing at the current slave
    FILE* log = stderr;
};

// Runs until SIGINT or SIGTERM (or the unplug without a replug). Returns the exit code.
int runPtyPerimeter(DeviceModel& device, const PtyOptions& opt);

}  // namespace lv::sim
