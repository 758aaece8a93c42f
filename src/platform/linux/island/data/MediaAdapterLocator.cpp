#include "platform/linux/island/data/MediaAdapterLocator.h"

#include <QCoreApplication>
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
        return usable(path) ? std::optional(path) : std::nullopt;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        dir + QStringLiteral("/norv-media-adapter"),
        dir + QStringLiteral("/../libexec/norv/norv-media-adapter"),
#ifdef NORV_MEDIA_ADAPTER_BUILD_PATH
        QStringLiteral(NORV_MEDIA_ADAPTER_BUILD_PATH),
#endif
    };
    for (const QString &path : candidates) {
        if (usable(path))
            return QFileInfo(path).canonicalFilePath();
    }
    return std::nullopt;
}

} // namespace norv
