#pragma once
// The archive database connection: Qt SQL over the QODBC driver and unixODBC, reaching the
// archive through an ODBC data source ("Lorvane"). The same statements serve the SQLite3 ODBC
// driver and psqlODBC; this layer hides where they differ:
//  - column names are looked up without regard to case (PostgreSQL folds them to lower case);
//  - booleans come back as 0/1, "0"/"1", "t"/"f" or true/false depending on driver and options,
//    and a NULL reads as false, 0 or the empty text alike;
//  - the key the database gave a new row is read from that very insert (RETURNING on PostgreSQL,
//    last_insert_rowid() of this connection on SQLite), never as the largest key of the table.
// Values always travel as bound parameters ("?" placeholders); no caller text becomes SQL.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;

namespace plat {

enum class DbEngine { Unknown, Sqlite, Postgres };

class Db {
public:
    // dataSource: a data source name ("Lorvane"), optionally followed by ";KEY=VALUE" attributes
    // for the driver, or a DSN-less connection string that starts with "DRIVER=".
    explicit Db(QString dataSource = QStringLiteral("Lorvane"));
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool open();
    void close();
    bool isOpen() const;
    DbEngine engine() const { return engine_; }
    const QString& dataSource() const { return dataSource_; }

    // One transaction at a time; rollback() is safe to call when none is open or the link is gone.
    bool begin();
    // A transaction that reads and then writes. On SQLite it takes the write lock at once, waiting
    // for another connection's as long as the data source's Timeout allows: one that took the
    // lock only at its first write would fail at once when another connection wrote meanwhile.
    // Elsewhere the same as begin().
    bool beginWrite();
    bool commit();
    bool rollback();
    bool inTransaction() const { return inTransaction_; }

    // A statement without parameters (schema work); false with lastError() set.
    bool exec(const QString& sql);

    // Inserts one row and returns the key the database assigned to keyColumn of that row.
    // sql is "insert into T (...) values (?, ...)" without a RETURNING clause.
    std::optional<qint64> insertReturningKey(const QString& sql, const QVariantList& values,
                                             const QString& keyColumn);

    // After a failed insertReturningKey: true when the row went in but its key could not be read.
    bool lastFailureWasKey() const { return keyFailure_; }
    // After a failure: another connection held the database longer than the wait (SQLite's
    // "database is locked").
    bool lastFailureWasBusy() const { return busy_; }

    QString lastError() const { return lastError_; }
    void setLastError(const QString& e) { lastError_ = e; }
    const QString& connectionName() const { return connName_; }

private:
    friend class DbQuery;
    bool endTransaction(bool commit);
    void setError(const QSqlError& e);
    QString dataSource_;
    QString connName_;
    QString lastError_;
    DbEngine engine_ = DbEngine::Unknown;
    bool inTransaction_ = false;
    bool explicitTransaction_ = false;  // begun and ended by statements, not by the driver
    bool keyFailure_ = false;
    bool busy_ = false;
};

// One statement on a Db, forward-only.
class DbQuery {
public:
    explicit DbQuery(Db& db);
    ~DbQuery();
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;

    bool prepare(const QString& sql);
    void bind(const QVariant& value);  // next "?" in order
    bool exec();                       // prepare + bind first
    bool exec(const QString& sql, const QVariantList& values);
    bool next();
    int numRowsAffected() const;
    QString lastError() const { return lastError_; }

    // Column access by name, case ignored; an unknown column reads as NULL.
    int column(const QString& name) const;
    int columnCount() const;
    bool has(const QString& name) const { return column(name) >= 0; }
    bool isNull(const QString& name) const;
    QVariant value(const QString& name) const;
    QString text(const QString& name) const;      // NULL -> ""
    qint64 integer(const QString& name) const;     // NULL or not a number -> 0
    bool boolean(const QString& name) const;       // NULL -> false
    QVariant value(int column) const;

private:
    void fail();
    Db& db_;
    std::unique_ptr<QSqlQuery> q_;
    QString lastError_;
};

// Reads a driver's boolean however it arrives: true, 1, "1", "t", "true", "y", "yes", "-1".
bool variantToBool(const QVariant& v);

}  // namespace plat
