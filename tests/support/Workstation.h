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

inline QString shippedArchive() { return QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/Data/Lorvane.db"; }

// A copy of the shipped archive in dir/Data, reached as the data source "Lorvane" through a private
// ODBC configuration in dir/odbc, as tools/dev/start.sh sets it up.
inline void useShippedArchive(const QString& dir) {
    const QDir d(dir);
    ASSERT_TRUE(d.mkpath("Data") && d.mkpath("odbc"));
    ASSERT_TRUE(QFile::copy(shippedArchive(), d.filePath("Data/Lorvane.db")));
    ASSERT_TRUE(QFile::copy("/etc/odbcinst.ini", d.filePath("odbc/odbcinst.ini")));
    QFile ini(d.filePath("odbc/odbc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Lorvane]\nDriver=SQLite3\nDatabase=%1\nTimeout=10000\n")
                  .arg(d.filePath("Data/Lorvane.db"))
                  .toUtf8());
    ini.close();
    qputenv("ODBCSYSINI", d.filePath("odbc").toLocal8Bit());
    qputenv("ODBCINI", d.filePath("odbc/odbc.ini").toLocal8Bit());
}

}  // namespace lvtest
