#pragma once

#include "core/cleaner/CleanerCategoryResult.h"
#include "core/cleaner/CleanerLocations.h"
#include "core/cleaner/CleanerPhase.h"
#include "core/cleaner/CleanerScanner.h"
#include "core/cleaner/OpenFilesSource.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace norv {

class Clock;
class CleanerHistoryStore;
class DiagnosticsSink;
class PreferencesStore;

/**
 * The working half of the smart cleaner: scans categories for deletable files, publishes the
 * result per category for review, deletes the files of the selected categories, and keeps the
 * user's extra folders ("cleaner.customRoots").
 *
 * State lives on the main thread and every operation is called there; each category's walk and
 * the deletion loop run on the engine's worker pool and hand their results back with queued
 * calls, so the main thread never touches the disk for a scan or a clean. Observers are told of
 * real changes only. Deletion is permanent and goes through CleanerDeleter: only the reviewed
 * files (same device and inode), never through a symbolic link.
 */
class CleanerEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *customRootsKey = "cleaner.customRoots";
    /** Files and folders the user always keeps (real paths): no scan lists them. */
    static constexpr const char *exclusionsKey = "cleaner.exclusions";
    /** Hours a file in a temp folder stays untouched before it is offered (default 24). */
    static constexpr const char *tempMinAgeHoursKey = "cleaner.tempMinAgeHours";
    static constexpr int defaultTempMinAgeHours = 24;

    /** What became of a scan request. */
    enum class ScanRequest {
        started,
        /** A clean is running in this process: its files are being deleted. */
        refusedWhileCleaning
    };

    /**
     * `locations` fixes the allowlist; `openFiles` lists files in use (null: none); `owner` is
     * the only uid whose files are listed and deleted (the effective uid in the product).
     * `diagnostics` hears of scan and clean results and of every file a clean could not remove.
     */
    CleanerEngine(PreferencesStore &defaults, CleanerHistoryStore &history, const Clock &clock,
                  CleanerLocations locations, std::shared_ptr<const OpenFilesSource> openFiles,
                  uint owner, DiagnosticsSink *diagnostics = nullptr, QObject *parent = nullptr);
    /** Cancels the work under way and waits for the workers to return. */
    ~CleanerEngine() override;

    const CleanerPhase &phase() const { return m_phase; }
    const QList<CleanerCategoryResult> &categoryResults() const { return m_categoryResults; }
    std::optional<CleanerCategory> scanningCategory() const { return m_scanningCategory; }
    /** Whether a scan is running (the active scan task). */
    bool isScanActive() const { return m_activeScan != nullptr; }
    QStringList customRoots() const { return m_customRoots; }
    QStringList exclusions() const { return m_exclusions; }
    /** Whether a clean runs in this process. */
    bool isCleaning() const { return m_cleaning; }
    /** The files the selected categories' ticked entries hold, and what deleting them frees. */
    qsizetype selectedCount() const;
    qint64 selectedBytes() const;
    /** Roots left out: untrusted ones from the environment or fixed places, and added folders
     *  the policy refuses (stored before the policy, or by hand). */
    QList<CleanerSkippedRoot> skippedRoots() const;
    /** Whether the cleaner works for root: only root's own home and temp folders then. */
    bool runsAsRoot() const { return m_owner == 0; }
    /** The fixed allowlist roots, in order. */
    QStringList allowlist() const { return m_allowlist; }
    /** The allowlist followed by the usable custom roots: every verdict is asked with these. */
    QStringList roots() const { return m_allowlist + usableCustomRoots(); }
    /** Where a category looks. */
    QList<CleanerScanPlan> plans(CleanerCategory category) const;

    /**
     * Starts a scan of the requested categories (in scan order; customLocations only with at
     * least one custom root), cancelling one under way. The phase becomes scanning at once;
     * scanFinished() follows when the scan completes or is cancelled. Refused while a clean
     * runs here; when one runs in another process on the same history, the scan ends at once
     * with scanRefused() and the results unchanged.
     */
    ScanRequest scan(const QSet<CleanerCategory> &categories);
    /** Stops the running scan: back to the previous results (preview) or idle. The category
     *  being walked stops early and its result is dropped. */
    void cancelScan();
    /** Selects or deselects the result of `category`; nothing when it has none. */
    void toggleCategory(CleanerCategory category, bool selected);
    /** Ticks or unticks entries of `category`'s result (indices into its items); a clean
     *  deletes only ticked entries. Nothing while a clean runs. */
    void setTicked(CleanerCategory category, const QList<qsizetype> &indices, bool ticked);
    /**
     * Deletes the items of the selected results: cleaning, then completed with the bytes freed;
     * cleanFinished() at the end. Nothing happens with an empty selection (cleanFinished() is
     * still emitted) or while a clean is under way. Progress is published at most ~30 times a
     * second, the final value always.
     */
    void cleanSelected();
    /** Stops the clean under way after the file being deleted; the clean then ends as usual
     *  (history, completed phase, cleanFinished()) with what was freed so far. Safe to call from
     *  the main thread at any time; nothing happens without a clean. */
    void cancelClean();
    /**
     * Adds a folder, stored as its real path (so a folder reached through a link finds its
     * files), and saves the list. Duplicates and relative paths are ignored (none). A folder the
     * policy refuses ("/", the home, an ancestor of it, a system tree, a protected folder) is
     * not added and its problem returned. Resolves the path: a few system calls.
     */
    CleanerRootProblem addCustomRoot(const QString &path);
    /** Removes the entry at `index`; nothing for an index outside the list. */
    void removeCustomRoot(qsizetype index);
    /** Always keeps a file or folder (standardised; duplicates ignored): saved, and its files
     *  leave the current results at once. */
    void addExclusion(const QString &path);
    /** Removes the exclusion at `index` (the next scan lists its files again). */
    void removeExclusion(qsizetype index);
    /** Files and folders the next scans of this engine leave out as well, without saving them
     *  (the terminal command's --exclude). */
    void setSessionExclusions(const QStringList &paths) { m_sessionExclusions = paths; }
    /** Blocks until the workers are idle; their hand-offs are then queued on this thread. For
     *  tests and the terminal command, never the UI. */
    void waitForBackgroundWork() { m_pool.waitForDone(); }

Q_SIGNALS:
    void phaseChanged();
    void categoryResultsChanged();
    void scanningCategoryChanged();
    void activeScanTaskChanged();
    void customRootsChanged();
    void exclusionsChanged();
    void scanFinished();
    /** A scan ended before it began: a clean is running in another process. */
    void scanRefused();
    void cleanFinished();

private:
    struct ScanRun;

    void runNextCategory(const std::shared_ptr<ScanRun> &run);
    void finishScan(const std::shared_ptr<ScanRun> &run);
    void setPhase(CleanerPhase phase);
    void setScanningCategory(std::optional<CleanerCategory> category);
    void setActiveScan(std::shared_ptr<ScanRun> run);
    void saveCustomRoots();
    /** The custom roots the policy accepts: the others are reported as skipped. */
    QStringList usableCustomRoots() const;
    CleanerRootProblem judgeCustomRoot(const QString &realPath) const;

    PreferencesStore &m_defaults;
    CleanerHistoryStore &m_history;
    const Clock &m_clock;
    CleanerScanner m_scanner;
    std::shared_ptr<const OpenFilesSource> m_openFiles;
    uint m_owner;
    DiagnosticsSink *const m_diagnostics;
    QStringList m_allowlist;

    CleanerPhase m_phase;
    QList<CleanerCategoryResult> m_categoryResults;
    std::shared_ptr<ScanRun> m_activeScan;
    std::optional<CleanerCategory> m_scanningCategory;
    QStringList m_customRoots;
    QStringList m_exclusions;
    QStringList m_sessionExclusions;
    QList<CleanerSkippedRoot> m_skippedRoots;
    QString m_home;
    QString m_lockPath;
    bool m_cleaning = false;
    std::shared_ptr<std::atomic_bool> m_cleanCancelled;
    std::shared_ptr<std::atomic_bool> m_shuttingDown;
    QThreadPool m_pool;
};

} // namespace norv
