/*
 * Opens a database through Qt's ODBC driver, runs statements on it and sorts errors into failure
 * kinds that callers can tell apart. open() reads the data source's settings, connects and finds
 * out which engine answers; that result later steers how errors are read, how write transactions
 * begin and how the key of a new row is fetched. A Db and its DbQuery objects meet through a
 * connection name in Qt's registry, and a failing query reports to the Db, which derives the
 * failure kind and the busy flag. With a shared wait, statements that meet a lock are tried again
 * until a deadline set by open() has passed.
 */
#include "platform/Db.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <odbcinst.h>

namespace plat {

namespace {
// Qt keeps its connections in one registry by name; the counter gives each Db object a name of its
// own.
QAtomicInt g_connCounter;

// The SQLite ODBC driver's own lock wait when its data source names none.
constexpr int kSqliteDefaultTimeoutMs = 100000;
// The driver's wait for one try while the connection counts one wait over all its statements:
// short, so that the caller's windows are painted between the tries.
constexpr int kSqliteTryMs = 50;

QString errorText(const QSqlError& e) {
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}

// A connection string's parts: "NAME", "KEY=VALUE" or "KEY={VALUE}", split at the semicolons
// outside braces.
QStringList connectionParts(const QString& s) {
    // "DRIVER={a;b};Database=c" gives "DRIVER={a;b}" and "Database=c". Empty parts are kept, and
    // an empty string gives one empty part, so callers have to expect them.
    QStringList parts;
    QString part;
    bool braced = false;
    for (QChar c : s) {
        if (c == QLatin1Char('{')) braced = true;
        if (c == QLatin1Char('}')) braced = false;
        if (c == QLatin1Char(';') && !braced) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// An empty result marks a part without "=", such as a bare data source name.
QString partKey(const QString& part) {
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : part.left(eq).trimmed();
}

QString partValue(const QString& part) {
    // Without "=" the index is -1, so the text is taken from position 0, the whole part. One pair
    // of enclosing braces is removed: "{a;b}" becomes "a;b".
    QString v = part.mid(part.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}'))) v = v.mid(1, v.size() - 2);
    return v;
}

// A value of the unixODBC configuration (odbc.ini for a data source, odbcinst.ini for a driver),
// looked up as the driver manager and the drivers look it up.
QString odbcProfile(const QString& section, const char* key, const char* file) {
    char buffer[4096] = {};
    const QByteArray s = section.toLocal8Bit();
    const int n = SQLGetPrivateProfileString(s.constData(), key, "", buffer, int(sizeof buffer), file);
    // A missing entry and an empty one look the same to the caller: both give an empty string.
    return n > 0 ? QString::fromLocal8Bit(buffer, n).trimmed() : QString();
}

// The string with the given attributes in place of any it had.
QString withAttributes(const QString& source, const QList<std::pair<QString, QString>>& attributes) {
    // Keys match in either case and the new values go to the end: "archive;timeout=900" with
    // Timeout set to 50 becomes "archive;Timeout=50". A bare name has an empty key and therefore
    // stays in front.
    QStringList kept;
    for (const QString& part : connectionParts(source)) {
        const QString key = partKey(part);
        bool replaced = false;
        for (const auto& a : attributes) replaced = replaced || key.compare(a.first, Qt::CaseInsensitive) == 0;
        if (!replaced && !part.trimmed().isEmpty()) kept << part;
    }
    for (const auto& a : attributes) kept << a.first + QLatin1Char('=') + a.second;
    return kept.join(QLatin1Char(';'));
}

// A file name the SQLite driver takes for a file of the disk (not ":memory:" or a URI).
bool plainFile(const QString& database) {
    return !database.isEmpty() && database != QLatin1String(":memory:") &&
           !database.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}
}  // namespace

int DataSourceInfo::lockWaitMs() const {
    // A configured 0 is kept as 0; the default steps in just when no usable value was found.
    return timeoutMs.value_or(kSqliteDefaultTimeoutMs);
}

// What the string says wins over odbc.ini, which fills in the driver, database and timeout that it
// leaves out. When a key occurs twice, the later one counts.
DataSourceInfo describeDataSource(const QString& source) {
    DataSourceInfo info;
    const QStringList parts = connectionParts(source);
    std::optional<QString> timeout;
    // Tells a database given as empty from one not given at all; just the latter is looked up in
    // odbc.ini.
    bool hasDatabase = false;
    for (int i = 0; i < parts.size(); ++i) {
        const QString key = partKey(parts[i]);
        if (key.isEmpty()) {
            // A bare name counts in first place only, as in "archive;Timeout=500"; bare parts
            // further on are skipped. A later DSN key replaces the name.
            if (i == 0) info.name = parts[i].trimmed();
            continue;
        }
        const QString value = partValue(parts[i]);
        if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) info.name = value;
        else if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0) info.driver = value;
        else if (key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) info.database = value, hasDatabase = true;
        else if (key.compare(QLatin1String("Timeout"), Qt::CaseInsensitive) == 0) timeout = value;
    }
    if (!info.name.isEmpty()) {
        if (info.driver.isEmpty()) info.driver = odbcProfile(info.name, "Driver", "odbc.ini");
        if (!hasDatabase) info.database = odbcProfile(info.name, "Database", "odbc.ini");
        if (!timeout) {
            const QString t = odbcProfile(info.name, "Timeout", "odbc.ini");
            if (!t.isEmpty()) timeout = t;
        }
    }
    // A driver named by its registration ("SQLite3") or by its library.
    const QString library = info.driver.isEmpty() ? QString() : odbcProfile(info.driver, "Driver", "odbcinst.ini");
    // Looking at the library too recognises a driver that was registered under a name without
    // "sqlite" in it.
    info.sqlite = info.driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) ||
                  library.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
    if (timeout) {
        bool ok = false;
        const int ms = timeout->toInt(&ok);
        // A text such as "5s" or a negative number leaves timeoutMs unset, so lockWaitMs() answers
        // with the default.
        if (ok && ms >= 0) info.timeoutMs = ms;
    }
    return info;
}

// Numbers are true when not 0, texts just when they are in the list after trimming and lowering: "
// Yes " is true, the number 2 is true, the text "2" is false. NULL and an invalid value are false.
bool variantToBool(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = v.toString().trimmed().toLower();
        return s == u"1" || s == u"t" || s == u"true" || s == u"y" || s == u"yes" || s == u"-1";
    }
    default: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return ok && n != 0;
    }
    }
}

Db::Db(QString dataSource)
    : dataSource_(std::move(dataSource)),
      connName_(QStringLiteral("lorvane-db-%1").arg(g_connCounter.fetchAndAddRelaxed(1))) {}

Db::~Db() {
    close();
}

// Takes effect at the next open(), which sets the deadline and shortens the driver's own wait. The
// callback may be empty and runs on the thread that executes the statement.
void Db::shareOneWait(std::function<void()> whileWaiting) {
    sharedWait_ = true;
    whileWaiting_ = std::move(whileWaiting);
}

void Db::pauseInWait(int ms) {
    if (whileWaiting_) whileWaiting_();
    QThread::msleep(static_cast<unsigned long>(std::max(ms, 1)));
}

// The error must have gone through setError() first, which decides busy_. The deadline is not
// renewed between statements. With 50 ms of driver wait and 10 ms of pause in each round, a limit
// of 3000 ms allows about 50 tries, fewer when the callback takes time.
bool Db::keepWaiting() {
    if (!busy_ || !sharedWait_ || waitEnds_.hasExpired()) return false;
    pauseInWait(10);
    return true;
}

void Db::setFailure(DbFailure f, const QString& subject) {
    failure_ = f;
    subject_ = subject;
}

// Returns at once when already open. A failed attempt leaves the connection name registered, and
// the next call takes that entry up again instead of adding a second one.
bool Db::open() {
    if (isOpen()) return true;
    busy_ = false;
    setFailure(DbFailure::None);
    info_ = describeDataSource(dataSource_);
    const QString file = plainFile(info_.database) ? QFileInfo(info_.database).absoluteFilePath() : QString();
    QList<std::pair<QString, QString>> attributes;
    if (info_.sqlite && missingFileFails_ && !file.isEmpty()) {
        // The driver would create an empty archive in its place.
        if (!QFileInfo::exists(file)) {
            lastError_ = QStringLiteral("the database file '%1' does not exist").arg(QDir::toNativeSeparators(file));
            setFailure(DbFailure::MissingFile, QDir::toNativeSeparators(file));
            return false;
        }
        // The file can vanish between the check above and the driver's own opening; with this
        // attribute the driver does not create it either.
        attributes.append({QStringLiteral("NoCreat"), QStringLiteral("1")});
    }
    if (sharedWait_) {
        // PostgreSQL has no such wait of its own: its callers wait for their turn themselves.
        waitEnds_ = QDeadlineTimer(info_.sqlite ? info_.lockWaitMs() : 0);
        if (info_.sqlite) attributes.append({QStringLiteral("Timeout"), QString::number(kSqliteTryMs)});
    }
    QSqlDatabase db = QSqlDatabase::contains(connName_) ? QSqlDatabase::database(connName_, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connName_);
    if (!db.isValid()) {
        lastError_ = QStringLiteral("the QODBC driver of Qt SQL is not available");
        setFailure(DbFailure::Other);
        return false;
    }
    // dataSource_ itself stays as given, so the attributes are worked out anew at each open().
    db.setDatabaseName(attributes.isEmpty() ? dataSource_ : withAttributes(dataSource_, attributes));
    if (!db.open()) {
        lastError_ = errorText(db.lastError());
        // The more telling causes come first: a missing file or an unknown data source would
        // otherwise be reported as CannotOpen or Other. The file is looked up again because the
        // earlier check runs only when missingFileFails_ is set.
        if (!file.isEmpty() && info_.sqlite && !QFileInfo::exists(file))
            setFailure(DbFailure::MissingFile, QDir::toNativeSeparators(file));
        else if (lastError_.contains(QLatin1String("Data source name not found"), Qt::CaseInsensitive))
            setFailure(DbFailure::NoDataSource, info_.name);
        else if (info_.sqlite)
            setFailure(DbFailure::CannotOpen, QDir::toNativeSeparators(file));
        else if (lastError_.contains(QRegularExpression(QStringLiteral("could not connect|connection refused|"
                                                                       "could not translate host|timeout expired"),
                                                        QRegularExpression::CaseInsensitiveOption)))
            setFailure(DbFailure::Unreachable);
        else
            setFailure(DbFailure::Other);
        return false;
    }
    inTransaction_ = false;
    // Which engine stands behind the data source decides how a new key is read. Asked before any
    // transaction: a failed statement would spoil a PostgreSQL transaction.
    engine_ = DbEngine::Unknown;
    {
        // A cast to a shorter varchar cuts on PostgreSQL and not on SQLite; asking this first
        // spares the engine a statement it would refuse.
        QSqlQuery probe(db);
        int cut = 0;
        if (probe.exec(QStringLiteral("select length(cast('abc' as varchar(2)))")) && probe.next())
            cut = probe.value(0).toInt();
        QSqlQuery q(db);
        // 'abc' keeps its length of 3 on SQLite and is cut to 2 on PostgreSQL. If the probe fails,
        // cut stays 0 and engine_ stays Unknown; open() still succeeds, but insertReturningKey()
        // then has no way to report a key.
        if (cut == 3 && q.exec(QStringLiteral("select sqlite_version()")))
            engine_ = DbEngine::Sqlite;
        else if (cut == 2 && q.exec(QStringLiteral("select version()")) && q.next() &&
                 q.value(0).toString().contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
            engine_ = DbEngine::Postgres;
    }
    return true;
}

void Db::close() {
    if (!QSqlDatabase::contains(connName_)) return;
    {
        // The handle lives in this inner block because Qt wants no copy of it left when
        // removeDatabase() runs. For the same reason DbQuery objects on this connection should be
        // gone before close().
        QSqlDatabase db = QSqlDatabase::database(connName_, false);
        if (db.isOpen()) {
            // Work that was not committed is rolled back, not saved, when the connection closes.
            if (inTransaction_) endTransaction(false);
            db.close();
        }
    }
    inTransaction_ = false;
    QSqlDatabase::removeDatabase(connName_);
}

bool Db::isOpen() const {
    return QSqlDatabase::contains(connName_) && QSqlDatabase::database(connName_, false).isOpen();
}

bool Db::begin() {
    busy_ = false;
    if (!isOpen()) {
        lastError_ = QStringLiteral("the database is not open");
        setFailure(DbFailure::LinkLost);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connName_, false);
    if (!db.transaction()) {
        setError(db.lastError());
        return false;
    }
    inTransaction_ = true;
    // Records how the transaction began, so that endTransaction() ends it the same way: through
    // the driver here, by statement after beginWrite().
    explicitTransaction_ = false;
    return true;
}

// "begin immediate" takes SQLite's write lock at once. A conflict with another writer therefore
// shows here, before any work of the transaction is done, and can simply be waited out. Other
// engines get the ordinary begin().
bool Db::beginWrite() {
    if (engine_ != DbEngine::Sqlite) return begin();
    busy_ = false;
    if (!isOpen()) {
        lastError_ = QStringLiteral("the database is not open");
        setFailure(DbFailure::LinkLost);
        return false;
    }
    // The driver's own transactions begin deferred: this one is begun by statement, with the
    // driver left in autocommit.
    QSqlQuery q(QSqlDatabase::database(connName_, false));
    while (!q.exec(QStringLiteral("begin immediate"))) {
        setError(q.lastError());
        if (!keepWaiting()) return false;
    }
    inTransaction_ = true;
    explicitTransaction_ = true;
    return true;
}

// Leaves inTransaction_ alone; commit(), rollback() and close() clear it themselves.
bool Db::endTransaction(bool commit) {
    QSqlDatabase db = QSqlDatabase::database(connName_, false);
    if (!explicitTransaction_) {
        // A transaction begun through the driver gets one try, without the waiting loop below.
        if (commit ? db.commit() : db.rollback()) return true;
        setError(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    // A commit that waits for readers to finish is tried again; the transaction stays open.
    for (;;) {
        if (q.exec(commit ? QStringLiteral("commit") : QStringLiteral("rollback"))) return true;
        setError(q.lastError());
        // Only a commit is repeated, and only while the error is a lock and the deadline has not
        // passed. A rollback gives up at its first failure.
        if (!commit || !keepWaiting()) return false;
    }
}

// On return the object counts no transaction as open, whether the commit succeeded or not. After a
// refusal the work is rolled back, so the caller has to begin again and repeat its statements.
bool Db::commit() {
    busy_ = false;
    if (!inTransaction_ || !isOpen()) {
        lastError_ = QStringLiteral("no transaction is open");
        setFailure(isOpen() ? DbFailure::Other : DbFailure::LinkLost);
        return false;
    }
    const bool ok = endTransaction(true);
    if (!ok) {
        // A commit SQLite refused leaves the transaction open.
        const QString error = lastError_;
        const bool busy = busy_;
        const DbFailure failure = failure_;
        const QString subject = subject_;
        // A failing rollback would overwrite the error fields through setError(). The saved values
        // are put back so that the caller learns why the commit failed.
        endTransaction(false);
        lastError_ = error;
        busy_ = busy;
        setFailure(failure, subject);
    }
    inTransaction_ = false;
    return ok;
}

// Having nothing to undo counts as success. The flag is cleared before the attempt, so close()
// does not try a second rollback.
bool Db::rollback() {
    if (!inTransaction_) return true;
    inTransaction_ = false;
    if (!isOpen()) return false;
    return endTransaction(false);
}

void Db::setError(const QSqlError& e) {
    // Filled before the tests below, because says() searches this text.
    lastError_ = errorText(e);
    const QString code = e.nativeErrorCode().trimmed();
    const QString file = plainFile(info_.database) ? QDir::toNativeSeparators(QFileInfo(info_.database).absoluteFilePath()) : QString();
    auto says = [&](const char* pattern) {
        return lastError_.contains(QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption));
    };
    // 'no such table: logs' puts the name into group 1, 'relation "logs" does not exist' puts it
    // into group 2.
    static const QRegularExpression table(QStringLiteral("no such table: (\\S+)|relation \"([^\"]+)\" does not exist"));
    if (engine_ == DbEngine::Sqlite) {
        // SQLite's result codes, as the driver passes them on.
        busy_ = code == u"5" || code == u"6" || says("database (table )?is locked");
        const QRegularExpressionMatch m = table.match(lastError_);
        // The first match wins. A lock is tested before the other causes, as busy_ is what lets
        // keepWaiting() allow another try. Most kinds are recognised by code or by message, so
        // either one is enough.
        if (busy_) setFailure(DbFailure::Busy);
        else if (code == u"13" || says("database or disk is full")) setFailure(DbFailure::DiskFull);
        else if (code == u"8" || says("readonly database")) setFailure(DbFailure::ReadOnly);
        else if (code == u"14" || says("unable to open database")) setFailure(DbFailure::CannotOpen, file);
        else if (code == u"10" || says("disk I/O error")) setFailure(DbFailure::IoError);
        else if (code == u"11" || says("malformed")) setFailure(DbFailure::Corrupt, file);
        else if (code == u"26" || says("not a database")) setFailure(DbFailure::NotADatabase, file);
        else if (code == u"23" || code == u"3") setFailure(DbFailure::NoPermission);
        else if (m.hasMatch()) setFailure(DbFailure::NoTable, m.captured(1));
        else setFailure(DbFailure::Other);
        return;
    }
    // With busy_ false, the retry loops end after the first failure on engines other than SQLite.
    busy_ = false;
    const QRegularExpressionMatch m = table.match(lastError_);
    if (says("connection (has been )?lost|terminating connection|server closed the connection|could not send data|"
             "no connection to the server|connection not open"))
        setFailure(DbFailure::LinkLost);
    else if (says("read-only transaction|read only transaction")) setFailure(DbFailure::ReadOnly);
    else if (says("no space left on device|could not extend file|disk full")) setFailure(DbFailure::DiskFull);
    else if (says("permission denied")) setFailure(DbFailure::NoPermission);
    else if (m.hasMatch()) setFailure(DbFailure::NoTable, m.captured(2).isEmpty() ? m.captured(1) : m.captured(2));
    else setFailure(DbFailure::Other);
}

bool Db::exec(const QString& sql) {
    DbQuery q(*this);
    if (!q.exec(sql, {})) {
        lastError_ = q.lastError();
        return false;
    }
    return true;
}

std::optional<qint64> Db::insertReturningKey(const QString& sql, const QVariantList& values,
                                             const QString& keyColumn) {
    // Set to true further down when the insert statement itself ran but no key could be had; a
    // statement that failed leaves it false.
    keyFailure_ = false;
    if (engine_ == DbEngine::Postgres) {
        DbQuery q(*this);
        // keyColumn has to be the bare column name: it is written into the statement and then used
        // to find the column in the result, which carries no table prefix.
        if (!q.exec(sql + QStringLiteral(" returning ") + keyColumn, values)) {
            lastError_ = q.lastError();
            return std::nullopt;
        }
        if (!q.next() || q.isNull(keyColumn)) {
            keyFailure_ = true;
            lastError_ = QStringLiteral("the insert returned no key");
            return std::nullopt;
        }
        return q.integer(keyColumn);
    }
    DbQuery q(*this);
    if (!q.exec(sql, values)) {
        lastError_ = q.lastError();
        return std::nullopt;
    }
    if (q.numRowsAffected() == 0) {
        lastError_ = QStringLiteral("the insert wrote no row");
        return std::nullopt;
    }
    // Reached after the insert has run, so the caller gets nullopt although the row is already
    // written.
    if (engine_ != DbEngine::Sqlite) {
        keyFailure_ = true;
        lastError_ = QStringLiteral("this database engine cannot report the key of a new row");
        return std::nullopt;
    }
    // The rowid of this connection's last insert: another writer's rows cannot interfere.
    DbQuery k(*this);
    if (!k.exec(QStringLiteral("select last_insert_rowid() as newkey"), {}) || !k.next() || k.isNull(QStringLiteral("newkey"))) {
        keyFailure_ = true;
        lastError_ = k.lastError().isEmpty() ? QStringLiteral("the new key could not be read") : k.lastError();
        return std::nullopt;
    }
    const qint64 key = k.integer(QStringLiteral("newkey"));
    // SQLite answers 0 while the connection has not inserted anything, so 0 is not taken for a
    // key.
    if (key <= 0) {
        keyFailure_ = true;
        lastError_ = QStringLiteral("the new key could not be read");
        return std::nullopt;
    }
    return key;
}

// If the Db has no registered connection, q_ stays null. The other methods test for that and
// report failure or an empty value instead of using it.
DbQuery::DbQuery(Db& db) : db_(db) {
    if (QSqlDatabase::contains(db.connName_)) {
        q_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(db.connName_, false));
        // Rows are not cached for going back; a result is read once, from first to last.
        q_->setForwardOnly(true);
    }
}

DbQuery::~DbQuery() = default;

// The Db sorts the error first, which sets the busy_ that keepWaiting() reads next; the text is
// then copied so that the query keeps its own.
void DbQuery::fail() {
    if (q_) {
        db_.setError(q_->lastError());
        lastError_ = db_.lastError_;
    } else {
        notOpen();
    }
}

void DbQuery::notOpen() {
    lastError_ = db_.lastError_ = QStringLiteral("the database is not open");
    db_.busy_ = false;
    db_.setFailure(DbFailure::LinkLost);
}

bool DbQuery::prepare(const QString& sql) {
    // The connection may have been closed after this query was made, so having q_ is not enough.
    if (!q_ || !db_.isOpen()) {
        notOpen();
        return false;
    }
    // Preparing can meet a lock as well as executing, hence the same loop in both. fail() has to
    // come before keepWaiting(), which would otherwise judge by an older error.
    while (!q_->prepare(sql)) {
        fail();
        if (!db_.keepWaiting()) return false;
    }
    return true;
}

// Values go to the placeholders by position, so the calls must follow the order in the statement
// and come after prepare().
void DbQuery::bind(const QVariant& value) {
    if (q_) q_->addBindValue(value);
}

bool DbQuery::exec() {
    if (!q_ || !db_.isOpen()) {
        notOpen();
        return false;
    }
    // A repeated try counts against the same deadline that prepare() may already have used up in
    // part.
    while (!q_->exec()) {
        fail();
        if (!db_.keepWaiting()) return false;
    }
    return true;
}

bool DbQuery::exec(const QString& sql, const QVariantList& values) {
    if (!prepare(sql)) return false;
    for (const QVariant& v : values) bind(v);
    return exec();
}

bool DbQuery::next() {
    // False at the end of the rows, and also for a statement that has not run or yields no rows.
    return q_ && q_->isActive() && q_->isSelect() && q_->next();
}

int DbQuery::numRowsAffected() const {
    return q_ ? q_->numRowsAffected() : 0;
}

int DbQuery::column(const QString& name) const {
    if (!q_) return -1;
    const QSqlRecord rec = q_->record();
    // Names match in either case, since engines differ in how they report them. Of two columns
    // with the same name the first is found.
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DbQuery::columnCount() const {
    return q_ ? q_->record().count() : 0;
}

QVariant DbQuery::value(int column) const {
    // Before the first next() and after the last row there is no current row; the result is then
    // an invalid QVariant.
    if (!q_ || column < 0 || !q_->isValid()) return {};
    return q_->value(column);
}

bool DbQuery::isNull(const QString& name) const {
    const int c = column(name);
    // The test for c < 0 has to come first: column() also gives -1 when q_ is null. A column that
    // is not in the result counts as NULL, so a misspelt name goes unnoticed here.
    return c < 0 || !q_->isValid() || q_->isNull(c);
}

QVariant DbQuery::value(const QString& name) const {
    const int c = column(name);
    // NULL, a missing column and a missing row all give an invalid QVariant, on which text(),
    // integer() and boolean() base their empty text, 0 and false.
    if (c < 0 || !q_->isValid() || q_->isNull(c)) return {};
    return q_->value(c);
}

QString DbQuery::text(const QString& name) const {
    const QVariant v = value(name);
    return v.isValid() ? v.toString() : QString();
}

qint64 DbQuery::integer(const QString& name) const {
    const QVariant v = value(name);
    if (!v.isValid()) return 0;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) {
        // Texts that are not whole numbers take the way over double and lose their fraction:
        // "12.7" gives 12 and "1e3" gives 1000. What is no number at all gives 0, the same as
        // NULL.
        const QString s = v.toString().trimmed();
        n = s.toLongLong(&ok);
        if (!ok) {
            const double d = s.toDouble(&ok);
            n = ok ? static_cast<qint64>(d) : 0;
        }
    }
    return n;
}

bool DbQuery::boolean(const QString& name) const {
    return variantToBool(value(name));
}

}  // namespace plat
