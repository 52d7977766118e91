#pragma once
// What the main-window tests share: virtual time installed as the program's clock, and a working
// folder made from the shipped one.
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace lvtest {

struct VirtualTime {
    plat::VirtualClock vc;
    VirtualTime() { plat::setClock(&vc); }
    ~VirtualTime() { plat::setClock(nullptr); }
};

inline QString shippedFolder() { return QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/Work"; }

// Copies every file of the shipped working folder into dir.
inline void copyShippedFolder(const QString& dir) {
    for (const QString& f : QDir(shippedFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shippedFolder() + "/" + f, QDir(dir).filePath(f))) << f.toStdString();
}

}  // namespace lvtest
