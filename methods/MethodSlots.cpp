/*
 * Keeps the quick-selection slots in step with the method rows. FillSlotFromRow checks a row
 * completely and then rewrites one slot; ShiftSlotsDown and CompactSlots close the gaps left by
 * removed methods. submethodProblem works on the other side, on a method about to be stored, and
 * demands names and points that FillSlotFromRow can later accept. Throughout, reference layer 0 is
 * the set of a method without sub-methods, and layer k from 1 to 5 goes with sub-method name k -
 * 1.
 */
#include "methods/MethodSlots.h"

#include <algorithm>

namespace lv {

namespace {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Text is accepted when it is a whole number once trimmed: " 12 " passes, "12a" and an empty text
// do not.
bool isInt(const QVariant& v) {
    if (isNull(v)) return false;
    bool ok = false;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    v.toLongLong(&ok);
    return ok;
}

// Text that is not a number would read as 0, so isInt has to be asked first.
int32_t toInt(const QVariant& v) {
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        return int32_t(v.toString().trimmed().toLongLong());
    return int32_t(v.toLongLong());
}

// Leaves severalAllowed, submenuChosen, buttonTop and chosen alone.
void emptySlot(MethodMenuSlots& m, int s) {
    for (int k = 0; k < kSubmenus; ++k) m.submenuName[s][k].clear();
    for (int k = 0; k < kRefLayers; ++k) m.refsOD[s][k] = m.refsOS[s][k] = 0;
    m.name[s].clear();
    m.inUse[s] = 0;
    m.methodId[s] = 0;
    m.hasSubmenus[s] = 0;
    m.submenuCount[s] = 0;
}

bool named(const QVariant& v) { return !isNull(v) && !v.toString().isEmpty(); }

}  // namespace

QString fillMessage(SlotFill f) {
    switch (f) {
    case SlotFill::Incomplete: return kMsgIncompleteRow;
    case SlotFill::WrongType: return kMsgWrongType;
    case SlotFill::CountMismatch: return kMsgSubmenuCount;
    case SlotFill::Filled: break;
    }
    return {};
}

// Up to the type check the row is only read, so a refusal leaves the slot's former method intact.
// From emptySlot on, that method is gone.
SlotFill FillSlotFromRow(MethodMenuSlots& m, int s, const MethodRow& row, uint8_t deviceType) {
    if (s < 0 || s >= kMenuSlots) return SlotFill::Incomplete;
    bool anyOD = false, anyOS = false;
    // One reference of any layer is enough for each eye at this point; which layers are really
    // needed depends on Q_TY_SUB below.
    for (int k = 0; k < 6; ++k) {
        anyOD = anyOD || !isNull(row.M_OD[size_t(k)]);
        anyOS = anyOS || !isNull(row.M_OS[size_t(k)]);
    }
    if (isNull(row.NAME_MENU) || !isInt(row.MEASUR_ID) || !anyOD || !anyOS) return SlotFill::Incomplete;
    // A value the slot needs that is missing or not a number would leave a slot in use without
    // its point sets: such a row is refused before anything changes.
    if (isNull(row.TYPEMEASUR)) return SlotFill::Incomplete;
    const bool hasQ = !isNull(row.Q_TY_SUB);
    if (hasQ && !isInt(row.Q_TY_SUB)) return SlotFill::Incomplete;
    // Three cases follow: a null Q_TY_SUB fills only name and id, 0 means one set per eye in layer
    // 0, and any other value is the number of sub-methods.
    const qint64 q = hasQ ? toInt(row.Q_TY_SUB) : 0;
    if (hasQ && q == 0 && (!isInt(row.M_OD[0]) || !isInt(row.M_OS[0]))) return SlotFill::Incomplete;
    if (hasQ && q != 0) {
        if (!isNull(row.TYPE_MENU) && !isInt(row.TYPE_MENU)) return SlotFill::Incomplete;
        // Only named sub-methods need both references; an unnamed place may hold nulls.
        for (int k = 1; k <= 5; ++k)
            if (named(row.SUB_MENU[size_t(k - 1)]) && (!isInt(row.M_OD[size_t(k)]) || !isInt(row.M_OS[size_t(k)])))
                return SlotFill::Incomplete;
    }

    const QString type = row.TYPEMEASUR.toString();
    const bool full = deviceType != 0;
    // The letter has to match the device. A letter other than these two is let through for both
    // types.
    if ((type == QStringLiteral("П") && !full) || (type == QStringLiteral("С") && full)) return SlotFill::WrongType;

    emptySlot(m, s);
    m.name[s] = row.NAME_MENU.toString();
    m.inUse[s] = 1;
    m.methodId[s] = toInt(row.MEASUR_ID);
    if (!hasQ) return SlotFill::Filled;
    if (q == 0) {
        m.hasSubmenus[s] = 0;
        m.submenuCount[s] = 0;
        m.severalAllowed[s] = 0;
        m.refsOD[s][0] = toInt(row.M_OD[0]);
        m.refsOS[s][0] = toInt(row.M_OS[0]);
        return SlotFill::Filled;
    }
    m.hasSubmenus[s] = 1;
    m.submenuCount[s] = uint8_t(q);
    if (!isNull(row.TYPE_MENU)) m.severalAllowed[s] = toInt(row.TYPE_MENU) != 0 ? 1 : 0;
    int found = 0;
    for (int k = 1; k <= 5; ++k) {
        // Names in places 1 and 3 with a count of 2 therefore fill name indices 0 and 2 and layers
        // 1 and 3, and the slot is accepted.
        if (!named(row.SUB_MENU[size_t(k - 1)])) continue;  // a gap stays a gap
        m.refsOD[s][k] = toInt(row.M_OD[size_t(k)]);
        m.refsOS[s][k] = toInt(row.M_OS[size_t(k)]);
        m.submenuName[s][k - 1] = row.SUB_MENU[size_t(k - 1)].toString();
        ++found;
    }
    // For example a count of 3 with two names. The slot is half filled by now, so it is emptied,
    // not left with too few sub-methods.
    if (found != q) {
        emptySlot(m, s);
        return SlotFill::CountMismatch;
    }
    return SlotFill::Filled;
}

// Walks the places in order and returns the first problem met, so the operator corrects one at a
// time.
QString submethodProblem(const MethodToSave& m) {
    if (!m.withSubmenus) return {};
    // Looks for the value 1 exactly, so the flags must be 0 or 1.
    auto any = [](const PointFlags& f) { return std::find(f.begin(), f.end(), uint8_t(1)) != f.end(); };
    // firstEmpty is the place number from 1; 0 means no empty place so far.
    int firstEmpty = 0, named = 0;
    for (int k = 1; k <= kSubmenus; ++k) {
        const QString& name = m.submenuNames[size_t(k - 1)];
        const bool od = any(m.od[size_t(k)]), os = any(m.os[size_t(k)]);
        if (name.trimmed().isEmpty()) {
            if (od || os)
                return QStringLiteral("У подменю %1 выбраны точки, но нет названия. Введите название или снимите точки.")
                    .arg(k);
            if (!firstEmpty) firstEmpty = k;
            continue;
        }
        // With names in places 1 and 3 only, the message names field 2 and the sub-method of place
        // 3.
        if (firstEmpty)
            return QStringLiteral("Подменю вводятся подряд, без пропусков: поле %1 пусто, а подменю «%2» стоит ниже. "
                                  "Перенесите его вверх.")
                .arg(firstEmpty)
                .arg(name);
        if (!od && !os) return QStringLiteral("В подменю «%1» не выбрано ни одной точки.").arg(name);
        // Exactly one eye has points here, so if it is the right one, the left one is reported as
        // lacking them.
        if (!od || !os)
            return QStringLiteral("В подменю «%1» не выбраны точки для %2.").arg(name, od ? QStringLiteral("OS") : QStringLiteral("OD"));
        ++named;
    }
    if (named == 0) return QStringLiteral("Не введено ни одного подменю. Введите подменю или снимите «Наличие меню».");
    return {};
}

// Overwrites slot a, whose content is lost; a negative a counts as 0. Going upwards, each slot is
// read before it is overwritten. With a = 8 the loop does nothing and only the last slot is
// emptied.
void ShiftSlotsDown(MethodMenuSlots& m, int a) {
    if (a < 0) a = 0;
    for (int i = a; i < kMenuSlots - 1; ++i) {
        m.hasSubmenus[i] = m.hasSubmenus[i + 1];
        m.severalAllowed[i] = m.severalAllowed[i + 1];
        m.submenuCount[i] = m.submenuCount[i + 1];
        m.name[i] = m.name[i + 1];
        m.inUse[i] = m.inUse[i + 1];
        m.methodId[i] = m.methodId[i + 1];
        for (int k = 0; k < kSubmenus; ++k) {
            m.submenuName[i][k] = m.submenuName[i + 1][k];
            // The marks move along with the names, so a chosen sub-method stays with its method.
            m.submenuChosen[i][k] = m.submenuChosen[i + 1][k];
        }
        for (int k = 0; k < kRefLayers; ++k) {
            m.refsOD[i][k] = m.refsOD[i + 1][k];
            m.refsOS[i][k] = m.refsOS[i + 1][k];
        }
    }
    // After the loop the last slot still holds what was copied to its neighbour and would appear
    // twice if not cleared.
    const int l = kMenuSlots - 1;
    m.hasSubmenus[l] = m.severalAllowed[l] = m.inUse[l] = m.submenuCount[l] = 0;
    m.name[l].clear();
    m.methodId[l] = 0;
    for (int k = 0; k < kSubmenus; ++k) {
        m.submenuName[l][k].clear();
        m.submenuChosen[l][k] = 0;
    }
    for (int k = 0; k < kRefLayers; ++k) m.refsOD[l][k] = m.refsOS[l][k] = 0;
}

void CompactSlots(MethodMenuSlots& m, std::array<QString, kMenuSlots>& edits) {
    // Runs from the last slot down because a removal pulls the higher slots into the gap, and
    // those have been checked already. Running upwards would step over the slot that has just
    // moved in. Texts A, empty, empty, D become A, empty, D after s = 2 and A, D after s = 1.
    for (int s = kMenuSlots - 1; s >= 0; --s) {
        if (!edits[size_t(s)].isEmpty()) continue;
        ShiftSlotsDown(m, s);
        // Repeats the shift on the texts so that an index means the same method in both arrays.
        for (int e = s; e < kMenuSlots - 1; ++e) edits[size_t(e)] = edits[size_t(e + 1)];
        edits[kMenuSlots - 1].clear();
    }
}

}  // namespace lv
