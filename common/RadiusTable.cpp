/*
 * Gives eight of the 22 rings their degree label; other rings, and numbers outside the table, get
 * an empty text.
 */
#include "common/RadiusTable.h"

namespace lv {

QString ringLabel(int k) {
    switch (k) {
    case 0: return QStringLiteral("80°");
    case 4: return QStringLiteral("60°");
    case 6: return QStringLiteral("50°");
    case 8: return QStringLiteral("40°");
    case 9: return QStringLiteral("30°");
    case 10: return QStringLiteral("25°");
    case 12: return QStringLiteral("20°");
    case 14: return QStringLiteral("15°");
    default: return QString();
    }
}

}  // namespace lv
