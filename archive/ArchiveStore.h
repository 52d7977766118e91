#pragma once
// What the archive windows read and change in the patient archive: the patient list with its
// surname search, a patient's stored examinations, one stored examination decoded, and the
// deletions. Each call opens its own short-lived connection to the data source; values from the
// operator travel only as parameters. The windows show what these return and report failures.
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/ExamState.h"
#include "common/PatientRecord.h"

namespace lv {

// A row of LorvaneName as the list shows it; a NULL column is a null variant.
struct PatientListRow {
    QVariant lorvanenam, family, firstName, lastName, sex, birthday, numberCart;
};

// The patient row the patient list hands over to the main window, as read from LorvaneName (a
// NULL column as a null QVariant).
struct ArchivePatientRow {
    QVariant family;      // FAMILY
    QVariant firstName;   // FIRSTNAME
    QVariant lastName;    // LASTNAME (patronymic)
    QVariant birthday;    // BIRTHDAY
    QVariant sex;         // SEX
    QVariant numberCart;  // NUMBERCART
};

// The patient last opened from the list by a double click.
struct ChosenPatient {
    int32_t id = 0;
    QString surname, firstName, patronymic, sex;
    int32_t birthYear = 0;
    QString cardNumber;
};

// A row of LorvaneRecord as the stored-examination window lists it.
struct RecordListRow {
    QVariant lorvanenam, saveData, recordOD, recordOS;
};

// A column's value as the windows show it: empty for NULL; a number read from its text.
QString archiveCellText(const QVariant& v);
int32_t archiveCellInt(const QVariant& v);

ArchivePatientRow archivePatientRow(const PatientListRow& r);
ChosenPatient chosenPatient(const PatientListRow& r);
// The chosen patient as the stored-examination window keeps it (the date text stays).
void copyChosenPatient(const ChosenPatient& c, PatientRecord& p);

// The surname search: does the surname match the typed text followed by "%", as a LIKE pattern
// ("%" any run of characters, "_" one character), letter case ignored, Cyrillic included.
QRegularExpression surnamePattern(const QString& typed);
bool surnameMatches(const QString& surname, const QRegularExpression& pattern);
bool surnameMatches(const QString& surname, const QString& typed);

// Patients not marked deleted: all (by surname when ordered) or those whose surname matches the
// typed text. nullopt when the database failed.
std::optional<std::vector<PatientListRow>> listPatients(const QString& dataSource, const QString& typed, bool ordered);
// Deletes the patient's row; false when the database failed.
bool deletePatient(const QString& dataSource, const QVariant& patientKey);

// The stored examinations of a patient, not marked deleted. nullopt when the database failed.
std::optional<std::vector<RecordListRow>> listRecords(const QString& dataSource, int32_t patientId);

// One stored examination, both eyes read and decoded.
struct StoredExamination {
    int32_t keyOD = 0, keyOS = 0;
    QString dateText;
    QString methodOS, methodOD;  // each eye's method caption
    ExamState snapshot;          // the stored figures of both eyes on the full device type
    ResultSet resultsOS{}, resultsOD{};
};
enum class StoredLoad {
    Loaded,
    Corrupt,   // a key or the date is missing, or a result text does not decode
    Failed,    // the database failed
};
// Reads both eye rows of the record and decodes them; `into` is written only when Loaded. The
// snapshot starts from `base`, so fields the archive does not store keep their values.
StoredLoad loadStoredExamination(const QString& dataSource, const RecordListRow& record, const ExamState& base,
                                 StoredExamination& into);
// The examined flag, class and reaction time of every point, into the window's own sets.
void copyStoredResults(const StoredExamination& e, ResultSet& os, ResultSet& od);

// Deletes the record row and the two eye rows that only it names, together or not at all; false
// when the database failed (nothing is deleted then).
bool deleteStoredExamination(const QString& dataSource, const RecordListRow& record);

}  // namespace lv
