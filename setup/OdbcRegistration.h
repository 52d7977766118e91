#pragma once
// Registration of the archive's ODBC data source through unixODBC's installer library: a system
// data source when run as root, a user one otherwise (ODBCINI / ODBCSYSINI choose the files).
#include <QString>

namespace lv::setup {

inline const QString kDataSourceName = QStringLiteral("Lorvane");
inline const QString kDataSourceDriver = QStringLiteral("SQLite3");

// Writes the data source `name` for `driver` naming `databaseFile`. False, with the cause in
// `detail`, when the driver is not registered or the configuration cannot be written.
bool registerDataSource(const QString& name, const QString& driver, const QString& databaseFile, QString* detail = nullptr);

// The driver of an existing data source `name` where the workstation would find it (a user's
// own or the system's; the system's only, when run as root); empty when there is none.
QString existingDriver(const QString& name);
// The database file an existing data source `name` names, found the same way; empty when none.
QString existingDatabase(const QString& name);
// True when `driver` (a registered name or a library path) is the SQLite3 driver the installer
// registers.
bool isInstallersDriver(const QString& driver);

}  // namespace lv::setup
