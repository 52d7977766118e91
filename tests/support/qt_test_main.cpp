// Test main: GoogleTest inside a headless QApplication, so widgets and painters work without a display.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LORVANE_SOURCE_DIR", LORVANE_SOURCE_DIR, 0);
    setenv("LORVANE_BINARY_DIR", LORVANE_BINARY_DIR, 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
