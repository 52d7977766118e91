/*
 * Turns stored point texts into the masks of both eyes for the current method. LoadMethodPoints
 * empties the masks, takes set numbers from the current menu slot, fetches each text through
 * PointSetReader, decodes it into WorkingMask and copies or merges it into the eye's mask. The
 * right eye's set is read before the left eye's, and a failure stops the loading and restores all
 * three masks. The device type is applied last, to complete masks only.
 */
#include "methods/MethodPoints.h"

#include <memory>

#include "common/PointGrid.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"

namespace lv {

namespace {

constexpr int kGroupWidth = 3;

// A group as the runtime's number reader takes it: leading blanks, an optional sign, digits.
bool groupValue(const QString& group, int* value) {
    // Blanks are accepted in front only: " 12" reads as 12, but "12 " fails at its last character.
    qsizetype i = 0;
    while (i < group.size() && group.at(i) == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < group.size() && (group.at(i) == QLatin1Char('-') || group.at(i) == QLatin1Char('+'))) {
        negative = group.at(i) == QLatin1Char('-');
        ++i;
    }
    // A group of blanks or a lone sign holds no number and is refused.
    if (i >= group.size()) return false;
    int v = 0;
    for (; i < group.size(); ++i) {
        const QChar c = group.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *value = negative ? -v : v;
    return true;
}

// Touches `included` alone; flag, link and code outlive the clearing.
void clearIncluded(PointStates& mask) {
    for (PointState& p : mask) p.included = 0;
}

// Any type but the short one marks all positions with flag 1 and code 6 and leaves `included` as
// loaded. For the short type only slots from kDeviceSlots up are changed: places without a
// stimulus are dropped, the others get flag, link and code zeroed.
void applyDeviceType(PointStates& mask, uint8_t deviceType) {
    for (int i = 0; i < kPoints; ++i) {
        PointState& p = mask[size_t(i)];
        if (deviceType != kDeviceShort) {
            p.flag = 1;
            p.code = 6;
            continue;
        }
        if (slotOf(i) < kDeviceSlots) continue;
        if (!deviceHasPosition(kDeviceShort, SlotUse::Loaded, kEyeOD, i)) {  // no stimulus there
            p.included = 0;
        } else {
            p.flag = 0;
            p.link = 0;
            p.code = 0;
        }
    }
}

// One connection for one loading; opened at the first set.
class PointSetReader {
public:
    explicit PointSetReader(const QString& dataSource) : db_(dataSource) {}

    // Missing covers no row, a null POINTS and an empty text; the loading reports it and goes on.
    // Failed ends the loading.
    enum class Read { Ok, Missing, Failed };

    // Reads POINTS of set n. Failed when the database could not be asked.
    Read read(int n, QString* points) {
        // The first read opens the connection and later reads of the same loading reuse it.
        if (!db_.isOpen() && !db_.open()) return Read::Failed;
        plat::DbQuery q(db_);
        if (!q.exec(QStringLiteral("select POINTS from MeasurmentPoints where COUNTPOINT=?"), {n})) return Read::Failed;
        if (!q.next() || q.isNull(QStringLiteral("POINTS"))) return Read::Missing;
        *points = q.text(QStringLiteral("POINTS"));
        // DecodePointMask would accept an empty text as a set without points, so it has to be
        // caught here to be reported.
        return points->isEmpty() ? Read::Missing : Read::Ok;
    }

private:
    plat::Db db_;
};

}  // namespace

bool DecodePointMask(const QString& text, PointStates& mask, QString* badGroup) {
    int index = 0;
    for (qsizetype at = 0; at < text.size(); at += kGroupWidth) {
        // The last group may be shorter than three characters and is read as it stands.
        const QString group = text.mid(at, kGroupWidth);
        int v = 0;
        if (!groupValue(group, &v)) {
            if (badGroup) *badGroup = group;
            return false;
        }
        // Bit 128 belongs to the group's first position, bit 1 to its eighth. " 65" as the second
        // group is 64 + 1 and sets positions 9 and 15, clearing the other six. Only the low eight
        // bits count, and the index keeps advancing past kPoints without writing.
        for (int bit = 128; bit >= 1; bit >>= 1, ++index) {
            if (index < kPoints) mask[size_t(index)].included = (v & bit) ? 1 : 0;
        }
    }
    return true;
}

PointLoad LoadMethodPoints(Records& r, const QString& dataSource) {
    ExamState& s = r.State;
    ExamData& d = r.Data;
    const MethodMenuSlots& m = r.Slots;

    // A failed loading gives back what the masks held, so a database that cannot be read does
    // not take the points of the method in use.
    const PointStates beforeOD = d.MethodMaskOD, beforeOS = d.MethodMaskOS, beforeWorking = d.WorkingMask;
    clearIncluded(d.MethodMaskOS);
    clearIncluded(d.MethodMaskOD);
    clearIncluded(d.WorkingMask);
    // Comes after the clearing, so NoMethod leaves the masks empty and does not bring back the
    // earlier ones.
    if (s.currentMethodId <= 0 || s.currentSlot >= kMenuSlots) return PointLoad::NoMethod;
    const int slot = s.currentSlot;

    PointSetReader reader(dataSource);
    bool failed = false;
    // One set into its eye's mask, copied or merged; false ends the loading.
    auto load = [&](int ref, PointStates& target, bool merge, const QString& errorText) {
        QString points;
        switch (reader.read(ref, &points)) {
            case PointSetReader::Read::Failed:
                plat::showMessage(errorText);
                failed = true;
                return false;
            case PointSetReader::Read::Missing:
                plat::showMessage(QStringLiteral("Нет данных для данного типа измерения"));
                // True lets the other eye and further sub-methods load. The target keeps what it
                // has: nothing, or the points merged so far.
                return true;
            case PointSetReader::Read::Ok: break;
        }
        // Each set starts from an empty scratch mask: a short text must not inherit the flags of
        // the set decoded before it.
        clearIncluded(d.WorkingMask);
        QString bad;
        if (!DecodePointMask(points, d.WorkingMask, &bad)) {
            plat::showMessage(QStringLiteral("'%1' is not a valid integer value").arg(bad));
            failed = true;
            return false;
        }
        for (int i = 0; i < kPoints; ++i) {
            uint8_t& t = target[size_t(i)].included;
            const uint8_t w = d.WorkingMask[size_t(i)].included;
            t = merge ? uint8_t(t | w) : w;
        }
        return true;
    };

    // Layer 0 of the references belongs to a method without sub-methods. Layers 1 and up belong to
    // the sub-methods, hence k + 1 in the branches below.
    if (m.submenuCount[slot] == 0) {
        if (load(m.refsOD[slot][0], d.MethodMaskOD, false, QStringLiteral("Ошибка отрытия базы точек ADOQueryOpenData OD")))
            load(m.refsOS[slot][0], d.MethodMaskOS, false, QStringLiteral("Ошибка отрытия базы точек ADOQueryOpenData OS"));
    } else if (m.severalAllowed[slot] == 0) {
        // Where one sub-method is allowed, the first marked one is taken and later marks are
        // ignored.
        int k = 0;
        while (k < kSubmenus && m.submenuChosen[slot][k] == 0) ++k;
        if (k == kSubmenus) return PointLoad::NoMethod;
        const QString error = QStringLiteral("Ошибка отрытия базы точек");
        if (load(m.refsOD[slot][k + 1], d.MethodMaskOD, false, error))
            load(m.refsOS[slot][k + 1], d.MethodMaskOS, false, error);
    } else {
        const QString error = QStringLiteral("Ошибка отрытия базы точек");
        // Marked sub-methods are united: a position is included if any of their sets has it. The
        // flag stops the loop after a failure in either eye.
        for (int k = 0; k < kSubmenus && !failed; ++k) {
            if (m.submenuChosen[slot][k] == 0) continue;
            if (load(m.refsOD[slot][k + 1], d.MethodMaskOD, true, error))
                load(m.refsOS[slot][k + 1], d.MethodMaskOS, true, error);
        }
    }

    // Also undoes a half-finished loading, such as a right eye already copied when the left eye's
    // set failed.
    if (failed) {
        d.MethodMaskOD = beforeOD;
        d.MethodMaskOS = beforeOS;
        d.WorkingMask = beforeWorking;
        return PointLoad::Failed;
    }
    // Must follow the last copy or merge, since a stored set may include positions that the short
    // type drops.
    applyDeviceType(d.MethodMaskOD, s.deviceType);
    applyDeviceType(d.MethodMaskOS, s.deviceType);
    return PointLoad::Loaded;
}

}  // namespace lv
