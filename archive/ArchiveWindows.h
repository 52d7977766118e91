#pragma once
// The windows of the patient archive: the patient list, the stored examination, the date window.
#include <QDialog>

namespace lv {

class TFormArc : public QDialog {
public:
    explicit TFormArc(QWidget* parent = nullptr);
};

class TFormPatientData : public QDialog {
public:
    explicit TFormPatientData(QWidget* parent = nullptr);
};

class TFormStat : public QDialog {
public:
    explicit TFormStat(QWidget* parent = nullptr);
};

extern TFormArc* FormArc;
extern TFormPatientData* FormPatientData;
extern TFormStat* FormStat;

}  // namespace lv
