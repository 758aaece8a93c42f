#include "ui/islandsettings/IslandCalendarChooser.h"

#include "core/common/L10n.h"

#include <QDir>
#include <QFileDialog>

namespace norv {

QStringList IslandCalendarChooser::choose(QWidget *parent, const QLocale &locale)
{
    return QFileDialog::getOpenFileNames(parent,
                                         L10n::tr(QStringLiteral("island.calendars"), locale),
                                         QDir::homePath(), QStringLiteral("iCalendar (*.ics)"));
}

} // namespace norv
