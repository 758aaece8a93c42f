#pragma once

#include <QLocale>
#include <QStringList>

class QWidget;

namespace norv {

/**
 * The calendar chooser: a file dialog for iCalendar (.ics) files, with a button that takes the
 * folder shown instead (a vdir calendar, one .ics file per event), opened only when the user
 * asks (the island settings' "Add..." and the nook's access button). Returns the chosen paths,
 * empty when cancelled. Granting access on Linux is adding what it returns to the calendar reader.
 * Main thread; modal.
 */
class IslandCalendarChooser
{
public:
    static QStringList choose(QWidget *parent, const QLocale &locale);
};

} // namespace norv
