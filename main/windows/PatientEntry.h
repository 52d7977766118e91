#pragma once
// The group "Персональная информация" of the main window: every change of an edit or a sex box
// goes at once into LivePatient; "Новый" clears the patient and the counters and results of the
// current device type; the patient list's "Принять" writes a stored patient into the edits.
#include <QString>
#include <QVariant>
#include <QMetaObject>
#include <functional>
#include <vector>

#include "archive/ArchiveStore.h"
#include "common/Records.h"

class QCheckBox;
class QLineEdit;

namespace lv {

struct PatientWidgets {
    QLineEdit* Family = nullptr;
    QLineEdit* Name = nullptr;
    QLineEdit* Parent = nullptr;
    QLineEdit* Birthday = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // "М"
    QCheckBox* CheckBox2 = nullptr;  // "Ж"
    QLineEdit* Dopolnenie1 = nullptr;
    QLineEdit* DopolnenieOD = nullptr;
    QLineEdit* DopolnenieOS = nullptr;
};

// What the group needs of the main window.
struct PatientEntryHost {
    std::function<void()> RedrawChart;
    std::function<void(bool withResults)> DrawPointMarkers;
    // True while an examination runs: "Новый" and the archive's "Принять" then do nothing, so the
    // running examination keeps its patient and counters. Unset: the examRunning flag decides.
    std::function<bool()> ExaminationActive;
};

class PatientEntry {
public:
    // Connects the edits' and boxes' change signals to the handlers below.
    PatientEntry(const PatientWidgets& widgets, Records& records, PatientEntryHost host);
    ~PatientEntry();
    PatientEntry(const PatientEntry&) = delete;
    PatientEntry& operator=(const PatientEntry&) = delete;

    void FamilyChange();
    void NameChange();
    void ParentChange();
    void BirthdayChange();
    void Dopolnenie1Change();
    void DopolnenieODChange();
    void DopolnenieOSChange();
    void CheckBox1Click();
    void CheckBox2Click();
    void StoreSex();

    // "Новый" (SpeedButton18 and the tool bar's SpeedButton2); false when refused during a run.
    bool SpeedButton18Click();
    void ClearPatient();

    // The patient list's "Принять": the row goes into the edits and boxes, whose handlers carry it
    // into LivePatient. False when refused during a run.
    bool TakeArchivePatient(const ArchivePatientRow& row);

private:
    bool examinationActive() const;
    PatientWidgets w_;
    Records& r_;
    PatientEntryHost host_;
    std::vector<QMetaObject::Connection> connections_;
};

// The surname as stored: without leading and trailing blanks and control characters.
QString trimSurname(const QString& text);

// What an edit of the group says when a change would make its text longer than the archive keeps.
QString limitMessage(const QString& field, int width, qsizetype length);

}  // namespace lv
