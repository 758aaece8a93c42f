#pragma once

#include <QString>

#include <optional>

namespace norv {

/** The name a process is shown by. */
class ProcessNameResolver
{
public:
    /**
     * The first non-empty of: the desktop application's localized name, its application id,
     * the executable's file name (without a " (deleted)" suffix), the kernel's short name.
     * Executable names keep their dots: on Linux "python3.11" is a name, not an extension.
     */
    static QString displayName(const std::optional<QString> &appName,
                               const std::optional<QString> &appId,
                               const std::optional<QString> &executablePath,
                               const QString &shortComm);
};

} // namespace norv
