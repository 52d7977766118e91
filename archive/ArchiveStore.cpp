#include "archive/ArchiveStore.h"

#include "archive/ArchiveSave.h"
#include "archive/ResultText.h"
#include "platform/Db.h"

namespace lv {

QString archiveCellText(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

int32_t archiveCellInt(const QVariant& v) {
    return v.isValid() && !v.isNull() ? static_cast<int32_t>(v.toString().trimmed().toLongLong()) : 0;
}

ArchivePatientRow archivePatientRow(const PatientListRow& r) {
    return ArchivePatientRow{r.family, r.firstName, r.lastName, r.birthday, r.sex, r.numberCart};
}

ChosenPatient chosenPatient(const PatientListRow& r) {
    ChosenPatient c;
    c.id = archiveCellInt(r.lorvanenam);
    c.surname = archiveCellText(r.family);
    c.firstName = archiveCellText(r.firstName);
    c.patronymic = archiveCellText(r.lastName);
    c.sex = archiveCellText(r.sex);
    c.cardNumber = archiveCellText(r.numberCart);
    c.birthYear = archiveCellInt(r.birthday);
    return c;
}

void copyChosenPatient(const ChosenPatient& c, PatientRecord& p) {
    p.firstName = c.firstName;
    p.surname = c.surname;
    p.patronymic = c.patronymic;
    p.birthYear = c.birthYear;
    p.sex = c.sex;
    p.cardNumber = c.cardNumber;
}

// ---------------------------------------------------------------- surname search

QRegularExpression surnamePattern(const QString& typed) {
    QString rx = QStringLiteral("^");
    for (QChar c : typed.toCaseFolded()) {
        if (c == u'%')
            rx += QStringLiteral(".*");
        else if (c == u'_')
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(rx, QRegularExpression::DotMatchesEverythingOption);
}

bool surnameMatches(const QString& surname, const QRegularExpression& pattern) {
    return pattern.match(surname.toCaseFolded()).hasMatch();
}

bool surnameMatches(const QString& surname, const QString& typed) {
    return surnameMatches(surname, surnamePattern(typed));
}

// ---------------------------------------------------------------- patients

std::optional<std::vector<PatientListRow>> listPatients(const QString& dataSource, const QString& typed, bool ordered) {
    plat::Db db(dataSource);
    if (!db.open()) return std::nullopt;
    plat::DbQuery q(db);  // after the open: a query binds to the connection it finds
    bool ok;
    if (typed.isEmpty()) {
        ok = q.exec(ordered ? QStringLiteral("select * from LorvaneName where ISDELETED=false order by FAMILY asc")
                            : QStringLiteral("select * from LorvaneName where ISDELETED=false"),
                    {});
    } else {
        // The database narrows by the first letter in each of its cases; the whole pattern is
        // matched here, since neither engine folds the case of every Cyrillic letter.
        QStringList firsts;
        const QChar c = typed.front();
        if (!c.isSurrogate()) {
            for (QChar v : {c, c.toUpper(), c.toLower(), c.toTitleCase()}) {
                QString p = v == u'!' ? QStringLiteral("!!") : QString(v);
                p += QLatin1Char('%');
                if (!firsts.contains(p)) firsts << p;
            }
        }
        QString sql = QStringLiteral("select * from LorvaneName where ISDELETED=false");
        QVariantList values;
        if (!firsts.isEmpty()) {
            QStringList conds;
            for (const QString& p : firsts) {
                conds << QStringLiteral("FAMILY like ? escape '!'");
                values << p;
            }
            sql += QStringLiteral(" and (") + conds.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
        ok = q.exec(sql, values);
    }
    if (!ok) return std::nullopt;
    std::vector<PatientListRow> rows;
    const QRegularExpression pattern = surnamePattern(typed);
    while (q.next()) {
        PatientListRow r{q.value("LORVANENAM"), q.value("FAMILY"),   q.value("FIRSTNAME"), q.value("LASTNAME"),
                         q.value("SEX"),        q.value("BIRTHDAY"), q.value("NUMBERCART")};
        if (!typed.isEmpty() && !surnameMatches(archiveCellText(r.family), pattern)) continue;
        rows.push_back(std::move(r));
    }
    return rows;
}

bool deletePatient(const QString& dataSource, const QVariant& patientKey) {
    plat::Db db(dataSource);
    const bool opened = db.open();
    plat::DbQuery q(db);
    return opened && q.exec(QStringLiteral("delete from LorvaneName where LORVANENAM=?"), {patientKey});
}

// ---------------------------------------------------------------- stored examinations

std::optional<std::vector<RecordListRow>> listRecords(const QString& dataSource, int32_t patientId) {
    plat::Db db(dataSource);
    const bool opened = db.open();
    plat::DbQuery q(db);
    if (!opened ||
        !q.exec(QStringLiteral("select * from LorvaneRecord where ISDELETED=false AND LORVANENAM=?"), {patientId}))
        return std::nullopt;
    std::vector<RecordListRow> rows;
    while (q.next())
        rows.push_back({q.value("LORVANENAM"), q.value("SAVEDATA"), q.value("RECORDOD"), q.value("RECORDOS")});
    return rows;
}

StoredLoad loadStoredExamination(const QString& dataSource, const RecordListRow& record, const ExamState& base,
                                 StoredExamination& into) {
    if (record.recordOD.isNull() || record.recordOS.isNull() || record.saveData.isNull()) return StoredLoad::Corrupt;
    StoredExamination e;
    e.keyOD = archiveCellInt(record.recordOD);
    e.keyOS = archiveCellInt(record.recordOS);

    StoredEyeRow os, od;
    {
        plat::Db db(dataSource);
        if (!db.open() || !readEyeRow(db, kEyeOS, e.keyOS, os) || !readEyeRow(db, kEyeOD, e.keyOD, od))
            return StoredLoad::Failed;
    }
    const DecodeOutcome dOS = decodeResultText(os.resultText, e.resultsOS);
    const DecodeOutcome dOD = decodeResultText(od.resultText, e.resultsOD);
    if (!dOS.ok || !dOD.ok) return StoredLoad::Corrupt;

    e.dateText = archiveCellText(record.saveData);
    e.methodOS = os.typeMeas;
    e.methodOD = od.typeMeas;
    ExamState& s = e.snapshot;
    s = base;
    s.deviceType = kDeviceFull;
    s.startLevelOS = os.bright;
    s.fixLossesOS = os.blindsz;
    s.fixChecksOS = os.blind;
    s.osComplete = dOS.complete ? 1 : 0;
    s.initialLevelOS[1] = os.bright;
    s.fluctuation[1] = os.bright1;
    s.fluctuation[2] = os.bright2;
    s.fluctuation[3] = os.bright3;
    s.fluctuation[4] = os.bright4;
    s.startLevelOD = od.bright;
    s.fixLossesOD = od.blindsz;
    s.fixChecksOD = od.blind;
    s.odComplete = dOD.complete ? 1 : 0;
    s.initialLevelOD[1] = od.bright;
    s.fluctuation[5] = od.bright1;
    s.fluctuation[6] = od.bright2;
    s.fluctuation[7] = od.bright3;
    s.fluctuation[8] = od.bright4;
    // One caption for both: the right eye's, read last.
    s.currentMethodCaption = od.typeMeas;
    into = std::move(e);
    return StoredLoad::Loaded;
}

void copyStoredResults(const StoredExamination& e, ResultSet& os, ResultSet& od) {
    for (int k = 0; k < kPoints; ++k) {
        for (auto [from, to] : {std::pair{&e.resultsOS, &os}, std::pair{&e.resultsOD, &od}}) {
            (*to)[k].examined = (*from)[k].examined;
            (*to)[k].resultClass = (*from)[k].resultClass;
            (*to)[k].reactionTime = (*from)[k].reactionTime;
        }
    }
}

bool deleteStoredExamination(const QString& dataSource, const RecordListRow& row) {
    // The record row and the two eye rows that only it names go together, or nothing goes.
    plat::Db db(dataSource);
    bool ok = db.open() && db.begin();
    if (ok) {
        plat::DbQuery q(db);
        ok = q.exec(QStringLiteral("delete from LorvaneRecord where LORVANENAM=? and RECORDOD=? and RECORDOS=? "
                                   "and SAVEDATA=?"),
                    {row.lorvanenam, row.recordOD, row.recordOS, row.saveData});
    }
    for (const char* eye : {"OD", "OS"}) {
        if (!ok) break;
        const QVariant key = QLatin1String(eye) == QLatin1String("OD") ? row.recordOD : row.recordOS;
        plat::DbQuery q(db);
        ok = q.exec(QStringLiteral("delete from LorvaneData%1 where RECORD%1=? and not exists "
                                   "(select 1 from LorvaneRecord where RECORD%1=?)")
                        .arg(QLatin1String(eye)),
                    {key, key});
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

}  // namespace lv
