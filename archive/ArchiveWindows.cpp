/*
 * Constructs three plain dialogs, of which only TFormArc gets a title, and defines their global
 * pointers, null at start.
 */
#include "archive/ArchiveWindows.h"

namespace lv {

TFormArc* FormArc = nullptr;
TFormPatientData* FormPatientData = nullptr;
TFormStat* FormStat = nullptr;

TFormArc::TFormArc(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Архив")); }

TFormPatientData::TFormPatientData(QWidget* parent) : QDialog(parent) {}

TFormStat::TFormStat(QWidget* parent) : QDialog(parent) {}

}  // namespace lv
