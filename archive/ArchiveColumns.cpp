// Widening the text columns of an archive made when they were narrower.
#include "archive/ArchiveSchema.h"

#include "platform/Db.h"

#include <QRegularExpression>

namespace lv {

namespace {

// Returns false so that a caller can report and leave in one statement. The database's last error
// is read here, so no other call on db may come between the failure and this one. A null error
// drops the text but not the result.
bool fail(plat::Db& db, QString* error, const QString& what) {
    if (error) *error = what + QStringLiteral(": ") + db.lastError();
    return false;
}

// SQLite keeps the length only in the declaration text and never checks it: the text is rewritten
// in place, which changes nothing stored (SQLite's documented way for such changes).
bool widenSqliteDeclaration(plat::Db& db, const ArchiveColumn& c, QString* error) {
    QString sql;
    int version = 0;
    {
        plat::DbQuery q(db);
        if (!q.exec(QStringLiteral("select sql from sqlite_master where type='table' and lower(name)=lower(?)"),
                    {c.table}) ||
            !q.next())
            return fail(db, error, c.table);
        sql = q.text(QStringLiteral("sql"));
    }
    // Group 1 holds the digits alone, so the replacement leaves the rest of the declaration
    // untouched: with a width of 1000, "COMMENTOD varchar(255)" becomes "COMMENTOD varchar(1000)".
    // The column name enters the pattern unescaped and must therefore be a plain identifier.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\b%1\\s+varchar\\s*\\(\\s*(\\d+)\\s*\\)").arg(c.column),
                           QRegularExpression::CaseInsensitiveOption)
            .match(sql);
    QString widened = sql;
    if (m.hasMatch()) widened.replace(m.capturedStart(1), m.capturedLength(1), QString::number(c.width));
    // Equal texts mean that the pattern found nothing or that the number was already c.width. Both
    // count as a failure, since the caller comes here only for a column declared narrower.
    if (widened == sql) {
        if (error) *error = QStringLiteral("%1.%2: declaration not found").arg(c.table, c.column);
        return false;
    }
    {
        plat::DbQuery q(db);
        if (!q.exec(QStringLiteral("pragma schema_version"), {}) || !q.next()) return fail(db, error, c.table);
        version = int(q.value(0).toLongLong());
    }
    bool ok = db.exec(QStringLiteral("pragma writable_schema=on"));
    if (ok) {
        plat::DbQuery q(db);
        ok = q.exec(QStringLiteral("update sqlite_master set sql=? where type='table' and lower(name)=lower(?)"),
                    {widened, c.table});
    }
    // The new version makes every connection read the declaration again.
    ok = ok && db.exec(QStringLiteral("pragma schema_version=%1").arg(version + 1));
    // Runs even when the update failed, so that the connection does not stay able to edit
    // sqlite_master.
    const bool off = db.exec(QStringLiteral("pragma writable_schema=off"));
    return ok && off ? true : fail(db, error, c.table);
}

}  // namespace

QList<ArchiveColumn> widenedArchiveColumns() {
    return {{QStringLiteral("LorvaneDataOD"), QStringLiteral("COMMENTOD"), kConclusionWidth},
            {QStringLiteral("LorvaneDataOS"), QStringLiteral("COMMENTOS"), kConclusionWidth}};
}

// Four kinds of answer: nullopt when the query failed, 0 when there is no such column, -1 when the
// column has no declared length, otherwise the length. "varchar(255)" gives 255 and "integer"
// gives -1.
std::optional<int> declaredColumnWidth(plat::Db& db, const QString& table, const QString& column) {
    plat::DbQuery q(db);
    // PostgreSQL folds unquoted names to lower case, so LorvaneDataOD is listed as lorvanedataod;
    // both sides are lowered to meet.
    if (db.engine() == plat::DbEngine::Postgres) {
        if (!q.exec(QStringLiteral("select character_maximum_length as W from information_schema.columns "
                                   "where table_schema=current_schema() and lower(table_name)=lower(?) "
                                   "and lower(column_name)=lower(?)"),
                    {table, column}))
            return std::nullopt;
        if (!q.next()) return 0;
        return q.isNull(QStringLiteral("W")) ? -1 : int(q.integer(QStringLiteral("W")));
    }
    if (!q.exec(QStringLiteral("select type as T from pragma_table_info(?) where lower(name)=lower(?)"), {table, column}))
        return std::nullopt;
    if (!q.next()) return 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\(\\s*(\\d+)\\s*\\)")).match(q.text(QStringLiteral("T")));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Can be run again at no cost: a column already widened is skipped. It neither begins nor rolls
// back a transaction, so after false the caller must undo a column widened earlier in the loop.
bool widenArchiveColumns(plat::Db& db, QString* error) {
    for (const ArchiveColumn& c : widenedArchiveColumns()) {
        const std::optional<int> width = declaredColumnWidth(db, c.table, c.column);
        if (!width) return fail(db, error, c.table);
        if (*width <= 0 || *width >= c.width) continue;  // missing, unbounded or wide enough
        if (db.engine() == plat::DbEngine::Postgres) {
            // Names and width are put into the text because a table definition takes no bound
            // values.
            if (!db.exec(QStringLiteral("alter table %1 alter column %2 type varchar(%3)").arg(c.table, c.column).arg(c.width)))
                return fail(db, error, c.table);
        } else if (!widenSqliteDeclaration(db, c, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace lv
