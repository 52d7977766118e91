#pragma once
// What the main-window tests share: virtual time installed as the program's clock, the scripted
// services, a working folder made from the shipped one and a private archive.
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "archive/ArchiveSchema.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Sound.h"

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

// Scripted messages, recorded sound and exits that throw, for the life of a fixture.
struct ScriptedServices {
    plat::ScriptedMessages msgs;
    plat::RecordingSound sound;
    ScriptedServices() {
        plat::setMessages(&msgs);
        plat::setSound(&sound);
        plat::setExitThrows(true);
    }
    ~ScriptedServices() {
        plat::setExitThrows(false);
        plat::setSound(nullptr);
        plat::setMessages(nullptr);
    }
};

// The shipped working folder copied into dir, made the current folder, without the LED test at
// start-up.
inline void enterWorkingFolder(const QString& dir) {
    copyShippedFolder(dir);
    QDir::setCurrent(dir);
    QFile t("TestLorvane.cfg");
    ASSERT_TRUE(t.open(QIODevice::ReadWrite));
    t.write(QByteArray(1, char(3)));
}

// An empty SQLite archive Lorvane.db in dir; sets its data source.
inline void createArchive(const QString& dir, QString& source) {
    source = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000").arg(QDir(dir).filePath("Lorvane.db"));
    plat::Db db(source);
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();
    QString error;
    ASSERT_TRUE(lv::createArchiveSchema(db, &error)) << error.toStdString();
}

}  // namespace lvtest
