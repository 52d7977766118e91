#pragma once
// The archive database's six tables: the four archive tables (patients, records, the two eyes'
// data rows) and the two method tables. One definition serves the SQLite file shipped in the
// "Data" folder and a shared PostgreSQL archive; tools/dbbuild runs it.
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>

namespace plat {
class Db;
enum class DbEngine;
}

namespace lv {

// Widths of the text columns, in characters. The edits that feed them take no more; texts are
// still cut to them before they are written, so a long entry never makes a save fail half-way.
constexpr int kTextWidth = 255;        // names, card number, method captions
constexpr int kConclusionWidth = 2000; // COMMENTOD, COMMENTOS: what a clinician writes
constexpr int kCodeWidth = 10;         // SEX, TYPELOR, TYPEMEASUR
constexpr int kDateWidth = 50;         // SAVEDATA, CREATEDATE
constexpr int kResultPieceWidth = 253; // ODDATA0..11, OSDATA0..11
constexpr int kResultPieces = 12;

// CREATE TABLE / CREATE INDEX statements for the engine, each safe to run on an archive that
// already has the table (nothing is dropped or altered).
QStringList archiveSchemaStatements(plat::DbEngine engine);

// Runs the statements in one transaction, then widens the columns of an existing archive that are
// narrower than they are declared here; false with *error set.
bool createArchiveSchema(plat::Db& db, QString* error = nullptr);

// A text column as this schema declares it.
struct ArchiveColumn {
    QString table, column;
    int width;
};
// The columns that were once declared narrower than now.
QList<ArchiveColumn> widenedArchiveColumns();
// The declared width of a column in the open archive: -1 when it has none (unbounded text), 0 when
// the column is not there, nullopt when the database failed.
std::optional<int> declaredColumnWidth(plat::Db& db, const QString& table, const QString& column);
// Widens each of those columns that the archive declares narrower; nothing else is touched. Runs
// inside the caller's transaction.
bool widenArchiveColumns(plat::Db& db, QString* error = nullptr);

// The six table names, in creation order.
QStringList archiveTableNames();

}  // namespace lv
