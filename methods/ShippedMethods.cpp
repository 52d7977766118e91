#include "methods/ShippedMethods.h"

#include <cmath>

#include "common/PointGrid.h"
#include "common/RadiusTable.h"
#include "methods/GeneratorGrid.h"
#include "methods/MethodSlots.h"
#include "platform/Db.h"

namespace lv {

namespace {

// ---- The methods ---------------------------------------------------------------------------
// Written for the left eye's chart; degrees are eccentricities, angles are measured from the
// horizontal meridian (0) towards the vertical one (the grid's nearest column is 82.5). A rule
// sees only the positions the left eye has on the full type: the far nasal points (beyond the
// normal field) and, in the upper quadrants and the lower nasal one, slots 50 to 52 have no LED,
// and a point there would be graded on screen but never stored.

bool within(const GridPlace& p, double degrees) { return p.degrees <= degrees + 1e-9; }
bool at(const GridPlace& p, double degrees) { return std::abs(p.degrees - degrees) < 1e-9; }

const std::vector<ShippedMethod> kMethods = {
    // The central 30 degrees, where most defects of glaucoma and of the optic nerve are found.
    {QStringLiteral("Центральное поле зрения"), false,
     {{QString(), [](const GridPlace& p) { return within(p, 30); }}}},

    // Beyond 30 degrees: the outer field that the central test leaves out.
    {QStringLiteral("Периферическое поле зрения"), false,
     {{QString(), [](const GridPlace& p) { return !within(p, 30); }}}},

    // Every point the perimeter can show.
    {QStringLiteral("Тотальная "), false, {{QString(), [](const GridPlace&) { return true; }}}},

    // The macula: the innermost rings, within 10 degrees of fixation.
    {QStringLiteral("Макула"), false, {{QString(), [](const GridPlace& p) { return within(p, 10); }}}},

    // The central field and the nasal step: the nasal points beside the horizontal meridian
    // (15 degrees or nearer to it) out to 50 degrees, where an early glaucomatous step shows; the
    // eye's last nasal position there is at 40 degrees.
    {QStringLiteral("Глаукома"), false,
     {{QString(), [](const GridPlace& p) { return within(p, 30) || (p.nasal && p.angle <= 15 && within(p, 50)); }}}},

    // The main meridians, one at a time: the points on the horizontal meridian, those next to the
    // vertical one and those on the two obliques (each oblique named by its upper end).
    {QStringLiteral("Меридианы"), false,
     {{QStringLiteral("Горизонтальный"), [](const GridPlace& p) { return p.angle == 0; }},
      {QStringLiteral("Вертикальный"), [](const GridPlace& p) { return p.angle == 82.5; }},
      {QStringLiteral("Косой верхненосовой"),
       [](const GridPlace& p) { return p.angle == 45 && (p.quadrant == 1 || p.quadrant == 3); }},
      {QStringLiteral("Косой верхневисочный"),
       [](const GridPlace& p) { return p.angle == 45 && (p.quadrant == 0 || p.quadrant == 2); }}}},

    // Both sides of the vertical meridian within 30 degrees (the two columns nearest to it), where
    // a field loss that respects the vertical meridian shows its edge.
    {QStringLiteral("Гемианопсия"), false,
     {{QString(), [](const GridPlace& p) { return within(p, 30) && p.angle >= 75; }}}},

    // The four quadrants, any of them together: a screening of the parts the doctor picks.
    {QStringLiteral("Специальный скрининг"), true,
     {{QStringLiteral("Верхневисочный"), [](const GridPlace& p) { return p.quadrant == 0; }},
      {QStringLiteral("Верхненосовой"), [](const GridPlace& p) { return p.quadrant == 1; }},
      {QStringLiteral("Нижненосовой"), [](const GridPlace& p) { return p.quadrant == 2; }},
      {QStringLiteral("Нижневисочный"), [](const GridPlace& p) { return p.quadrant == 3; }}}},

    // A quick glaucoma screening: the arcuate areas above and below fixation, sampled on the 15
    // and 20 degree rings in turn, and the nasal step beside the horizontal meridian at 20 to 30
    // degrees.
    {QStringLiteral("Глаукотест"), false,
     {{QString(), [](const GridPlace& p) {
           const bool arcuate15 = at(p, 15) && (p.angle == 37.5 || p.angle == 67.5);
           const bool arcuate20 = at(p, 20) && (p.angle == 22.5 || p.angle == 52.5 || p.angle == 82.5);
           const bool nasalStep = p.nasal && p.angle == 15 && p.degrees >= 20 && within(p, 30);
           return arcuate15 || arcuate20 || nasalStep;
       }}}},
};

// ---- The grid ------------------------------------------------------------------------------

// The labelled rings' eccentricities, read from their labels ("80°").
bool labelledDegrees(int ring, double* degrees) {
    QString label = ringLabel(ring);
    if (label.isEmpty()) return false;
    label.chop(1);
    *degrees = label.toDouble();
    return true;
}

}  // namespace

double ringDegrees(int ring) {
    double d = 0;
    if (labelledDegrees(ring, &d)) return d;
    const double size = RadiusTable[size_t(ring)];
    // Outward (smaller index, larger ring) and inward neighbours; the centre is 0 degrees.
    double outSize = 0, outDegrees = 0, inSize = 0, inDegrees = 0;
    for (int k = ring - 1; k >= 0; --k)
        if (labelledDegrees(k, &outDegrees)) {
            outSize = RadiusTable[size_t(k)];
            break;
        }
    for (int k = ring + 1; k < kRings; ++k)
        if (labelledDegrees(k, &inDegrees)) {
            inSize = RadiusTable[size_t(k)];
            break;
        }
    if (outSize == 0) return inDegrees;  // never: ring 0 is labelled
    return inDegrees + (outDegrees - inDegrees) * (size - inSize) / (outSize - inSize);
}

GridPlace gridPlace(int index) {
    GridPlace p;
    p.index = index;
    p.quadrant = quadrantOf(index);
    p.slot = slotOf(index);
    const SlotRule& rule = PointGridSlots[size_t(p.slot)];
    // The ring is the one the horizontal offset is taken from; the angle is that of the vertical
    // offset, 0 for the points set along the horizontal meridian.
    p.ring = rule.dx.ring;
    p.angle = rule.dy.kind == SlotTerm::Sin ? rule.dy.angle : 0;
    p.degrees = ringDegrees(p.ring);
    p.nasal = p.quadrant == 1 || p.quadrant == 2;
    return p;
}

const std::vector<ShippedMethod>& shippedMethods() { return kMethods; }

PointFlags leftEyePoints(PlaceRule rule) {
    PointFlags f{};
    for (int i = 0; i < kPoints; ++i)
        f[size_t(i)] = generatorPointAvailable(kGenFull, kGenOS, i) && rule(gridPlace(i)) ? 1 : 0;
    return f;
}

MethodToSave methodToSave(const ShippedMethod& method, const QDate& day) {
    MethodToSave m;
    m.name = method.name;
    m.full = true;
    m.withSubmenus = !method.layers.front().name.isEmpty();
    m.severalAllowed = m.withSubmenus && method.several;
    m.createDate = methodDateText(day);
    for (size_t k = 0; k < method.layers.size(); ++k) {
        const size_t layer = m.withSubmenus ? k + 1 : 0;
        if (m.withSubmenus) m.submenuNames[k] = method.layers[k].name;
        m.os[layer] = leftEyePoints(method.layers[k].includes);
        for (int i = 0; i < kPoints; ++i) m.od[layer][size_t(mirrorIndex(i))] = m.os[layer][size_t(i)];
    }
    return m;
}

bool fillShippedMethods(plat::Db& db, const QDate& day, QString* error, bool* filled) {
    if (filled) *filled = false;
    auto fail = [&](const QString& why) {
        if (error) *error = why.isEmpty() ? db.lastError() : why;
        db.rollback();
        return false;
    };
    if (!db.isOpen() && !db.open()) return fail(QString());
    if (!db.begin()) return fail(QString());
    // Two builders that both find the table empty cannot both fill it: the second one's keys
    // clash with the first one's and its transaction stores nothing.
    qint64 rows = 0;
    {
        plat::DbQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) as n from MeasurmentMenu"), {}) || !q.next())
            return fail(q.lastError());
        rows = q.integer(QStringLiteral("n"));
    }
    if (rows == 0) {
        for (const ShippedMethod& method : kMethods) {
            QString why;
            if (!insertMethod(db, methodToSave(method, day), &why)) return fail(why);
        }
    }
    if (!db.commit()) return fail(QString());
    if (filled) *filled = rows == 0;
    return true;
}

MethodMenuSlots shippedMenu() {
    MethodMenuSlots menu;
    qint64 lastId = 0, lastSet = 0;
    for (size_t s = 0; s < kMethods.size() && s < size_t(kMenuSlots); ++s) {
        const MethodToSave m = methodToSave(kMethods[s], QDate());
        const SavedMethod saved = numberMethod(m, lastId, lastSet);
        lastId = saved.methodId;
        lastSet = saved.lastPointSet;
        // The row as the archive gives it back, placed as the method menu places it.
        MethodRow row;
        row.NAME_MENU = m.name;
        row.MEASUR_ID = saved.methodId;
        row.Q_TY_SUB = saved.submenuCount;
        row.TYPE_MENU = m.severalAllowed ? 1 : 0;
        row.TYPEMEASUR = deviceLetter(true);
        for (int k = 0; k < 5; ++k) row.SUB_MENU[size_t(k)] = m.submenuNames[size_t(k)];
        for (int k = 0; k < 6; ++k) {
            row.M_OD[size_t(k)] = saved.refsOD[size_t(k)];
            row.M_OS[size_t(k)] = saved.refsOS[size_t(k)];
        }
        FillSlotFromRow(menu, int(s), row, kDeviceFull);
    }
    return menu;
}

void shippedDefaultChoice(const MethodMenuSlots& menu, ExamState& s) {
    s.activeMode = 0;  // "Тип исследования по умолчанию"
    s.choiceText1 = menu.name[0];
    s.choice1OD = menu.refsOD[0][0];
    s.choice1OS = menu.refsOS[0][0];
    s.choiceText2.clear();
    s.choice2OD = s.choice2OS = -1;
}

}  // namespace lv
