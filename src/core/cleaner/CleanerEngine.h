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

    /** The process-wide engine for the current user, on the standard store and /proc. */
    static CleanerEngine &shared();

    /**
     * `locations` fixes the allowlist; `openFiles` lists files in use (null: none); `owner` is
     * the only uid whose files are listed and deleted (the effective uid in the product).
     */
    CleanerEngine(PreferencesStore &defaults, CleanerHistoryStore &history, const Clock &clock,
                  CleanerLocations locations, std::shared_ptr<const OpenFilesSource> openFiles,
                  uint owner, QObject *parent = nullptr);
    /** Cancels the work under way and waits for the workers to return. */
    ~CleanerEngine() override;

    const CleanerPhase &phase() const { return m_phase; }
    const QList<CleanerCategoryResult> &categoryResults() const { return m_categoryResults; }
    std::optional<CleanerCategory> scanningCategory() const { return m_scanningCategory; }
    /** Whether a scan is running (the active scan task). */
    bool isScanActive() const { return m_activeScan != nullptr; }
    QStringList customRoots() const { return m_customRoots; }
    /** The fixed allowlist roots, in order. */
    QStringList allowlist() const { return m_allowlist; }
    /** The allowlist followed by the custom roots: every verdict is asked with these. */
    QStringList roots() const { return m_allowlist + m_customRoots; }
    /** Where a category looks. */
    QList<CleanerScanPlan> plans(CleanerCategory category) const;

    /**
     * Starts a scan of the requested categories (in scan order; customLocations only with at
     * least one custom root), cancelling one under way. The phase becomes scanning at once;
     * scanFinished() follows when the scan completes or is cancelled.
     */
    void scan(const QSet<CleanerCategory> &categories);
    /** Stops the running scan: back to the previous results (preview) or idle. The category
     *  being walked stops early and its result is dropped. */
    void cancelScan();
    /** Selects or deselects the result of `category`; nothing when it has none. */
    void toggleCategory(CleanerCategory category, bool selected);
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
    /** Adds a folder (standardised; duplicates and relative paths ignored) and saves the list. */
    void addCustomRoot(const QString &path);
    /** Removes the entry at `index`; nothing for an index outside the list. */
    void removeCustomRoot(qsizetype index);

    /** Blocks until the workers are idle; their hand-offs are then queued on this thread. For
     *  tests and the terminal command, never the UI. */
    void waitForBackgroundWork() { m_pool.waitForDone(); }

Q_SIGNALS:
    void phaseChanged();
    void categoryResultsChanged();
    void scanningCategoryChanged();
    void activeScanTaskChanged();
    void customRootsChanged();
    void scanFinished();
    void cleanFinished();

private:
    struct ScanRun;

    void runNextCategory(const std::shared_ptr<ScanRun> &run);
    void finishScan(const std::shared_ptr<ScanRun> &run);
    void setPhase(CleanerPhase phase);
    void setScanningCategory(std::optional<CleanerCategory> category);
    void setActiveScan(std::shared_ptr<ScanRun> run);
    void saveCustomRoots();

    PreferencesStore &m_defaults;
    CleanerHistoryStore &m_history;
    const Clock &m_clock;
    CleanerScanner m_scanner;
    std::shared_ptr<const OpenFilesSource> m_openFiles;
    uint m_owner;
    QStringList m_allowlist;

    CleanerPhase m_phase;
    QList<CleanerCategoryResult> m_categoryResults;
    std::shared_ptr<ScanRun> m_activeScan;
    std::optional<CleanerCategory> m_scanningCategory;
    QStringList m_customRoots;
    bool m_cleaning = false;
    std::shared_ptr<std::atomic_bool> m_cleanCancelled;
    std::shared_ptr<std::atomic_bool> m_shuttingDown;
    QThreadPool m_pool;
};

} // namespace norv
