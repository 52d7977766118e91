/*
 * Builds the statements that create the archive's tables and indexes for SQLite or PostgreSQL, and
 * runs them on a connection. The statements run in list order inside one transaction, tables
 * before the indexes on them, followed by the widening of old text columns and the commit. Since
 * they all say "if not exists", an archive already in use gains what it lacks and keeps its rows.
 * An existing table is left by them exactly as it was declared, which is why the widening is a
 * separate step.
 */
#include "archive/ArchiveSchema.h"

#include "platform/Db.h"

namespace lv {

namespace {

// The length binds on PostgreSQL; on SQLite it is mere text, which declaredColumnWidth reads back
// and widenSqliteDeclaration searches for in this very form.
QString text(int width) {
    return QStringLiteral("varchar(%1)").arg(width);
}

// The eye stands before DATA but after the other names: "OD" gives ODDATA0, BRIGHT1OD and
// COMMENTOD. writeEyeRow and readEyeRow build the same names, so a change here must be made there
// too. The last column has no comma after it, so this text has to close the column list.
QString dataColumns(const QString& eye) {
    QString s;
    for (int k = 0; k < kResultPieces; ++k)
        s += QStringLiteral("  %1DATA%2 %3,\n").arg(eye).arg(k).arg(text(kResultPieceWidth));
    // Byte columns: 0..255; smallint on both engines.
    s += QStringLiteral("  BRIGHT%1 smallint,\n  BRIGHT1%1 smallint,\n  BRIGHT2%1 smallint,\n"
                        "  BRIGHT3%1 smallint,\n  BRIGHT4%1 smallint,\n  BLINDSZ%1 smallint,\n"
                        "  BLIND%1 smallint,\n  TYPEMEAS %2,\n  COMMENT%1 %3\n")
             .arg(eye, text(kTextWidth), text(kConclusionWidth));
    return s;
}

}  // namespace

// failureCause uses this spelling to name a table that PostgreSQL reported in lower case, so a
// table added to the statements belongs here too.
QStringList archiveTableNames() {
    return {QStringLiteral("LorvaneName"),    QStringLiteral("LorvaneRecord"),
            QStringLiteral("LorvaneDataOD"),  QStringLiteral("LorvaneDataOS"),
            QStringLiteral("MeasurmentMenu"), QStringLiteral("MeasurmentPoints")};
}

QStringList archiveSchemaStatements(plat::DbEngine engine) {
    // Keys the database assigns are never handed out twice, also after a deletion.
    const QString counter = engine == plat::DbEngine::Postgres
                                ? QStringLiteral("integer generated always as identity primary key")
                                : QStringLiteral("integer primary key autoincrement");
    const QString t = text(kTextWidth), code = text(kCodeWidth), date = text(kDateWidth);
    QStringList s;
    s << QStringLiteral(
             "create table if not exists LorvaneName (\n"
             "  LORVANENAM %1,\n  FAMILY %2,\n  FIRSTNAME %2,\n  LASTNAME %2,\n  BIRTHDAY integer,\n"
             "  SEX %3,\n  NUMBERCART %2,\n  TYPELOR %3,\n  ISDELETED boolean default false\n)")
             .arg(counter, t, code);
    // The three numbers that link a patient to the two data rows are plain integers without
    // foreign keys: the database does not check them, and the save's single transaction keeps them
    // matched.
    s << QStringLiteral(
             "create table if not exists LorvaneRecord (\n"
             "  LORVANENAM integer,\n  SAVEDATA %1,\n  TYPELOR %2,\n  RECORDOD integer,\n"
             "  RECORDOS integer,\n  ISDELETED boolean default false\n)")
             .arg(date, code);
    s << QStringLiteral("create table if not exists LorvaneDataOD (\n  RECORDOD %1,\n%2)")
             .arg(counter, dataColumns(QStringLiteral("OD")));
    s << QStringLiteral("create table if not exists LorvaneDataOS (\n  RECORDOS %1,\n%2)")
             .arg(counter, dataColumns(QStringLiteral("OS")));
    // MEASUR_ID has no counter, unlike the patient and data keys, so on PostgreSQL an insert must
    // bring its own value.
    QString menu = QStringLiteral(
                       "create table if not exists MeasurmentMenu (\n"
                       "  NAME_MENU %1,\n  MEASUR_ID integer primary key,\n  Q_TY_SUB integer default 0,\n"
                       "  CREATEDATE %2,\n  TYPE_MENU integer default 0,\n")
                       .arg(t, date);
    for (int k = 1; k <= 5; ++k) menu += QStringLiteral("  SUB_MENU%1 %2,\n").arg(k).arg(t);
    // Starts at 0 while the SUB_MENU names start at 1, giving six numbers per eye beside five
    // texts.
    for (int k = 0; k <= 5; ++k) menu += QStringLiteral("  M%1_OD integer default 0,\n").arg(k);
    for (int k = 0; k <= 5; ++k) menu += QStringLiteral("  M%1_OS integer default 0,\n").arg(k);
    menu += QStringLiteral("  TYPEMEASUR %1,\n  ISDELETED boolean default false,\n"
                           "  ALLOWDELETE boolean default true\n)")
                .arg(code);
    s << menu;
    s << QStringLiteral("create table if not exists MeasurmentPoints (\n"
                        "  COUNTPOINT integer primary key,\n  POINTS %1\n)")
             .arg(t);
    // The lookups the program makes: the existing-patient check (birth year and sex, then the
    // names), the surname search, a patient's records, the method lists.
    s << QStringLiteral("create index if not exists IX_LORVANENAME_FIND on LorvaneName (BIRTHDAY, SEX)");
    s << QStringLiteral("create index if not exists IX_LORVANENAME_FAMILY on LorvaneName (FAMILY)");
    // PostgreSQL's LIKE finds a surname's beginning through an index only of this kind when the
    // database does not sort by code point.
    if (engine == plat::DbEngine::Postgres)
        s << QStringLiteral("create index if not exists IX_LORVANENAME_FAMILYLIKE on LorvaneName (FAMILY varchar_pattern_ops)");
    s << QStringLiteral("create index if not exists IX_LORVANERECORD_NAME on LorvaneRecord (LORVANENAM)");
    s << QStringLiteral("create index if not exists IX_MEASURMENTMENU_TYPE on MeasurmentMenu (TYPEMEASUR)");
    return s;
}

// Opens the connection if necessary and leaves it open, whatever the result. It begins its own
// transaction, so the caller should not hold one. Both engines can roll back table definitions, so
// a failed statement leaves no half-made schema.
bool createArchiveSchema(plat::Db& db, QString* error) {
    if (!db.isOpen() && !db.open()) {
        if (error) *error = db.lastError();
        return false;
    }
    if (!db.begin()) {
        if (error) *error = db.lastError();
        return false;
    }
    for (const QString& sql : archiveSchemaStatements(db.engine())) {
        if (!db.exec(sql)) {
            // The error is taken before the rollback, which could replace it, and the statement is
            // added to show which one failed.
            if (error) *error = db.lastError() + QStringLiteral("\n") + sql;
            db.rollback();
            return false;
        }
    }
    // Tables just created already have the full width and pass through unchanged; this matters for
    // those that existed before. The error text is filled in by the call itself.
    if (!widenArchiveColumns(db, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error) *error = db.lastError();
        return false;
    }
    return true;
}

}  // namespace lv
