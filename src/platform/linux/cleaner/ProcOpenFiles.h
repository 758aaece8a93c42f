#pragma once

#include "core/cleaner/OpenFilesSource.h"

#include <QString>

namespace norv {

/**
 * Open files seen through /proc/<pid>/fd: every descriptor of every process this user may
 * inspect, followed to the file it refers to. Processes of other users are not visible to an
 * ordinary user; their files are not the user's to delete in the first place.
 */
class ProcOpenFiles : public OpenFilesSource
{
public:
    /** `procRoot` is /proc on the live system, a fixture tree in tests. */
    explicit ProcOpenFiles(QString procRoot = QStringLiteral("/proc"));
    FileIdentitySet openFiles() const override;

private:
    QString m_procRoot;
};

} // namespace norv
