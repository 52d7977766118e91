#pragma once
// The archive database's six tables: the four archive tables (patients, records, the two eyes'
// data rows) and the two method tables. One definition serves the SQLite file shipped in the
// "Data" folder and a shared PostgreSQL archive; tools/dbbuild runs it.
#include <QString>
#include <QStringList>

namespace plat {
class Db;
enum class DbEngine;
}

namespace lv {

// Widths of the text columns, in characters. Texts are cut to them before they are written, so a
// long entry never makes a save fail half-way.
constexpr int kTextWidth = 255;        // names, card number, conclusions, method captions
constexpr int kCodeWidth = 10;         // SEX, TYPELOR, TYPEMEASUR
constexpr int kDateWidth = 50;         // SAVEDATA, CREATEDATE
constexpr int kResultPieceWidth = 253; // ODDATA0..11, OSDATA0..11
constexpr int kResultPieces = 12;

// CREATE TABLE / CREATE INDEX statements for the engine, each safe to run on an archive that
// already has the table (nothing is dropped or altered).
QStringList archiveSchemaStatements(plat::DbEngine engine);

// Runs the statements in one transaction; false with *error set.
bool createArchiveSchema(plat::Db& db, QString* error = nullptr);

// The six table names, in creation order.
QStringList archiveTableNames();

}  // namespace lv
