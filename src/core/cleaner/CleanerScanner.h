#pragma once

#include "core/cleaner/CleanerCategory.h"
#include "core/cleaner/CleanerItemList.h"
#include "core/cleaner/CleanerLocations.h"
#include "core/cleaner/OpenFilesSource.h"
#include "core/cleaner/SafetyValidator.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <atomic>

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

    bool operator==(const CleanerScanPlan &) const = default;
};

/**
 * Lists the deletable files of a category. The walk goes through directory descriptors opened
 * with O_NOFOLLOW from a root that is its own real path, so no symbolic link is ever followed and
 * every path it builds is already resolved. It skips hidden entries, prunes by depth (and browser
 * profiles where the plan says so) and lists only regular, non-empty files owned by `owner` that
 * no process holds open and that the validator allows (each folder judged once, each file then
 * by its name). Pure work on its arguments: any thread.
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

    /** One root. Appends to `out`. */
    void enumerate(const CleanerScanPlan &plan, CleanerCategory category, const QStringList &roots,
                   const QDateTime &now, const FileIdentitySet &openFiles,
                   const std::atomic_bool *cancelled, CleanerItemList &out) const;

    /** Whether a file name passes a plan's name filter; `insideLogFolder` for logFiles. */
    static bool passesNameFilter(CleanerScanPlan::NameFilter filter, QByteArrayView name,
                                 bool insideLogFolder);

    const CleanerLocations &locations() const { return m_locations; }
    const SafetyValidator &validator() const { return m_validator; }

private:
    CleanerLocations m_locations;
    SafetyValidator m_validator;
    uint m_owner;
};

} // namespace norv
