#pragma once
// What the archive windows read and change in the patient archive: the patient list with its
// surname search, a patient's stored examinations, one stored examination decoded, and the
// deletions. Each call opens its own short-lived connection to the data source (the patient list
// keeps one while it is open); values from the operator travel only as parameters. The windows
// show what these return and report failures. A removed archive file is such a failure: no call
// leaves an empty archive in its place.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "common/ExamState.h"
#include "common/PatientRecord.h"

namespace plat {
class Db;
}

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
// ("%" any run of characters, "_" one character), letter case ignored in every script. Characters
// are counted as the database counts them: a letter outside the basic plane is one character.
struct SurnamePattern {
    std::u32string folded;  // the pattern, case-folded, "%" at its end
};
SurnamePattern surnamePattern(const QString& typed);
bool surnameMatches(const QString& surname, const SurnamePattern& pattern);
bool surnameMatches(const QString& surname, const QString& typed);

// The patient list of the archive window, read a block at a time so that an archive of any size
// opens at once: all patients not marked deleted, by surname (those without one first) or by key,
// or those whose surname matches a typed text, by key. The reader keeps one connection from
// start() until close(); each block is one short statement, so no cursor stays open between
// blocks. Every read returns nullopt when the database failed.
class PatientListReader {
public:
    explicit PatientListReader(QString dataSource);
    ~PatientListReader();
    PatientListReader(const PatientListReader&) = delete;
    PatientListReader& operator=(const PatientListReader&) = delete;

    // A new list on the connection kept since the first; a list without a search text is counted.
    // false when the database failed.
    bool start(const QString& typed, bool ordered);
    // Lets the connection go.
    void close();
    const QString& dataSource() const { return dataSource_; }
    // Without a search text the number of rows is known and the list reads in both directions
    // and from any place; with one it reads forwards only (first, after).
    bool counted() const { return counted_; }
    int count() const;

    // Up to n rows in list order: from the start, after or before a row of the list, the last n,
    // from a place. A search may return more than n (the rest of a block it read).
    std::optional<std::vector<PatientListRow>> first(int n);
    std::optional<std::vector<PatientListRow>> after(const PatientListRow& row, int n);
    std::optional<std::vector<PatientListRow>> before(const PatientListRow& row, int n);
    std::optional<std::vector<PatientListRow>> last(int n);
    std::optional<std::vector<PatientListRow>> at(int offset, int n);

    struct Segment;

private:
    template <class Read> bool withLink(Read read);
    bool query(const Segment& seg, const PatientListRow* from, bool backwards, int limit, int offset,
               std::vector<PatientListRow>& out);
    std::optional<std::vector<PatientListRow>> forwards(size_t seg, const PatientListRow* from, int n);
    size_t segmentOf(const PatientListRow& row) const;

    QString dataSource_;
    std::unique_ptr<plat::Db> db_;
    std::vector<Segment> segments_;
    bool counted_ = false;
    bool searching_ = false;
    SurnamePattern pattern_;
};

// Deletes the patient's row; false when the database failed.
bool deletePatient(const QString& dataSource, const QVariant& patientKey);

// The stored examinations of a patient, not marked deleted. nullopt when the database failed.
std::optional<std::vector<RecordListRow>> listRecords(const QString& dataSource, int32_t patientId);

// One stored examination, both eyes read and decoded.
struct StoredExamination {
    int32_t keyOD = 0, keyOS = 0;
    QString dateText;
    QString methodOS, methodOD;  // each eye's method caption
    QString conclusionOS, conclusionOD;  // as typed, line breaks kept; empty when none was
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
