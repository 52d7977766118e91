#include "platform/Db.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace plat {

namespace {
QAtomicInt g_connCounter;

QString errorText(const QSqlError& e) {
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}
}  // namespace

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

bool Db::open() {
    if (isOpen()) return true;
    QSqlDatabase db = QSqlDatabase::contains(connName_) ? QSqlDatabase::database(connName_, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connName_);
    if (!db.isValid()) {
        lastError_ = QStringLiteral("the QODBC driver of Qt SQL is not available");
        return false;
    }
    db.setDatabaseName(dataSource_);
    if (!db.open()) {
        lastError_ = errorText(db.lastError());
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
        QSqlDatabase db = QSqlDatabase::database(connName_, false);
        if (db.isOpen()) {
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
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connName_, false);
    if (!db.transaction()) {
        setError(db.lastError());
        return false;
    }
    inTransaction_ = true;
    explicitTransaction_ = false;
    return true;
}

bool Db::beginWrite() {
    if (engine_ != DbEngine::Sqlite) return begin();
    busy_ = false;
    if (!isOpen()) {
        lastError_ = QStringLiteral("the database is not open");
        return false;
    }
    // The driver's own transactions begin deferred: this one is begun by statement, with the
    // driver left in autocommit.
    QSqlQuery q(QSqlDatabase::database(connName_, false));
    if (!q.exec(QStringLiteral("begin immediate"))) {
        setError(q.lastError());
        return false;
    }
    inTransaction_ = true;
    explicitTransaction_ = true;
    return true;
}

bool Db::endTransaction(bool commit) {
    QSqlDatabase db = QSqlDatabase::database(connName_, false);
    if (!explicitTransaction_) {
        if (commit ? db.commit() : db.rollback()) return true;
        setError(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    if (q.exec(commit ? QStringLiteral("commit") : QStringLiteral("rollback"))) return true;
    setError(q.lastError());
    return false;
}

bool Db::commit() {
    busy_ = false;
    if (!inTransaction_ || !isOpen()) {
        lastError_ = QStringLiteral("no transaction is open");
        return false;
    }
    const bool ok = endTransaction(true);
    if (!ok) {
        // A commit SQLite refused leaves the transaction open.
        const QString error = lastError_;
        const bool busy = busy_;
        endTransaction(false);
        lastError_ = error;
        busy_ = busy;
    }
    inTransaction_ = false;
    return ok;
}

bool Db::rollback() {
    if (!inTransaction_) return true;
    inTransaction_ = false;
    if (!isOpen()) return false;
    return endTransaction(false);
}

void Db::setError(const QSqlError& e) {
    lastError_ = errorText(e);
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6): another connection holds the lock.
    const QString code = e.nativeErrorCode().trimmed();
    busy_ = engine_ == DbEngine::Sqlite &&
            (code == u"5" || code == u"6" || lastError_.contains(QLatin1String("database is locked")) ||
             lastError_.contains(QLatin1String("database table is locked")));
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
    keyFailure_ = false;
    if (engine_ == DbEngine::Postgres) {
        DbQuery q(*this);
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
    if (key <= 0) {
        keyFailure_ = true;
        lastError_ = QStringLiteral("the new key could not be read");
        return std::nullopt;
    }
    return key;
}

DbQuery::DbQuery(Db& db) : db_(db) {
    if (QSqlDatabase::contains(db.connName_)) {
        q_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(db.connName_, false));
        q_->setForwardOnly(true);
    }
}

DbQuery::~DbQuery() = default;

void DbQuery::fail() {
    if (q_) {
        db_.setError(q_->lastError());
        lastError_ = db_.lastError_;
    } else {
        lastError_ = db_.lastError_ = QStringLiteral("the database is not open");
        db_.busy_ = false;
    }
}

bool DbQuery::prepare(const QString& sql) {
    if (!q_ || !db_.isOpen()) {
        lastError_ = QStringLiteral("the database is not open");
        return false;
    }
    if (!q_->prepare(sql)) {
        fail();
        return false;
    }
    return true;
}

void DbQuery::bind(const QVariant& value) {
    if (q_) q_->addBindValue(value);
}

bool DbQuery::exec() {
    if (!q_ || !db_.isOpen()) {
        lastError_ = QStringLiteral("the database is not open");
        return false;
    }
    if (!q_->exec()) {
        fail();
        return false;
    }
    return true;
}

bool DbQuery::exec(const QString& sql, const QVariantList& values) {
    if (!prepare(sql)) return false;
    for (const QVariant& v : values) bind(v);
    return exec();
}

bool DbQuery::next() {
    return q_ && q_->isActive() && q_->isSelect() && q_->next();
}

int DbQuery::numRowsAffected() const {
    return q_ ? q_->numRowsAffected() : 0;
}

int DbQuery::column(const QString& name) const {
    if (!q_) return -1;
    const QSqlRecord rec = q_->record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DbQuery::columnCount() const {
    return q_ ? q_->record().count() : 0;
}

QVariant DbQuery::value(int column) const {
    if (!q_ || column < 0 || !q_->isValid()) return {};
    return q_->value(column);
}

bool DbQuery::isNull(const QString& name) const {
    const int c = column(name);
    return c < 0 || !q_->isValid() || q_->isNull(c);
}

QVariant DbQuery::value(const QString& name) const {
    const int c = column(name);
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
