// Test main: GoogleTest inside a headless QApplication, so widgets and painters work without a display.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/windows/MessageBoxes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LORVANE_SOURCE_DIR", LORVANE_SOURCE_DIR, 0);
    setenv("LORVANE_BINARY_DIR", LORVANE_BINARY_DIR, 0);
    // The single-instance lock of this process and of the programs it starts lives in a folder of
    // its own: a test never takes the user's lock, nor one of a parallel run.
    QTemporaryDir lockDir(QDir::tempPath() + "/lorvane-test-lock-XXXXXX");
    if (!lockDir.isValid()) return 2;
    setenv("LORVANE_LOCK_DIR", lockDir.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    plat::useMessageBoxes();  // a test that sets no message service of its own gets the program's boxes
    return RUN_ALL_TESTS();
}
