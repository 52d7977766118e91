#include "platform/windows/Interface.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>
#include <QWidget>

namespace plat {

namespace {

// Check boxes and radio buttons with the classic 13-pixel box and the text 4 pixels after it, the
// room the windows' captions were measured for.
class ClassicIndicators : public QProxyStyle {
public:
    int pixelMetric(PixelMetric m, const QStyleOption* option, const QWidget* widget) const override {
        switch (m) {
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight: return 13;
            case PM_CheckBoxLabelSpacing:
            case PM_RadioButtonLabelSpacing: return 4;
            default: return QProxyStyle::pixelMetric(m, option, widget);
        }
    }
};

}  // namespace

QStringList tahomaFolders() {
    // Debian's fonts-wine installs them outside fontconfig's search path.
    return {QStringLiteral("/usr/share/wine/fonts"), QStringLiteral("/usr/local/share/wine/fonts")};
}

int registerTahoma(const QStringList& folders) {
    int registered = 0;
    // The regular face only: fonts-wine's tahomabd.ttf draws the regular strokes, only wider
    // spaced, so bold titles would not look bold; Qt emboldens the regular face instead.
    for (const char* name : {"tahoma.ttf"}) {
        for (const QString& folder : folders) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            if (!QFile::exists(path)) continue;
            if (QFontDatabase::addApplicationFont(path) >= 0) {
                ++registered;
                break;
            }
        }
    }
    return registered;
}

bool useRussian() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

void prepareInterface() {
    // The windows' own default: 8-point Tahoma, where no control names a font of its own.
    if (registerTahoma() > 0) {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSize(8);
        QApplication::setFont(f);
    }
    QApplication::setStyle(new ClassicIndicators);
    useRussian();
}

void fitFontToText(QWidget* w, const QString& text, double points, int room, double minPoints) {
    QFont f = w->font();
    f.setPointSizeF(points);
    while (f.pointSizeF() > minPoints && QFontMetrics(f).horizontalAdvance(text) > room) f.setPointSizeF(f.pointSizeF() - 0.5);
    w->setFont(f);
}

namespace {

QString capitalised(QString s) {
    if (!s.isEmpty()) s[0] = s.at(0).toUpper();
    return s;
}

void capitaliseNow(QCalendarWidget* c) {
    auto* month = c->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    if (!month) return;
    month->setText(capitalised(month->text()));
    if (QMenu* menu = month->menu())
        for (QAction* a : menu->actions()) a->setText(capitalised(a->text()));
}

}  // namespace

void capitaliseMonthNames(QCalendarWidget* calendar) {
    capitaliseNow(calendar);
    // The calendar writes the title anew before it tells of the new page.
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, [calendar] { capitaliseNow(calendar); });
}

}  // namespace plat
