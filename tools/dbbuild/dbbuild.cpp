// Creates the archive database with its six tables and indexes, and stores the shipped methods
// when the archive holds none.
//   lorvane-dbbuild --sqlite FILE   the embedded archive: an SQLite file (made when missing)
//   lorvane-dbbuild --dsn NAME      any ODBC data source, e.g. a shared PostgreSQL archive
// Tables that already exist keep what they hold (a column once declared narrower is widened), and
// an archive that already holds methods keeps them: running it on a live archive loses nothing.
#include "archive/ArchiveSchema.h"
#include "methods/ShippedMethods.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: lorvane-dbbuild --sqlite FILE | --dsn DATA_SOURCE\n");
    return 2;
}

bool build(const QString& source, QString* error) {
    plat::Db db(source);
    if (!db.open()) {
        *error = db.lastError();
        return false;
    }
    if (db.engine() == plat::DbEngine::Unknown) {
        *error = QStringLiteral("the data source is neither SQLite nor PostgreSQL");
        return false;
    }
    return lv::createArchiveSchema(db, error) && lv::fillShippedMethods(db, QDate::currentDate(), error);
}

QString sqliteSource(const QString& file) {
    return QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=10000;SyncPragma=FULL").arg(file);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return usage();
    QString error;
    if (args[1] == QLatin1String("--dsn")) {
        if (!build(args[2], &error)) {
            std::fprintf(stderr, "lorvane-dbbuild: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (args[1] != QLatin1String("--sqlite")) return usage();
    const QString file = QFileInfo(args[2]).absoluteFilePath();
    if (file.contains(QLatin1Char(';')) || file.contains(QLatin1Char('}'))) {
        std::fprintf(stderr, "lorvane-dbbuild: the file name may not hold ';' or '}'\n");
        return 2;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file)) {
        if (!build(sqliteSource(file), &error)) {
            std::fprintf(stderr, "lorvane-dbbuild: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    // A new file is built aside and put in place whole.
    const QString tmp = file + QStringLiteral(".part");
    QFile::remove(tmp);
    if (!build(sqliteSource(tmp), &error) || !QFile::rename(tmp, file)) {
        QFile::remove(tmp);
        std::fprintf(stderr, "lorvane-dbbuild: %s\n", qPrintable(error.isEmpty() ? QStringLiteral("cannot create ") + file : error));
        return 1;
    }
    return 0;
}
