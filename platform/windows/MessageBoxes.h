#pragma once
// The message service's boxes and modal windows: Qt's message box for a message, exec() for a
// window; a test's service answers both instead.
class QDialog;

namespace plat {

// Makes the message boxes the program's messages; run once, after the application object exists.
void useMessageBoxes();

// Shows a window modally through the message service and returns its result code.
int execModal(QDialog& dialog);

}  // namespace plat
