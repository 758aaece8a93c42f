/*
 * Finds the media adapter program: an executable regular file named by NORV_MEDIA_ADAPTER when
 * that variable is set, otherwise the installed helper program, or nothing.
 */
#include "platform/linux/island/data/MediaAdapterLocator.h"

#include "platform/linux/common/InstalledFiles.h"

#include <QFileInfo>

namespace norv {

std::optional<QString> MediaAdapterLocator::locate()
{
    auto usable = [](const QString &path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    const QByteArray fromEnv = qgetenv("NORV_MEDIA_ADAPTER");
    if (!fromEnv.isEmpty()) {
        const QString path = QString::fromLocal8Bit(fromEnv);
        // A set but unusable variable gives nullopt at once; the installed helper is not tried.
        return usable(path) ? std::optional(path) : std::nullopt;
    }
    const QString found = installed::helperProgram(QStringLiteral("norv-media-adapter"));
    return found.isEmpty() ? std::nullopt : std::optional(found);
}

} // namespace norv
