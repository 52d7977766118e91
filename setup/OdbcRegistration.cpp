/*
 * Writes the archive's data source into unixODBC's configuration and reads an existing one back.
 * Registration looks for the driver, makes sure the ini file exists, selects the system or user
 * scope from the effective user id and only then writes the entries; a step that fails ends it
 * with a text in `detail`. The scope is a mode the ODBC library holds for the whole process, so
 * writing and reading each keep it in a ConfigMode object for just the length of their calls.
 */
#include "setup/OdbcRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sql.h>
#include <odbcinst.h>
#include <unistd.h>

namespace lv::setup {

namespace {

// The library numbers its error records from 1 and keeps at most eight. Call this straight after
// the failing call, since a further installer call replaces the records.
QString installerError() {
    QStringList parts;
    for (WORD i = 1; i <= 8; ++i) {
        DWORD code = 0;
        char text[SQL_MAX_MESSAGE_LENGTH] = {};
        WORD len = 0;
        if (SQLInstallerError(i, &code, text, sizeof text, &len) != SQL_SUCCESS) break;
        parts << QString::fromLocal8Bit(text);
    }
    return parts.isEmpty() ? QStringLiteral("библиотека ODBC причину не сообщила") : parts.join(QStringLiteral("; "));
}

// The library fills `list` with names that each end in a zero byte, and an empty name closes the
// list: from "SQLite3" the pointer moves 7 + 1 bytes to the next. The comparison is exact,
// including case.
bool driverInstalled(const QByteArray& driver) {
    char list[16384] = {};
    WORD used = 0;
    if (!SQLGetInstalledDrivers(list, sizeof list - 1, &used)) return false;
    for (const char* p = list; *p; p += qstrlen(p) + 1)
        if (driver == p) return true;
    return false;
}

// unixODBC's system folder: ODBCSYSINI, else the distribution's /etc.
QString systemFolder() {
    return qEnvironmentVariableIsSet("ODBCSYSINI") ? qEnvironmentVariable("ODBCSYSINI") : QStringLiteral("/etc");
}

QString iniFile(bool system) {
    if (system) return systemFolder() + QStringLiteral("/odbc.ini");
    // ODBCINI names the file itself, whereas ODBCSYSINI names a folder.
    if (qEnvironmentVariableIsSet("ODBCINI")) return qEnvironmentVariable("ODBCINI");
    return QDir::homePath() + QStringLiteral("/.odbc.ini");
}

// The file SQLWritePrivateProfileString writes "odbc.ini" into must exist beforehand.
bool ensureIniFile(bool system, QString* detail) {
    const QString path = iniFile(system);
    if (QFileInfo::exists(path)) return true;
    // Opening for writing would empty an existing file, so this is reached only when there is
    // none. An existing file that cannot be written passes here and fails at the write instead.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        // Every user reads the system's data sources, whatever root's umask.
        if (system) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return true;
    }
    if (detail) *detail = QStringLiteral("Не удаётся создать файл «%1»: %2").arg(path, f.errorString());
    return false;
}

// Puts the installer's mode back however the registration ends.
struct ConfigMode {
    // The destructor sets a fixed mode, not the one found here, so nested objects would lose the
    // outer one's scope.
    explicit ConfigMode(UWORD mode) { SQLSetConfigMode(mode); }
    ~ConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
};

}  // namespace

bool registerDataSource(const QString& name, const QString& driver, const QString& databaseFile, QString* detail) {
    const QByteArray n = name.toUtf8(), d = driver.toUtf8(), db = QFile::encodeName(databaseFile);
    if (!driverInstalled(d)) {
        if (detail) {
            *detail = QStringLiteral("Драйвер ODBC «%1» не зарегистрирован в «%2»").arg(driver, systemFolder() + QStringLiteral("/odbcinst.ini"));
            // Debian's package registers the driver under this name when it is installed.
            if (driver == kDataSourceDriver) *detail += QStringLiteral("; его устанавливает пакет Debian libsqliteodbc");
        }
        return false;
    }
    const bool system = ::geteuid() == 0;
    if (!ensureIniFile(system, detail)) return false;
    // Has to outlive the writes below. Among them the DSN goes first because it starts the section
    // afresh, and keys written before it would be lost.
    ConfigMode mode(system ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
    // Operators of one machine share the archive file: a save waits for another's lock instead of
    // failing at once, and a finished save is on the disk.
    if (!SQLWriteDSNToIni(n.constData(), d.constData()) ||
        !SQLWritePrivateProfileString(n.constData(), "Database", db.constData(), "odbc.ini") ||
        !SQLWritePrivateProfileString(n.constData(), "Timeout", "10000", "odbc.ini") ||
        !SQLWritePrivateProfileString(n.constData(), "SyncPragma", "FULL", "odbc.ini")) {
        if (detail) *detail = QStringLiteral("Не удаётся записать источник данных в «%1»: %2").arg(iniFile(system), installerError());
        return false;
    }
    return true;
}

namespace {

// A missing source or key gives the empty default, which callers take as "none".
QByteArray existingValue(const QString& name, const char* key) {
    ConfigMode mode(::geteuid() == 0 ? ODBC_SYSTEM_DSN : ODBC_BOTH_DSN);
    char value[1024] = {};
    const QByteArray n = name.toUtf8();
    SQLGetPrivateProfileString(n.constData(), key, "", value, sizeof value, "odbc.ini");
    return QByteArray(value).trimmed();
}

}  // namespace

QString existingDriver(const QString& name) { return QString::fromUtf8(existingValue(name, "Driver")); }

QString existingDatabase(const QString& name) { return QFile::decodeName(existingValue(name, "Database")); }

// An ini file may hold a library path instead of a name: "/usr/lib/odbc/libsqlite3odbc.so" matches
// by its file name.
bool isInstallersDriver(const QString& driver) {
    return driver.compare(kDataSourceDriver, Qt::CaseInsensitive) == 0 || QFileInfo(driver).fileName().startsWith(QLatin1String("libsqlite3odbc"));
}

}  // namespace lv::setup
