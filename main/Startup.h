#pragma once
// The program's start: the single-instance lock, the seventeen windows in their order, the message
// loop and the exit.

namespace lv {

// Creates the seventeen windows in their order; the main window's set-up runs to its end first.
void CreateWindows();
// A termination request (logout, system shut-down): the open windows closed, the shut-down
// routine, exit code 1.
void ShutDownOnTermination();
// The whole run; returns only when the lock is refused (exit code 1), otherwise ends the process.
int RunWorkstation(int argc, char** argv);

}  // namespace lv
