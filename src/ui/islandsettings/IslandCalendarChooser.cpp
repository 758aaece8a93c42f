#include "ui/islandsettings/IslandCalendarChooser.h"

#include "core/common/L10n.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QPushButton>

namespace norv {

QStringList IslandCalendarChooser::choose(QWidget *parent, const QLocale &locale)
{
    QFileDialog dialog(parent, L10n::tr(QStringLiteral("island.calendars"), locale),
                       QDir::homePath(), QStringLiteral("iCalendar (*.ics)"));
    // Qt's own dialog: the desktop's native one has no place for the folder button.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setObjectName(QStringLiteral("islandCalendarChooser"));

    // A vdir calendar is a folder of one .ics file per event: it is chosen as the folder shown.
    QStringList folder;
    auto *useFolder =
        new QPushButton(L10n::tr(QStringLiteral("island.calendars.folder"), locale), &dialog);
    useFolder->setObjectName(QStringLiteral("islandCalendarUseFolder"));
    useFolder->setAutoDefault(false);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(useFolder, grid->rowCount(), 0, 1, -1, Qt::AlignLeft);
    QObject::connect(useFolder, &QPushButton::clicked, &dialog, [&dialog, &folder] {
        folder = {dialog.directory().absolutePath()};
        static_cast<QDialog &>(dialog).done(QDialog::Accepted); // without accept()'s file check
    });

    if (dialog.exec() != QDialog::Accepted)
        return {};
    return folder.isEmpty() ? dialog.selectedFiles() : folder;
}

} // namespace norv
