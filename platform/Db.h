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
#include <QDeadlineTimer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;

namespace plat {

enum class DbEngine { Unknown, Sqlite, Postgres };

// What a data source names before anything connects: its driver, its file and its lock wait, the
// attributes of the string before those of the data source's configuration.
struct DataSourceInfo {
    QString name;                  // the data source's name; empty for a string without one
    QString driver;                // as the string or the data source names it
    QString database;              // its Database attribute (an SQLite source: the archive file)
    std::optional<int> timeoutMs;  // its Timeout attribute
    bool sqlite = false;           // the SQLite ODBC driver serves it
    // How long the driver waits for another connection's lock: the Timeout, or the driver's own
    // 100 seconds without one.
    int lockWaitMs() const;
};
DataSourceInfo describeDataSource(const QString& source);

// Why the last statement or connection failed, as far as the database tells.
enum class DbFailure {
    None,
    Busy,          // another connection held the database beyond the wait
    MissingFile,   // the SQLite file is not there (subject: the file)
    NoDataSource,  // no data source of that name is configured (subject: the name)
    Unreachable,   // the database server does not answer
    LinkLost,      // the connection went away
    DiskFull,
    ReadOnly,      // the database takes no writes (file, disk or server)
    NoPermission,
    CannotOpen,    // the file or its journal cannot be opened (subject: the file)
    IoError,
    Corrupt,       // (subject: the file)
    NotADatabase,  // (subject: the file)
    NoTable,       // (subject: the table)
    Other,
};

class Db {
public:
    // dataSource: a data source name ("Lorvane"), optionally followed by ";KEY=VALUE" attributes
    // for the driver, or a DSN-less connection string that starts with "DRIVER=".
    explicit Db(QString dataSource = QStringLiteral("Lorvane"));
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Before open(): an SQLite data source whose file is missing fails to open (MissingFile)
    // instead of the driver creating an empty database there.
    void setMissingFileFails(bool fails) { missingFileFails_ = fails; }
    // Before open(): the waits for another connection's lock are counted together, from open()
    // over every statement of the connection, up to the data source's own wait (an SQLite
    // source's Timeout), and whileWaiting runs between the tries, so the caller's windows stay
    // painted. Without this each statement waits on its own, inside the driver.
    void shareOneWait(std::function<void()> whileWaiting);
    // A pause in a wait of the caller's own: whileWaiting as above, then ms milliseconds.
    void pauseInWait(int ms);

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
    // After a failure: its kind, and the file, table or data source it names.
    DbFailure lastFailure() const { return failure_; }
    const QString& failureSubject() const { return subject_; }
    const DataSourceInfo& dataSourceInfo() const { return info_; }
    const QString& connectionName() const { return connName_; }

private:
    friend class DbQuery;
    bool endTransaction(bool commit);
    void setError(const QSqlError& e);
    void setFailure(DbFailure f, const QString& subject = {});
    // After a failed statement: true (having paused) when it is to be tried again.
    bool keepWaiting();
    QString dataSource_;
    QString connName_;
    QString lastError_;
    DbEngine engine_ = DbEngine::Unknown;
    bool inTransaction_ = false;
    bool explicitTransaction_ = false;  // begun and ended by statements, not by the driver
    bool keyFailure_ = false;
    bool busy_ = false;
    DbFailure failure_ = DbFailure::None;
    QString subject_;
    DataSourceInfo info_;
    bool missingFileFails_ = false;
    bool sharedWait_ = false;
    std::function<void()> whileWaiting_;
    QDeadlineTimer waitEnds_;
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
    void notOpen();
    Db& db_;
    std::unique_ptr<QSqlQuery> q_;
    QString lastError_;
};

// Reads a driver's boolean however it arrives: true, 1, "1", "t", "true", "y", "yes", "-1".
bool variantToBool(const QVariant& v);

}  // namespace plat
