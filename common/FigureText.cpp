#include "common/FigureText.h"

#include "common/ExamState.h"

#include <QLocale>

namespace lv {

QString fixedFigure(double value, int width, int decimals) {
    QString text = QString::asprintf("%*.*f", width, decimals, value);
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

QString reliabilityText(uint8_t eye, uint8_t checks, uint8_t losses) {
    // Without a catch trial there is no share to show (and nothing to divide by).
    if (losses == 0 || checks == 0) return QString();
    QString text = fixedFigure(static_cast<double>(losses) / checks * 100, 4, 1);
    if (eye == kEyeOS) text += QStringLiteral(" %");
    return text;
}

QString levelText(uint8_t level) { return level > 0 ? QString::asprintf("%2d", level) : QString(); }

}  // namespace lv
