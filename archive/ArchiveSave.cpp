#include "archive/ArchiveSave.h"

#include "archive/ArchiveSchema.h"
#include "common/MainTimers.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtGlobal>

namespace lv {

namespace {

const QString kFullType = QStringLiteral("П");
const QString kShortType = QStringLiteral("С");

// A length as the database counts it: in characters, where a letter outside the basic plane is
// one character but two UTF-16 units.
int characters(const QString& s) {
    return static_cast<int>(s.toUcs4().size());
}

QString eyeName(uint8_t eye) {
    return eye == kEyeOD ? QStringLiteral("OD") : QStringLiteral("OS");
}

}  // namespace

QString trimName(const QString& s) {
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s.at(b))) ++b;
    while (e > b && blank(s.at(e - 1))) --e;
    return s.mid(b, e - b);
}

QString columnText(const QString& s, int width) {
    QString t = s;
    if (characters(s) > width) {
        const QList<uint> cps = s.toUcs4();
        t = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), width);
    }
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

bool takeSaveTurn(plat::Db& db, int waitMs, bool* busy) {
    *busy = false;
    if (db.engine() != plat::DbEngine::Postgres) return true;
    // A lock of the transaction, keyed by this archive's schema (several archives may share one
    // database), tried again until the wait is over: a wait that ends is told apart from a
    // failure whatever language the server speaks.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        plat::DbQuery q(db);
        if (!q.exec(QStringLiteral("select pg_try_advisory_xact_lock(1280267862, "
                                   "hashtext(coalesce(current_schema(), ''))) as got"),
                    {}) ||
            !q.next())
            return false;
        if (q.boolean(QStringLiteral("got"))) return true;
        if (waited.elapsed() >= waitMs) {
            *busy = true;
            db.setLastError(QStringLiteral("another save kept the archive for %1 ms").arg(waitMs));
            return false;
        }
        db.pauseInWait(20);
    }
}

QString failureCause(const plat::Db& db) {
    const QString& s = db.failureSubject();
    switch (db.lastFailure()) {
    case plat::DbFailure::None:
    case plat::DbFailure::Busy: return QString();
    case plat::DbFailure::MissingFile: return QStringLiteral("нет файла архива «%1»").arg(s);
    case plat::DbFailure::NoDataSource: return QStringLiteral("не настроен источник данных «%1»").arg(s);
    case plat::DbFailure::Unreachable: return QStringLiteral("сервер архива не отвечает");
    case plat::DbFailure::LinkLost: return QStringLiteral("связь с архивом прервалась");
    case plat::DbFailure::DiskFull: return QStringLiteral("на диске архива нет места");
    case plat::DbFailure::ReadOnly: return QStringLiteral("архив открыт только для чтения");
    case plat::DbFailure::NoPermission: return QStringLiteral("нет прав на запись в архив");
    case plat::DbFailure::CannotOpen:
        return s.isEmpty() ? QStringLiteral("архив не открывается")
                           : QStringLiteral("не открывается файл архива «%1» или нет прав на запись в его папку").arg(s);
    case plat::DbFailure::IoError: return QStringLiteral("сбой чтения или записи диска");
    case plat::DbFailure::Corrupt:
        return s.isEmpty() ? QStringLiteral("архив повреждён") : QStringLiteral("файл архива «%1» повреждён").arg(s);
    case plat::DbFailure::NotADatabase: return QStringLiteral("файл «%1» не является архивом").arg(s);
    case plat::DbFailure::NoTable: {
        // PostgreSQL names the table in lower case.
        QString table = s;
        for (const QString& t : archiveTableNames())
            if (t.compare(s, Qt::CaseInsensitive) == 0) table = t;
        return QStringLiteral("в архиве нет таблицы %1").arg(table);
    }
    case plat::DbFailure::Other: break;
    }
    // The database's own words, without the layers' names around them.
    QString text = db.lastError();
    text.remove(QRegularExpression(QStringLiteral("\\s*QODBC: [^\\n]*$")));
    text.remove(QRegularExpression(QStringLiteral("^(\\[[^\\]]*\\])+")));
    text = text.simplified();
    return text.isEmpty() ? QString() : QStringLiteral("ответ базы данных: %1").arg(text);
}

ArchiveSave::ArchiveSave(ArchiveSaveBindings b, QString dataSource)
    : b_(std::move(b)), dataSource_(std::move(dataSource)) {
    b_.timers.PauseSave.setOnTimer([this] { PauseSaveTimer(); });
    b_.timers.AllowArchiv.setOnTimer([this] { AllowArchivTimer(); });
}

ArchiveSave::~ArchiveSave() {
    b_.timers.PauseSave.setOnTimer(nullptr);
    b_.timers.AllowArchiv.setOnTimer(nullptr);
}

void ArchiveSave::SaveButtonClick() {
    if (!b_.state.odComplete && !b_.state.osComplete) {
        plat::showMessage(save_msg::kNoExam);
        return;
    }
    b_.state.savePending = 1;
    b_.timers.PauseSave.setInterval(1);
    b_.timers.PauseSave.setEnabled(true);
}

void ArchiveSave::PauseSaveTimer() {
    plat::Timer& pause = b_.timers.PauseSave;
    pause.setEnabled(false);
    if (b_.state.savePending == 1) {
        // First tick: the buttons go away before the window blocks in the save.
        b_.state.savePending = 0;
        if (b_.showSaveButtons) b_.showSaveButtons(false);
        pause.setInterval(5);
        pause.setEnabled(true);
        return;
    }
    pause.setInterval(2);
    SaveToArchive();
    b_.state.savePending = 0;
    b_.timers.AllowArchiv.setEnabled(true);
}

void ArchiveSave::AllowArchivTimer() {
    b_.timers.AllowArchiv.setEnabled(false);
    if (b_.showSaveButtons) b_.showSaveButtons(true);
    b_.timers.PauseSave.setEnabled(false);
    b_.timers.PauseSave.setInterval(2);
}

void ArchiveSave::rememberEyeMethod(uint8_t eye) {
    (eye == kEyeOD ? captionOD_ : captionOS_) = b_.state.currentMethodCaption;
}

void ArchiveSave::forgetEyeMethods() {
    captionOD_.reset();
    captionOS_.reset();
}

QString ArchiveSave::methodCaption(uint8_t eye) const {
    const bool complete = eye == kEyeOD ? b_.state.odComplete : b_.state.osComplete;
    const std::optional<QString>& kept = eye == kEyeOD ? captionOD_ : captionOS_;
    return complete && kept ? *kept : b_.state.currentMethodCaption;
}

QString ArchiveSave::saveDateText(const QDateTime& t) {
    return t.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

void ArchiveSave::step(SaveStep s, plat::Db& db) {
    if (beforeStep) beforeStep(s, db);
}

SaveOutcome ArchiveSave::fail(plat::Db& db, SaveStep s, const QString& message, bool busy) {
    const QString detail = db.lastError();
    busy = busy || db.lastFailureWasBusy();
    // The step's own message first, its cause on the line below.
    const QString cause = busy ? QString() : failureCause(db);
    db.rollback();
    db.close();
    qWarning("archive save failed at step %d: %s", static_cast<int>(s), qPrintable(detail));
    plat::showMessage(busy ? save_msg::kBusy : cause.isEmpty() ? message : message + QLatin1Char('\n') + cause);
    return SaveOutcome::Failed;
}

std::optional<qint64> ArchiveSave::writeEyeRow(plat::Db& db, uint8_t eye, const PatientBoxTexts& box,
                                               bool* keyFailed) {
    const ExamState& s = b_.state;
    const QString e = eyeName(eye);
    const bool od = eye == kEyeOD;
    const auto pieces = splitResultText(EncodeResults(s, b_.stored, eye));

    QStringList columns;
    QVariantList values;
    for (int k = 0; k < kResultTextPieces; ++k) {
        columns << QStringLiteral("%1DATA%2").arg(e).arg(k);
        values << pieces[k];
    }
    const uint8_t start = od ? (s.initialLevelOD[0] ? s.startLevelOD : 0) : (s.initialLevelOS[0] ? s.startLevelOS : 0);
    const int fluct = od ? 5 : 1;
    columns << QStringLiteral("BRIGHT%1").arg(e);
    values << int(start);
    for (int q = 0; q < 4; ++q) {
        columns << QStringLiteral("BRIGHT%1%2").arg(q + 1).arg(e);
        values << int(s.fluctuation[fluct + q]);
    }
    columns << QStringLiteral("BLINDSZ%1").arg(e) << QStringLiteral("BLIND%1").arg(e)
            << QStringLiteral("TYPEMEAS") << QStringLiteral("COMMENT%1").arg(e);
    values << int(od ? s.fixLossesOD : s.fixLossesOS) << int(od ? s.fixChecksOD : s.fixChecksOS)
           << columnText(methodCaption(eye), kTextWidth)
           << columnText(od ? box.conclusionOD : box.conclusionOS, kConclusionWidth);

    QStringList marks;
    for (int i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    const QString sql = QStringLiteral("insert into LorvaneData%1 (%2) values (%3)")
                            .arg(e, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    auto key = db.insertReturningKey(sql, values, QStringLiteral("RECORD%1").arg(e));
    *keyFailed = !key && db.lastFailureWasKey();
    return key;
}

SaveOutcome ArchiveSave::SaveToArchive() {
    const PatientBoxTexts box = b_.boxTexts ? b_.boxTexts() : PatientBoxTexts{};
    // 1. The patient must be named.
    if (box.family.isEmpty() || box.name.isEmpty() || b_.patient.birthYear == 0 || b_.patient.sex.isEmpty()) {
        plat::showMessage(save_msg::kNoPatient);
        return SaveOutcome::NoPatientData;
    }

    plat::Db db(dataSource_);
    // A removed archive file is reported, not replaced by an empty one; a held archive is waited
    // for once over the whole save, the windows painted meanwhile.
    db.setMissingFileFails(true);
    db.shareOneWait(whileWaiting);
    step(SaveStep::Connect, db);
    if (!db.open() || !db.beginWrite()) return fail(db, SaveStep::Connect, save_msg::kLookup);
    bool busy = false;
    if (!takeSaveTurn(db, lockWaitMs, &busy)) return fail(db, SaveStep::Connect, save_msg::kLookup, busy);

    // 2. Is the patient already stored?
    step(SaveStep::Lookup, db);
    bool lookupFailed = false;
    const std::optional<qint64> existing = findExistingPatient(db, b_.patient, &lookupFailed);
    if (lookupFailed) return fail(db, SaveStep::Lookup, save_msg::kLookup);

    // 3. Points never stored as examined.
    ClearUnsavedPoints(b_.state, b_.stored);

    // 4., 5. Both eyes' data rows, each key from its own insert.
    bool keyFailed = false;
    step(SaveStep::WriteOD, db);
    const std::optional<qint64> keyOD = writeEyeRow(db, kEyeOD, box, &keyFailed);
    if (!keyOD) return fail(db, SaveStep::WriteOD, keyFailed ? save_msg::kDataKey : save_msg::kWriteOD);
    step(SaveStep::WriteOS, db);
    const std::optional<qint64> keyOS = writeEyeRow(db, kEyeOS, box, &keyFailed);
    if (!keyOS) return fail(db, SaveStep::WriteOS, keyFailed ? save_msg::kDataKey : save_msg::kWriteOS);

    // 6. The patient: the stored row as it is, or a new one.
    qint64 patientId = existing.value_or(0);
    if (patientId <= 0) {
        step(SaveStep::InsertPatient, db);
        const auto key = db.insertReturningKey(
            QStringLiteral("insert into LorvaneName (FAMILY, FIRSTNAME, LASTNAME, BIRTHDAY, SEX, NUMBERCART, "
                           "TYPELOR, ISDELETED) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {columnText(trimName(b_.patient.surname), kTextWidth), columnText(trimName(box.name), kTextWidth),
             columnText(trimName(box.parent), kTextWidth), b_.patient.birthYear, columnText(b_.patient.sex, kCodeWidth),
             columnText(box.card, kTextWidth), kFullType, false},
            QStringLiteral("LORVANENAM"));
        if (!key)
            return fail(db, SaveStep::InsertPatient,
                        db.lastFailureWasKey() ? save_msg::kPatientKey : save_msg::kInsertPatient);
        patientId = *key;
    }

    // 7. The record that links the patient to both rows.
    step(SaveStep::InsertRecord, db);
    {
        plat::DbQuery q(db);
        const bool ok = q.exec(
            QStringLiteral("insert into LorvaneRecord (LORVANENAM, SAVEDATA, TYPELOR, RECORDOD, RECORDOS, ISDELETED) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {patientId, columnText(saveDateText(now()), kDateWidth),
             b_.state.deviceType == kDeviceFull ? kFullType : kShortType, *keyOD, *keyOS, false});
        if (!ok || q.numRowsAffected() == 0) return fail(db, SaveStep::InsertRecord, save_msg::kInsertRecord);
    }

    step(SaveStep::Commit, db);
    if (!db.commit()) return fail(db, SaveStep::Commit, save_msg::kCommit);
    // A driver may report a commit as done although the link was already gone; the save counts
    // only when the rows can be read back. (A link lost just after a good commit then shows the
    // message for a stored save: a second save is better than a lost one.)
    {
        plat::DbQuery q(db);
        if (!q.exec(QStringLiteral("select RECORDOS from LorvaneDataOS where RECORDOS=?"), {*keyOS}) || !q.next())
            return fail(db, SaveStep::Commit, save_msg::kCommit);
    }
    db.close();
    lastKeys_ = Keys{patientId, *keyOD, *keyOS, !existing.has_value()};
    unsaved_ = false;
    return SaveOutcome::Saved;
}

std::optional<qint64> findExistingPatient(plat::Db& db, const PatientRecord& patient, bool* failed) {
    *failed = false;
    // The names as the save stores them, compared with the stored ones without their blanks, so a
    // name once stored with a trailing blank is found too.
    const QString surname = trimName(columnText(trimName(patient.surname), kTextWidth));
    const QString firstName = trimName(columnText(trimName(patient.firstName), kTextWidth));
    // Letter case is ignored, Cyrillic included, which neither engine's own comparison does for
    // every letter: the database narrows by birth year, sex and name lengths, the names are
    // compared here.
    plat::DbQuery q(db);
    const bool ok = q.exec(QStringLiteral("select LORVANENAM, FAMILY, FIRSTNAME from LorvaneName "
                                          "where ISDELETED=false and BIRTHDAY=? and SEX=? "
                                          "and length(trim(FAMILY))=? and length(trim(FIRSTNAME))=? "
                                          "order by LORVANENAM"),
                           {patient.birthYear, columnText(patient.sex, kCodeWidth), characters(surname),
                            characters(firstName)});
    if (!ok) {
        *failed = true;
        return std::nullopt;
    }
    while (q.next()) {
        if (trimName(q.text(QStringLiteral("FAMILY"))).compare(surname, Qt::CaseInsensitive) == 0 &&
            trimName(q.text(QStringLiteral("FIRSTNAME"))).compare(firstName, Qt::CaseInsensitive) == 0)
            return q.integer(QStringLiteral("LORVANENAM"));
    }
    return std::nullopt;
}

bool readEyeRow(plat::Db& db, uint8_t eye, qint64 key, StoredEyeRow& row, QString* error) {
    const QString e = eyeName(eye);
    row = StoredEyeRow{};
    plat::DbQuery q(db);
    if (!q.exec(QStringLiteral("select * from LorvaneData%1 where RECORD%1=?").arg(e), {key})) {
        if (error) *error = q.lastError();
        return false;
    }
    if (!q.next()) return true;
    row.found = true;
    for (int k = 0; k < kResultTextPieces; ++k) row.resultText += q.text(QStringLiteral("%1DATA%2").arg(e).arg(k));
    auto byte = [&](const QString& c) { return static_cast<uint8_t>(q.integer(c)); };
    row.bright = byte(QStringLiteral("BRIGHT%1").arg(e));
    row.bright1 = byte(QStringLiteral("BRIGHT1%1").arg(e));
    row.bright2 = byte(QStringLiteral("BRIGHT2%1").arg(e));
    row.bright3 = byte(QStringLiteral("BRIGHT3%1").arg(e));
    row.bright4 = byte(QStringLiteral("BRIGHT4%1").arg(e));
    row.blindsz = byte(QStringLiteral("BLINDSZ%1").arg(e));
    row.blind = byte(QStringLiteral("BLIND%1").arg(e));
    row.typeMeas = q.text(QStringLiteral("TYPEMEAS"));
    row.comment = q.text(QStringLiteral("COMMENT%1").arg(e));
    return true;
}

}  // namespace lv
