#include "core/monitor/ProcessNameResolver.h"

namespace norv {

QString ProcessNameResolver::displayName(const std::optional<QString> &appName,
                                         const std::optional<QString> &appId,
                                         const std::optional<QString> &executablePath,
                                         const QString &shortComm)
{
    if (appName && !appName->isEmpty())
        return *appName;
    if (appId && !appId->isEmpty())
        return *appId;
    if (executablePath && !executablePath->isEmpty()) {
        QString file = executablePath->section(QLatin1Char('/'), -1);
        // The kernel marks a replaced or removed binary this way; the name is still the file's.
        static const QString deleted = QStringLiteral(" (deleted)");
        if (file.endsWith(deleted))
            file.chop(deleted.size());
        if (!file.isEmpty())
            return file;
    }
    return shortComm;
}

} // namespace norv
