#pragma once
// Filling a quick-selection slot from a method row, moving slots up and compacting them by the
// method menu window's nine edit texts.
#include <QString>
#include <array>

#include "common/MethodMenuSlots.h"
#include "methods/MethodTables.h"

namespace lv {

inline const QString kMsgIncompleteRow =
    QStringLiteral("В базе данных недостаточно информации, для данного типа исследования");
inline const QString kMsgWrongType = QStringLiteral("Несоответствие типа лорвейна и меню");
inline const QString kMsgSubmenuCount = QStringLiteral("Противоречие в количестве подменю");

enum class SlotFill { Filled, Incomplete, WrongType, CountMismatch };

// Fills slot s (0..8) from the row for the device type (non-zero: full). Incomplete and WrongType
// change nothing; CountMismatch leaves the slot emptied. The caller shows the message.
SlotFill FillSlotFromRow(MethodMenuSlots& m, int s, const MethodRow& row, uint8_t deviceType);
QString fillMessage(SlotFill f);

// What keeps a method with sub-methods from reaching the buttons with every sub-method runnable,
// told to the operator before the generator stores it: the method menu refuses a method whose
// named sub-methods are not as many as the right eye's point sets, and the chooser shows the
// first names in turn, so the named sub-methods must be the first ones, each with points for
// both eyes. A name of blanks counts as none. Empty when the method can be stored as it is.
QString submethodProblem(const MethodToSave& m);

// Slots a+1..8 move one place towards slot 0; slot 8 is emptied. buttonTop and chosen stay.
void ShiftSlotsDown(MethodMenuSlots& m, int a);

// Removes every slot whose edit text is empty; the texts move with their slots.
void CompactSlots(MethodMenuSlots& m, std::array<QString, kMenuSlots>& edits);

}  // namespace lv
