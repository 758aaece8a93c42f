/*
 * Reads the environment on every call, so later calls follow a changed NORV_CONFIG_HOME.
 */
#include "core/base/NorvPaths.h"

#include <QDir>

namespace norv::paths {

QString configHome()
{
    // NORV_CONFIG_HOME is checked first and wins over XDG_CONFIG_HOME when both are set.
    for (const char *name : {"NORV_CONFIG_HOME", "XDG_CONFIG_HOME"}) {
        const QString value = qEnvironmentVariable(name);
        // The XDG base directory rules ignore relative paths.
        if (!value.isEmpty() && QDir::isAbsolutePath(value))
            return QDir::cleanPath(value);
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString norvConfigDir()
{
    return configHome() + QStringLiteral("/norv");
}

QString autostartDir()
{
    return configHome() + QStringLiteral("/autostart");
}

} // namespace norv::paths
