#pragma once
// The chosen method's point sets: read from MeasurmentPoints by COUNTPOINT and decoded into the
// masks of both eyes, from which every phase and the chart take their points.
#include <QString>
#include <functional>

#include "common/Records.h"

namespace lv {

// Sets `included` of mask from a point text: three characters a group, eight flags a group, the
// first flag in bit 7. A text shorter than 39 groups writes only the flags it covers; groups past
// the 39th set nothing. False (with *badGroup) at a group that is not a number; the flags of the
// groups before it are set.
bool DecodePointMask(const QString& text, PointStates& mask, QString* badGroup = nullptr);

enum class PointLoad {
    Loaded,       // every set read (a missing set was reported and left its mask empty)
    NoMethod,     // no method chosen, or no sub-method marked: both masks empty
    Failed,       // the database or a stored text failed: reported, the masks as before the call
};

// Loads the points of the current method (currentMethodId, currentSlot, deviceType) into
// MethodMaskOD and MethodMaskOS; WorkingMask serves as scratch and keeps the last decoded set.
// dataSource is what plat::Db opens ("Lorvane", or a connection string in tests).
PointLoad LoadMethodPoints(Records& r, const QString& dataSource = QStringLiteral("Lorvane"));


}  // namespace lv
