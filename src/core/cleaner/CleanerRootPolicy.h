#pragma once

#include "core/cleaner/CleanerCategory.h"

#include <QList>
#include <QString>

namespace norv {

class SafetyValidator;

/** Why the cleaner will not walk a folder. */
enum class CleanerRootProblem {
    none,
    /** The folder is "/". */
    filesystemRoot,
    /** The folder is the home itself: every personal file lies below it. */
    home,
    /** The home lies below the folder ("/home", "/var/home"). */
    homeAncestor,
    /** The folder is or lies inside a protected folder (Documents, .ssh, an XDG user folder). */
    protectedFolder,
    /** /etc, /usr, /var (but /var/tmp) and the other trees the system owns. */
    systemTree,
    /** A fixed location below the home is a symbolic link: its target is not followed. */
    symbolicLink
};

/** A folder the cleaner skips, with where it came from and the categories it would have fed. */
struct CleanerSkippedRoot
{
    /** The environment variable that named it ("TMPDIR"), or empty for a fixed or added folder. */
    QString source;
    /** The folder as named, and its real path. */
    QString path;
    QString realPath;
    CleanerRootProblem problem = CleanerRootProblem::none;
    QList<CleanerCategory> categories;

    bool operator==(const CleanerSkippedRoot &) const = default;
};

namespace cleaner {

/**
 * Whether a folder may be a root of the cleaner's walks. `realPath` is the folder's real path,
 * `home` the real home. Refused: "/", the home, any ancestor of the home, and anything inside a
 * folder the validator protects. With `customFolder` also the system's own trees (/etc, /usr,
 * /bin, /sbin, /lib*, /boot, /dev, /proc, /sys, /run, /var other than /var/tmp, /opt, /srv, and
 * /root unless it is the home).
 */
CleanerRootProblem judgeRoot(const QString &realPath, const QString &home,
                             const SafetyValidator &validator, bool customFolder);

/** "cleaner.root.<problem>", the text shown for a skipped or refused folder. */
QString localizationKey(CleanerRootProblem problem);
/** The English text, for the terminal. */
QString englishText(CleanerRootProblem problem);

} // namespace cleaner
} // namespace norv
