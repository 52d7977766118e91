#pragma once
// The patient of the main window's "Персональная информация" group, and the copies that printing
// and the archive keep. Every text starts empty and the birth year at 0.
#include <QString>
#include <cstdint>

namespace lv {

struct PatientRecord {
    QString firstName;     // "Имя"           -> FIRSTNAME
    QString surname;       // "Фамилия"       -> FAMILY (stored without surrounding blanks)
    QString patronymic;    // "Отчество"      -> LASTNAME
    int32_t birthYear = 0; // "Год рождения"  -> BIRTHDAY; 0 = none
    QString sex;           // "М" or "Ж"; empty when neither box is ticked -> SEX
    QString cardNumber;    // "Номер карты"   -> NUMBERCART
    QString conclusionOD;  // "Заключение OD" -> COMMENTOD
    QString conclusionOS;  // "Заключение OS" -> COMMENTOS
    QString dateText;      // date and time shown in a report -> SAVEDATA
};

}  // namespace lv
