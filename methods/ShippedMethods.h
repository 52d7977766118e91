#pragma once
// The nine methods a new archive comes with, one for each quick-selection button, and the menu
// and default-method files that name them. Each method is a rule over the positions the full
// device type has for the left eye (those the generator offers); the right eye takes the mirror
// image, as the generator makes it.
#include <QDate>
#include <QString>
#include <vector>

#include "common/ExamState.h"
#include "common/MethodMenuSlots.h"
#include "methods/MethodTables.h"

namespace plat {
class Db;
}

namespace lv {

// Where a device point of the left eye's chart lies.
struct GridPlace {
    int index = 0;
    int quadrant = 0;     // 0 upper left, 1 upper right, 2 lower right, 3 lower left
    int slot = 0;         // 0..52
    int ring = 0;         // the ring of the chart it sits on
    double degrees = 0;   // eccentricity
    double angle = 0;     // from the horizontal meridian, 0 on it, 82.5 next to the vertical one
    bool nasal = false;   // the left eye's nasal half is the chart's right half
};

// Eccentricity of ring k: the chart's labelled rings as written beside them, the others in
// proportion between their labelled neighbours (and the centre).
double ringDegrees(int ring);

// The place of point index (device slots only: slot < kDeviceSlots).
GridPlace gridPlace(int index);

using PlaceRule = bool (*)(const GridPlace&);

struct ShippedLayer {
    QString name;  // empty for a plain method
    PlaceRule includes;
};

struct ShippedMethod {
    QString name;
    bool several = false;              // sub-methods chosen several at once
    std::vector<ShippedLayer> layers;  // one unnamed layer, or the sub-methods in order
};

// The nine, in the order of the quick-selection buttons.
const std::vector<ShippedMethod>& shippedMethods();

// The left eye's points of one layer (only positions that eye has), and both eyes' layers as the
// generator saves them.
PointFlags leftEyePoints(PlaceRule rule);
MethodToSave methodToSave(const ShippedMethod& method, const QDate& day);

// Stores the nine in one transaction when MeasurmentMenu holds no row, numbered as the generator
// numbers them; an archive with any method row (deleted ones too) is left as it is. *filled tells
// whether anything was stored. False with *error when the archive could not be read or written;
// nothing is stored then.
bool fillShippedMethods(plat::Db& db, const QDate& day, QString* error = nullptr, bool* filled = nullptr);

// The nine slots as the method menu fills them from the methods fillShippedMethods stores in an
// empty archive.
MethodMenuSlots shippedMenu();

// The default method: the first slot's method as the default examination type.
void shippedDefaultChoice(const MethodMenuSlots& menu, ExamState& s);

}  // namespace lv
