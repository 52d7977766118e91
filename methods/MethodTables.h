#pragma once
// The method tables of the archive: MeasurmentMenu (one row a method) and MeasurmentPoints (one
// point set a row, as a point text). Every value travels as a bound parameter.
#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "common/ExamState.h"

namespace plat {
class Db;
}

namespace lv {

using PointFlags = std::array<uint8_t, kPoints>;

// 312 flags as 39 groups "%3d", the first flag of a group in its highest bit.
QString EncodePointMask(const PointFlags& flags);
// Decodes by the rules of the main window's reader into flags (only those the text covers);
// false at a group that is not a number, the flags before it set.
bool DecodePointFlags(const QString& text, PointFlags& flags);

// One MeasurmentMenu row as read; a Null column is an invalid QVariant.
struct MethodRow {
    QVariant NAME_MENU, MEASUR_ID, Q_TY_SUB, CREATEDATE, TYPE_MENU, TYPEMEASUR, ISDELETED, ALLOWDELETE;
    std::array<QVariant, 5> SUB_MENU;  // SUB_MENU1..5
    std::array<QVariant, 6> M_OD;      // M0_OD..M5_OD
    std::array<QVariant, 6> M_OS;
};

// "П" for the full device type, "С" for the short one.
QString deviceLetter(bool full);

// The undeleted methods of one device type, in the order they were stored. nullopt when the
// query failed (error in *error).
std::optional<std::vector<MethodRow>> listMethods(plat::Db& db, bool full, QString* error = nullptr);

// The point text of one set; nullopt when there is no such row or its text is Null, and also
// when the query failed (then *failed is set).
std::optional<QString> readPointSet(plat::Db& db, qint64 countpoint, bool* failed = nullptr);

// Largest stored MEASUR_ID / COUNTPOINT (0 in an empty table); nullopt when the query failed.
std::optional<qint64> maxMethodId(plat::Db& db);
std::optional<qint64> maxPointSet(plat::Db& db);

// What the generator saves: one method with its point sets.
struct MethodToSave {
    QString name;
    bool full = true;
    bool withSubmenus = false;
    bool severalAllowed = false;            // TYPE_MENU, only with sub-methods
    std::array<QString, 5> submenuNames;
    std::array<PointFlags, 6> od{}, os{};   // layer 0 plain, 1..5 sub-methods
    QString createDate;
};

struct SavedMethod {
    qint64 methodId = 0;
    std::array<qint64, 6> refsOD{}, refsOS{};  // 0 unused, -1 a layer without points
    int submenuCount = 0;
    qint64 lastPointSet = 0;
};

// Stores the point sets and then the method row in one transaction, each key from its own
// insert (the largest stored key plus one); on any failure nothing is stored. nullopt then, with
// the reason in *error.
std::optional<SavedMethod> saveMethod(plat::Db& db, const MethodToSave& m, QString* error = nullptr);
// The same inserts inside a transaction the caller has begun and ends.
std::optional<SavedMethod> insertMethod(plat::Db& db, const MethodToSave& m, QString* error = nullptr);
// The keys a save after lastMethodId and lastPointSet gives: the point sets numbered in the order
// they are stored (the right eye's layers, then the left eye's), the method one past the last.
SavedMethod numberMethod(const MethodToSave& m, qint64 lastMethodId, qint64 lastPointSet);

// CREATEDATE of a method saved on that day: day.month.year, whatever the machine's locale.
QString methodDateText(const QDate& day);

// Marks the method deleted where ALLOWDELETE allows it; false when the statement failed.
bool softDeleteMethod(plat::Db& db, qint64 methodId, QString* error = nullptr);

}  // namespace lv
