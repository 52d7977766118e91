#pragma once
// The interface the windows were laid out for: the "Tahoma" of their captions and Russian for
// Qt's own dialogs, calendars and dates, whatever the machine's fonts and locale.
#include <QString>
#include <QStringList>

class QCalendarWidget;
class QWidget;

namespace plat {

// Folders searched for the Tahoma file (tahoma.ttf) that fontconfig does not see.
QStringList tahomaFolders();

// Registers the regular Tahoma found (bold is drawn from it); returns how many files were registered.
int registerTahoma(const QStringList& folders = tahomaFolders());

// QLocale's default becomes Russian (Russia); Qt's own texts are loaded from qtbase_ru.qm when
// the translations are installed. False when no Russian translation was found.
bool useRussian();

// Both of the above, Tahoma 8 points as the default font and check boxes and radio buttons with
// the classic indicator size; run once, after the application object exists and before any window.
void prepareInterface();

// Gives w its font at `points`, or the largest size below it, in half points, at which text is
// at most `room` pixels wide (never below `minPoints`): a caption longer than its control was
// designed for is drawn smaller instead of cut.
void fitFontToText(QWidget* w, const QString& text, double points, int room, double minPoints = 6);

// The month names of the calendar's title and month menu begin with a capital, as the system's
// calendar writes them ("Декабрь 2026"), now and after every change of page.
void capitaliseMonthNames(QCalendarWidget* calendar);

}  // namespace plat
