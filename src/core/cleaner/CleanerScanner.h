#pragma once

#include "core/cleaner/CleanerCategory.h"
#include "core/cleaner/CleanerItemList.h"
#include "core/cleaner/CleanerLocations.h"
#include "core/cleaner/OpenFilesSource.h"
#include "core/cleaner/SafetyValidator.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <optional>

namespace norv {

/** Where and how one root of a category is walked. */
struct CleanerScanPlan
{
    enum class NameFilter {
        none,
        /** Names ending in ".deb" or ".rpm" (case-sensitive). */
        installerPackages,
        /** Names ending in ".log", ".log.<n>", ".log.gz" or ".log.old", or any file inside a
         *  folder named "log" or "logs" below the root. */
        logFiles
    };

    QString root;
    /** An entry directly inside the root has depth 1. */
    int maxDepth = 1;
    bool skipBrowserProfiles = false;
    /** Files modified less than this many days ago are kept; 0 means no age limit. */
    int minAgeDays = 0;
    NameFilter nameFilter = NameFilter::none;
    /** Files modified or changed (mtime and ctime) less than this many seconds ago are kept, as
     *  systemd-tmpfiles does for temp folders; 0 means no limit. */
    qint64 minUntouchedSeconds = 0;

    bool operator==(const CleanerScanPlan &) const = default;
};

/**
 * Lists the deletable files of a category. The walk goes through directory descriptors opened
 * with O_NOFOLLOW from a root that is its own real path, so no symbolic link is ever followed and
 * every path it builds is already resolved. It stays on the root's file system (as find -xdev:
 * nothing on a network or removable mount below a root is listed), skips hidden entries and the
 * user's exclusions, prunes by depth (and browser profiles where the plan says so) and lists only
 * regular, non-empty files owned by `owner` that no process holds open and that the validator
 * allows (each folder judged once, each file then by its name).
 *
 * Every file belongs to one category only: where the roots of two categories overlap, the more
 * specific one owns the file, and the other category's walk leaves it out whatever categories
 * are scanned. The deeper root is the more specific (developer caches inside the cache home, a
 * custom folder inside the temp folder); on the same root the ownership order decides
 * (installer leftovers over temp files, logs over a custom folder that is the state folder).
 * Pure work on its arguments: any thread.
 */
class CleanerScanner
{
public:
    CleanerScanner(CleanerLocations locations, SafetyValidator validator, uint owner);

    /** The roots of a category in walking order; custom roots only for customLocations. */
    QList<CleanerScanPlan> plans(CleanerCategory category, const QStringList &customRoots) const;

    /**
     * The files of every plan of `category`, concatenated in plan order. `roots` are the roots
     * the validator is asked with (the allowlist, then the custom roots); `now` fixes the age
     * cut-off. Stops early, returning what it has, once `cancelled` is set.
     */
    CleanerItemList scanCategory(CleanerCategory category, const QStringList &roots,
                                 const QStringList &customRoots, const QDateTime &now,
                                 const FileIdentitySet &openFiles,
                                 const std::atomic_bool *cancelled = nullptr) const;

    /** One root. Appends to `out`. `customRoots` are the user's folders, which own what lies
     *  below them when they are deeper than this root. */
    void enumerate(const CleanerScanPlan &plan, CleanerCategory category, const QStringList &roots,
                   const QDateTime &now, const FileIdentitySet &openFiles,
                   const std::atomic_bool *cancelled, CleanerItemList &out,
                   const QStringList &customRoots = {}) const;

    /** Whether a file name passes a plan's name filter; `insideLogFolder` for logFiles. */
    static bool passesNameFilter(CleanerScanPlan::NameFilter filter, QByteArrayView name,
                                 bool insideLogFolder);

    const CleanerLocations &locations() const { return m_locations; }
    const SafetyValidator &validator() const { return m_validator; }

    /** Files and folders never listed (real paths): what the user chose to always keep. */
    void setExclusions(const QStringList &paths);
    /** The least time files in the temp folders stay untouched before they are offered. */
    void setTempMinimumAge(qint64 seconds) { m_tempMinimumAge = std::max<qint64>(seconds, 0); }

    /** The category that owns a file `name` of `folder` (a real path): the one with the deepest
     *  root that holds it and whose name filter takes it (ties: ownershipOrder()), ignoring
     *  depth limits and age; nothing when no category's roots do. */
    std::optional<CleanerCategory> ownerOf(const QString &folder, QByteArrayView name,
                                           const QStringList &customRoots) const;

    /** Categories from the most specific to the least, for roots that are the same folder. */
    static QList<CleanerCategory> ownershipOrder();

private:
    CleanerLocations m_locations;
    SafetyValidator m_validator;
    uint m_owner;
    QSet<QByteArray> m_exclusions;
    qint64 m_tempMinimumAge = 0;
};

} // namespace norv
