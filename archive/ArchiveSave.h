#pragma once
// Saving a finished examination into the archive: the two save buttons, the PauseSave and
// AllowArchiv guards, and the save itself (the patient unless already stored, both eyes' data
// rows and the record row that links them).
//
// The whole save is one transaction: a failure at any step rolls everything back and shows that
// step's message, so no orphaned or half-linked rows are left. Each new key is read from its own
// insert, so another workstation saving into a shared archive at the same moment cannot hand us
// its key. Saves into one archive take turns from the patient lookup to the commit, so two
// workstations saving the same new patient at once store it once.
#include "common/ExamState.h"
#include "common/PatientRecord.h"
#include "archive/ResultText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace plat {
class Db;
}

namespace lv {

struct MainTimers;

// What the patient edits of the main window show at the moment of the save.
struct PatientBoxTexts {
    QString family;        // Family
    QString name;          // Name
    QString parent;        // Parent
    QString card;          // Dopolnenie1
    QString conclusionOD;  // DopolnenieOD
    QString conclusionOS;  // DopolnenieOS
};

// The steps of a save, in order; each failure names its step.
enum class SaveStep { Connect, Lookup, WriteOD, WriteOS, InsertPatient, InsertRecord, Commit };

enum class SaveOutcome {
    Saved,
    NoPatientData,   // "Не введены данные по пациенту"
    Failed,          // a database step failed; nothing was written
};

// The messages of the save, one for each step that can fail.
namespace save_msg {
inline const QString kNoExam = QStringLiteral("Не проведено ни одного исследования");
inline const QString kNoPatient = QStringLiteral("Не введены данные по пациенту");
inline const QString kLookup = QStringLiteral("Ошибка отрытия базы Присутствия");
inline const QString kWriteOD = QStringLiteral("Не удалось открыть базу записей OD");
inline const QString kWriteOS = QStringLiteral("Не удалось открыть базу записей OS");
inline const QString kDataKey = QStringLiteral("Ошибка отрытия базы Number");
inline const QString kInsertPatient = QStringLiteral("Не удалось открыть базу имён");
inline const QString kPatientKey = QStringLiteral("Ошибка отрытия базы Record");
inline const QString kInsertRecord = QStringLiteral("Не удалось открыть базу записей All");
inline const QString kCommit = QStringLiteral("Ошибка записи в базу");
// Another workstation's save held the archive beyond the wait.
inline const QString kBusy = QStringLiteral(
    "Архив занят: в него сохраняет другое рабочее место. Исследование пока не сохранено, в архиве ничего не "
    "изменилось; через несколько секунд нажмите «Сохранить» ещё раз");
}  // namespace save_msg

// How long a save waits for another workstation's save on PostgreSQL; on SQLite the data
// source's Timeout sets the wait (the installer writes the same 10 seconds), counted once over
// the whole save.
inline constexpr int kArchiveLockWaitMs = 10000;

struct ArchiveSaveBindings {
    ExamState& state;
    PatientRecord& patient;            // LivePatient
    StoredResults stored;              // StoredResultsFull/Short OD/OS
    MainTimers& timers;                // PauseSave and AllowArchiv
    std::function<PatientBoxTexts()> boxTexts;
    // Shows and enables (true) or hides and disables (false) SpeedButton9 and SpeedButton19.
    std::function<void(bool shown)> showSaveButtons;
};

class ArchiveSave {
public:
    // Installs the handlers of timers.PauseSave and timers.AllowArchiv.
    explicit ArchiveSave(ArchiveSaveBindings b, QString dataSource = QStringLiteral("Lorvane"));
    ~ArchiveSave();

    // SpeedButton9Click and SpeedButton19Click.
    void SaveButtonClick();
    void PauseSaveTimer();
    void AllowArchivTimer();

    // The save itself; shows its own messages.
    SaveOutcome SaveToArchive();

    // Called when an eye's examination has finished: that eye's data row will carry the method
    // caption in use then, also when the other eye is examined later with another method.
    void rememberEyeMethod(uint8_t eye);
    void forgetEyeMethods();

    // Something the save stores (an eye's results, the conclusions) changed after the last
    // successful save. Nothing is held while no eye is complete: the save would store nothing.
    void markUnsaved() { unsaved_ = true; }
    bool holdsUnsaved() const { return unsaved_ && (b_.state.odComplete || b_.state.osComplete); }

    // The text written as SAVEDATA: short date, a blank, long time.
    static QString saveDateText(const QDateTime& t);

    // Seams for tests and benchmarks.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<void(SaveStep, plat::Db&)> beforeStep;
    int lockWaitMs = kArchiveLockWaitMs;
    // Runs between the tries while the save waits for the archive: the windows are repainted,
    // the operator's input waits until the save is over.
    std::function<void()> whileWaiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    const QString& dataSource() const { return dataSource_; }
    void setDataSource(const QString& s) { dataSource_ = s; }

    // Keys of the last successful save (patient, right-eye row, left-eye row).
    struct Keys {
        qint64 patient = 0, od = 0, os = 0;
        bool newPatient = false;
    };
    const Keys& lastKeys() const { return lastKeys_; }

private:
    SaveOutcome fail(plat::Db& db, SaveStep step, const QString& message, bool busy = false);
    std::optional<qint64> writeEyeRow(plat::Db& db, uint8_t eye, const PatientBoxTexts& box, bool* keyFailed);
    QString methodCaption(uint8_t eye) const;
    void step(SaveStep s, plat::Db& db);

    ArchiveSaveBindings b_;
    QString dataSource_;
    std::optional<QString> captionOD_, captionOS_;
    Keys lastKeys_;
    bool unsaved_ = false;
};

// A stored data row of one eye, as the archive reads it (NULLs as 0 and the empty text).
struct StoredEyeRow {
    bool found = false;
    QString resultText;  // the twelve pieces joined
    uint8_t bright = 0, bright1 = 0, bright2 = 0, bright3 = 0, bright4 = 0;
    uint8_t blindsz = 0, blind = 0;
    QString typeMeas, comment;
};
// Reads the data row of the eye with the given key; false after a database error.
bool readEyeRow(plat::Db& db, uint8_t eye, qint64 key, StoredEyeRow& row, QString* error = nullptr);

// The stored patient with the same surname, first name, birth year and sex, letter case and blanks
// at either end of the names ignored (Cyrillic included), not marked deleted; the oldest when
// several match. nullopt when there is
// none, or with *failed set when the lookup could not run.
std::optional<qint64> findExistingPatient(plat::Db& db, const PatientRecord& patient, bool* failed);

// The cause of the database failure the connection last met, in the operator's words; empty
// when the database told none.
QString failureCause(const plat::Db& db);

// Takes the save's turn in the archive on PostgreSQL: a lock of the transaction, waited for up to
// waitMs. False with *busy set when another save kept it, with *busy clear when the database
// failed. Nothing to take on SQLite, whose write transaction is the turn.
bool takeSaveTurn(plat::Db& db, int waitMs, bool* busy);

// A text as it goes into a column: cut to the column's width in characters (as the database
// counts them), a single blank for an empty one.
QString columnText(const QString& s, int width);

// A surname, first name or patronymic as the lookup and the save take it: without blanks, other
// white space or control characters at either end.
QString trimName(const QString& s);

}  // namespace lv
