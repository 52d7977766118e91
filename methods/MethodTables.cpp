#include "methods/MethodTables.h"

#include "archive/ArchiveSchema.h"
#include "methods/MethodPoints.h"
#include "platform/Db.h"

namespace lv {

QString EncodePointMask(const PointFlags& flags) {
    QString text;
    text.reserve(117);
    uint8_t v = 0;
    for (int i = 0; i < kPoints; ++i) {
        v = uint8_t((v << 1) | (flags[size_t(i)] ? 1 : 0));
        if (i % 8 == 7) text += QString::asprintf("%3d", int(v));
    }
    return text;
}

bool DecodePointFlags(const QString& text, PointFlags& flags) {
    PointStates m{};
    for (int i = 0; i < kPoints; ++i) m[size_t(i)].included = flags[size_t(i)];
    const bool ok = DecodePointMask(text, m);
    for (int i = 0; i < kPoints; ++i) flags[size_t(i)] = m[size_t(i)].included;
    return ok;
}

QString deviceLetter(bool full) { return full ? QStringLiteral("П") : QStringLiteral("С"); }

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
        r.NAME_MENU = q.value(QStringLiteral("NAME_MENU"));
        r.MEASUR_ID = q.value(QStringLiteral("MEASUR_ID"));
        r.Q_TY_SUB = q.value(QStringLiteral("Q_TY_SUB"));
        r.CREATEDATE = q.value(QStringLiteral("CREATEDATE"));
        r.TYPE_MENU = q.value(QStringLiteral("TYPE_MENU"));
        r.TYPEMEASUR = q.value(QStringLiteral("TYPEMEASUR"));
        r.ISDELETED = q.value(QStringLiteral("ISDELETED"));
        r.ALLOWDELETE = q.value(QStringLiteral("ALLOWDELETE"));
        for (int k = 0; k < 5; ++k) r.SUB_MENU[size_t(k)] = q.value(QStringLiteral("SUB_MENU%1").arg(k + 1));
        for (int k = 0; k < 6; ++k) {
            r.M_OD[size_t(k)] = q.value(QStringLiteral("M%1_OD").arg(k));
            r.M_OS[size_t(k)] = q.value(QStringLiteral("M%1_OS").arg(k));
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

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
    return q.text(QStringLiteral("POINTS"));
}

namespace {

std::optional<qint64> maxOf(plat::Db& db, const QString& sql) {
    if (!db.isOpen() && !db.open()) return std::nullopt;
    plat::DbQuery q(db);
    if (!q.exec(sql, {}) || !q.next()) return std::nullopt;
    return q.integer(QStringLiteral("count"));  // Null in an empty table reads 0
}

}  // namespace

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

std::optional<SavedMethod> saveMethod(plat::Db& db, const MethodToSave& m, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<SavedMethod> {
        if (error) *error = why.isEmpty() ? db.lastError() : why;
        db.rollback();
        return std::nullopt;
    };
    if (!db.isOpen() && !db.open()) return fail(QString());
    if (!db.begin()) return fail(QString());

    // Keys are read inside the transaction, so a set and its method are numbered together.
    const auto maxId = maxMethodId(db);
    if (!maxId) return fail(QString());
    const auto maxSet = maxPointSet(db);
    if (!maxSet) return fail(QString());

    SavedMethod out;
    qint64 counter = *maxSet;
    auto insertSet = [&](const PointFlags& f) -> std::optional<qint64> {
        ++counter;
        return db.insertReturningKey(
            QStringLiteral("insert into MeasurmentPoints (COUNTPOINT, POINTS) values (?, ?)"),
            {counter, EncodePointMask(f)}, QStringLiteral("COUNTPOINT"));
    };

    const qint64 id = *maxId + 1;
    const QString letter = deviceLetter(m.full);
    const QString name = cut(m.name, kTextWidth);
    const QString date = cut(m.createDate, kDateWidth);
    std::optional<qint64> key;
    if (m.withSubmenus) {
        // Right eye first, then left eye, each in layer order; an empty layer gets -1 and no set.
        for (int k = 1; k <= 5; ++k) {
            if (!anyPoint(m.od[size_t(k)])) {
                out.refsOD[size_t(k)] = -1;
                continue;
            }
            const auto ref = insertSet(m.od[size_t(k)]);
            if (!ref) return fail(QString());
            out.refsOD[size_t(k)] = *ref;
            ++out.submenuCount;
        }
        for (int k = 1; k <= 5; ++k) {
            if (!anyPoint(m.os[size_t(k)])) {
                out.refsOS[size_t(k)] = -1;
                continue;
            }
            const auto ref = insertSet(m.os[size_t(k)]);
            if (!ref) return fail(QString());
            out.refsOS[size_t(k)] = *ref;
        }
        QVariantList v{name, id, out.submenuCount, date, m.severalAllowed ? 1 : 0};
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
        // Both sets are stored, also when they hold no point.
        const auto od = insertSet(m.od[0]);
        if (!od) return fail(QString());
        const auto os = insertSet(m.os[0]);
        if (!os) return fail(QString());
        out.refsOD[0] = *od;
        out.refsOS[0] = *os;
        key = db.insertReturningKey(
            QStringLiteral("insert into MeasurmentMenu (NAME_MENU, MEASUR_ID, Q_TY_SUB, CREATEDATE, TYPE_MENU, "
                           "M0_OD, M0_OS, TYPEMEASUR, ISDELETED, ALLOWDELETE) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {name, id, 0, date, 0, *od, *os, letter, false, true}, QStringLiteral("MEASUR_ID"));
    }
    if (!key) return fail(QString());
    if (!db.commit()) return fail(QString());
    out.methodId = *key;
    out.lastPointSet = counter;
    return out;
}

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
