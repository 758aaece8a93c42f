#pragma once

#include "core/cleaner/CleanerRootPolicy.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace norv {

/**
 * Where the cleaner looks on this machine, resolved once: the real path of the home directory
 * (so a home reached through a symbolic link does not make every file look redirected), the
 * temporary, cache and state folders from the XDG variables, the developer caches, and the
 * names of the user's own XDG folders (a Russian desktop's "Загрузки") that must be protected.
 */
struct CleanerLocations
{
    /** Real path of the home directory, no trailing slash. */
    QString home;
    /** $TMPDIR, else /tmp (real path). */
    QString tempDirectory;
    /** $XDG_CACHE_HOME, else home/.cache. */
    QString cacheHome;
    /** $XDG_STATE_HOME, else home/.local/state. */
    QString stateHome;
    /** /var/tmp. */
    QString sharedTempDirectory;
    /** pip, go-build and yarn below cacheHome, then ~/.npm/_cacache, ~/.cargo/registry/cache and
     *  ~/.gradle/caches. */
    QStringList devCacheRoots;
    /** The XDG user folders below home as relative paths ("Загрузки", "Media/Photos"). */
    QStringList userDirComponents;
    /**
     * The roots left out because they cannot be trusted: one the environment set to the home,
     * "/", an ancestor of the home or a protected folder, or a fixed folder below the home that
     * is a symbolic link. Such a root is empty above (a developer root is dropped).
     */
    QList<CleanerSkippedRoot> skippedRoots;
    /** The file a clean holds a shared lock on, so a scan anywhere on the same history can tell a
     *  clean is running; empty for none. */
    QString cleanLockPath;

    /** The fixed allowlist: temp, cache home, state home, /var/tmp, then the developer roots;
     *  skipped roots left out. */
    QStringList allowlist() const;

    /**
     * The locations for `home` given an environment (TMPDIR, XDG_CACHE_HOME, XDG_STATE_HOME,
     * XDG_CONFIG_HOME). Each path is made absolute and its existing part resolved to its real
     * path; `user-dirs.dirs` is read from the config home. Every root is then judged (see
     * cleaner::judgeRoot) and an untrusted one skipped. Reads the disk: not on the UI thread.
     */
    static CleanerLocations forHome(const QString &home,
                                    const QHash<QString, QString> &environment);
    /** The current user's locations from the process environment and the passwd home. */
    static CleanerLocations current();

    /**
     * The folders named by an XDG `user-dirs.dirs` text, relative to `home`, in file order. Lines
     * look like XDG_DOWNLOAD_DIR="$HOME/Downloads"; entries equal to home itself or outside it are
     * ignored (the format allows only $HOME-relative or absolute paths).
     */
    static QStringList parseUserDirs(const QByteArray &text, const QString &home);

    /** The real path of `path`: symbolic links in its existing leading part resolved, the rest
     *  appended; "." and ".." removed, no trailing slash. */
    static QString realPath(const QString &path);
};

} // namespace norv
