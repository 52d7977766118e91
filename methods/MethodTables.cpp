/*
 * Reads and writes the method tables. A MeasurmentMenu row describes a method and refers by number
 * to its point sets in MeasurmentPoints, where the flags are stored as text. saveMethod owns the
 * transaction and calls insertMethod, which reads the highest numbers in use, has numberMethod
 * assign the new ones, and writes the sets before the menu row. Deleting only marks a menu row,
 * and listMethods leaves marked rows out.
 */
#include "methods/MethodTables.h"

#include "archive/ArchiveSchema.h"
#include "methods/MethodPoints.h"
#include "platform/Db.h"

namespace lv {

// Inverse of DecodePointMask: 312 flags make 39 groups of three characters, 117 in all.
QString EncodePointMask(const PointFlags& flags) {
    QString text;
    text.reserve(117);
    uint8_t v = 0;
    for (int i = 0; i < kPoints; ++i) {
        // Earlier flags move up, so the first of eight ends in bit 7. The cast drops bits older
        // than eight positions, so v needs no reset between groups. Flags 0 1 0 0 0 0 0 1 give 65,
        // written as " 65".
        v = uint8_t((v << 1) | (flags[size_t(i)] ? 1 : 0));
        if (i % 8 == 7) text += QString::asprintf("%3d", int(v));
    }
    return text;
}

bool DecodePointFlags(const QString& text, PointFlags& flags) {
    PointStates m{};
    // The present flags go in first, so positions that a short text does not cover keep their
    // values. After a bad group the flags decoded before it are still handed back.
    for (int i = 0; i < kPoints; ++i) m[size_t(i)].included = flags[size_t(i)];
    const bool ok = DecodePointMask(text, m);
    for (int i = 0; i < kPoints; ++i) flags[size_t(i)] = m[size_t(i)].included;
    return ok;
}

QString methodDateText(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

// FillSlotFromRow compares TYPEMEASUR with the same letters; they have to stay equal, or stored
// methods are refused or not listed.
QString deviceLetter(bool full) { return full ? QStringLiteral("П") : QStringLiteral("С"); }

// No value means the database failed, with the reason in *error; an empty vector means there are
// no methods for this type.
std::optional<std::vector<MethodRow>> listMethods(plat::Db& db, bool full, QString* error) {
    if (!db.isOpen() && !db.open()) {
        if (error) *error = db.lastError();
        return std::nullopt;
    }
    plat::DbQuery q(db);
    if (!q.exec(QStringLiteral("select * from MeasurmentMenu where ISDELETED=false and TYPEMEASUR=? "
                               "order by MEASUR_ID"),
                {deviceLetter(full)})) {
        if (error) *error = q.lastError();
        return std::nullopt;
    }
    std::vector<MethodRow> rows;
    while (q.next()) {
        MethodRow r;
        // Kept as variants so that a null stays distinct from 0, a difference FillSlotFromRow
        // depends on for Q_TY_SUB.
        r.NAME_MENU = q.value(QStringLiteral("NAME_MENU"));
        r.MEASUR_ID = q.value(QStringLiteral("MEASUR_ID"));
        r.Q_TY_SUB = q.value(QStringLiteral("Q_TY_SUB"));
        r.CREATEDATE = q.value(QStringLiteral("CREATEDATE"));
        r.TYPE_MENU = q.value(QStringLiteral("TYPE_MENU"));
        r.TYPEMEASUR = q.value(QStringLiteral("TYPEMEASUR"));
        r.ISDELETED = q.value(QStringLiteral("ISDELETED"));
        r.ALLOWDELETE = q.value(QStringLiteral("ALLOWDELETE"));
        // SUB_MENU columns count from 1 and the array from 0, whereas M0 to M5 keep their numbers
        // as indices.
        for (int k = 0; k < 5; ++k) r.SUB_MENU[size_t(k)] = q.value(QStringLiteral("SUB_MENU%1").arg(k + 1));
        for (int k = 0; k < 6; ++k) {
            r.M_OD[size_t(k)] = q.value(QStringLiteral("M%1_OD").arg(k));
            r.M_OS[size_t(k)] = q.value(QStringLiteral("M%1_OS").arg(k));
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// No value can mean a missing set or a database failure; only *failed tells them apart, so it is
// reset at the start.
std::optional<QString> readPointSet(plat::Db& db, qint64 countpoint, bool* failed) {
    if (failed) *failed = false;
    if (!db.isOpen() && !db.open()) {
        if (failed) *failed = true;
        return std::nullopt;
    }
    plat::DbQuery q(db);
    if (!q.exec(QStringLiteral("select POINTS from MeasurmentPoints where COUNTPOINT=?"), {countpoint})) {
        if (failed) *failed = true;
        return std::nullopt;
    }
    if (!q.next() || q.isNull(QStringLiteral("POINTS"))) return std::nullopt;
    // An empty text is returned as a value here, unlike in LoadMethodPoints, which reports it as
    // missing data.
    return q.text(QStringLiteral("POINTS"));
}

namespace {

// The statement must name its result column "count", since it is read back under that name.
std::optional<qint64> maxOf(plat::Db& db, const QString& sql) {
    if (!db.isOpen() && !db.open()) return std::nullopt;
    plat::DbQuery q(db);
    if (!q.exec(sql, {}) || !q.next()) return std::nullopt;
    return q.integer(QStringLiteral("count"));  // Null in an empty table reads 0
}

}  // namespace

// Rows marked as deleted are counted too, so the number of a method deleted that way is not given
// out again while its row exists.
std::optional<qint64> maxMethodId(plat::Db& db) {
    return maxOf(db, QStringLiteral("select max(MEASUR_ID) as count from MeasurmentMenu"));
}

std::optional<qint64> maxPointSet(plat::Db& db) {
    return maxOf(db, QStringLiteral("select max(COUNTPOINT) as count from MeasurmentPoints"));
}

namespace {

bool anyPoint(const PointFlags& f) {
    for (uint8_t v : f)
        if (v) return true;
    return false;
}

QString cut(const QString& s, int width) { return s.left(width); }

}  // namespace

// Pure numbering without database access. With a last set of 100, right-eye points in layers 1 and
// 2 and left-eye points in layer 1, the right eye gets 101 and 102, the left eye 103, the other
// layers -1; submenuCount is 2 and lastPointSet 103.
SavedMethod numberMethod(const MethodToSave& m, qint64 lastMethodId, qint64 lastPointSet) {
    SavedMethod out;
    qint64 counter = lastPointSet;
    out.methodId = lastMethodId + 1;
    if (m.withSubmenus) {
        // Right eye first, then left eye, each in layer order; an empty layer gets -1 and no set.
        for (int k = 1; k <= 5; ++k) {
            out.refsOD[size_t(k)] = anyPoint(m.od[size_t(k)]) ? ++counter : -1;
            // Counts the right eye's sets only. It is stored as Q_TY_SUB, which FillSlotFromRow
            // compares with the number of names, so names and right-eye sets have to agree;
            // submethodProblem checks that.
            if (out.refsOD[size_t(k)] > 0) ++out.submenuCount;
        }
        for (int k = 1; k <= 5; ++k) out.refsOS[size_t(k)] = anyPoint(m.os[size_t(k)]) ? ++counter : -1;
    } else {
        // Both sets are stored, also when they hold no point.
        out.refsOD[0] = ++counter;
        out.refsOS[0] = ++counter;
    }
    out.lastPointSet = counter;
    return out;
}

// Neither begins nor ends a transaction: after a failure some sets may already be written, and the
// caller has to roll them back.
std::optional<SavedMethod> insertMethod(plat::Db& db, const MethodToSave& m, QString* error) {
    auto fail = [&]() -> std::optional<SavedMethod> {
        if (error) *error = db.lastError();
        return std::nullopt;
    };
    // Keys are read inside the caller's transaction, so a set and its method are numbered together.
    const auto maxId = maxMethodId(db);
    if (!maxId) return fail();
    const auto maxSet = maxPointSet(db);
    if (!maxSet) return fail();
    SavedMethod out = numberMethod(m, *maxId, *maxSet);

    auto insertSet = [&](qint64 ref, const PointFlags& f) {
        // A reference of -1 stands for an empty layer; nothing is written and that counts as
        // success.
        return ref <= 0 || db.insertReturningKey(
                               QStringLiteral("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)"),
                               {ref, EncodePointMask(f)}, QStringLiteral("COUNTPOINT"));
    };
    // Layers 1 to 5 with sub-methods, otherwise layer 0 alone, matching the layers numberMethod
    // has filled.
    const int first = m.withSubmenus ? 1 : 0, last = m.withSubmenus ? 5 : 0;
    for (int k = first; k <= last; ++k)
        if (!insertSet(out.refsOD[size_t(k)], m.od[size_t(k)])) return fail();
    for (int k = first; k <= last; ++k)
        if (!insertSet(out.refsOS[size_t(k)], m.os[size_t(k)])) return fail();

    const QString letter = deviceLetter(m.full);
    // Longer texts are shortened without notice to the widths set for the columns.
    const QString name = cut(m.name, kTextWidth);
    const QString date = cut(m.createDate, kDateWidth);
    std::optional<qint64> key;
    if (m.withSubmenus) {
        // Values are bound by position, so their order must follow the column list below: 5
        // leading fields, 5 names, 5 right and 5 left references, then 3 closing fields, 23 in
        // all.
        QVariantList v{name, out.methodId, out.submenuCount, date, m.severalAllowed ? 1 : 0};
        for (const QString& s : m.submenuNames) v << cut(s, kTextWidth);
        for (int k = 1; k <= 5; ++k) v << out.refsOD[size_t(k)];
        for (int k = 1; k <= 5; ++k) v << out.refsOS[size_t(k)];
        v << letter << false << true;
        key = db.insertReturningKey(
            QStringLiteral("insert into MeasurmentMenu (NAME_MENU, MEASUR_ID, Q_TY_SUB, CREATEDATE, TYPE_MENU, "
                           "SUB_MENU1, SUB_MENU2, SUB_MENU3, SUB_MENU4, SUB_MENU5, "
                           "M1_OD, M2_OD, M3_OD, M4_OD, M5_OD, M1_OS, M2_OS, M3_OS, M4_OS, M5_OS, "
                           "TYPEMEASUR, ISDELETED, ALLOWDELETE) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            v, QStringLiteral("MEASUR_ID"));
    } else {
        // Q_TY_SUB is written as 0, not left null: with a null, FillSlotFromRow would stop before
        // taking over the two references.
        key = db.insertReturningKey(
            QStringLiteral("insert into MeasurmentMenu (NAME_MENU, MEASUR_ID, Q_TY_SUB, CREATEDATE, TYPE_MENU, "
                           "M0_OD, M0_OS, TYPEMEASUR, ISDELETED, ALLOWDELETE) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {name, out.methodId, 0, date, 0, out.refsOD[0], out.refsOS[0], letter, false, true},
            QStringLiteral("MEASUR_ID"));
    }
    if (!key) return fail();
    // The number the database reports for the new row is the one handed back.
    out.methodId = *key;
    return out;
}

// All or nothing: the sets and the menu row are committed together, or the rollback removes them
// together.
std::optional<SavedMethod> saveMethod(plat::Db& db, const MethodToSave& m, QString* error) {
    auto fail = [&]() -> std::optional<SavedMethod> {
        // A reason already given by insertMethod is kept. Otherwise it is fetched before the
        // rollback, which is itself a database call and could replace the last error.
        if (error && error->isEmpty()) *error = db.lastError();
        db.rollback();
        return std::nullopt;
    };
    // Needed for the test in fail: an old text left in *error would be taken for the cause of this
    // failure.
    if (error) error->clear();
    if (!db.isOpen() && !db.open()) return fail();
    if (!db.begin()) return fail();
    auto saved = insertMethod(db, m, error);
    if (!saved || !db.commit()) return fail();
    return saved;
}

// The row and its point sets stay stored. Rows whose ALLOWDELETE is not true are left alone, and
// true means only that the statement ran, even if it matched no row.
bool softDeleteMethod(plat::Db& db, qint64 methodId, QString* error) {
    if (!db.isOpen() && !db.open()) {
        if (error) *error = db.lastError();
        return false;
    }
    plat::DbQuery q(db);
    if (!q.exec(QStringLiteral("update MeasurmentMenu set ISDELETED=? where MEASUR_ID=? and ALLOWDELETE=?"),
                {true, methodId, true})) {
        if (error) *error = q.lastError();
        return false;
    }
    return true;
}

}  // namespace lv
