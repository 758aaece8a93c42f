/*
 * Runs the cleaner's scans and cleans on a thread pool, while the published state lives on the
 * owning thread: phase, scanning category, category results, custom roots and exclusions. A scan
 * first asks on a worker whether another process cleans. It then scans one category per worker
 * task; each result comes back through a queued call that appends it and starts the next category,
 * and finishScan publishes the lot as the preview. cleanSelected snapshots the ticked entries into
 * jobs and deletes them on a worker through CleanerDeleter under a shared CleanLock, sending
 * throttled progress back. When it ends, it prunes the results to what is still on disk. Workers
 * learn of cancellation and shutdown through shared atomic flags. Custom roots and exclusions are
 * written to PreferencesStore on every change.
 */
#include "core/cleaner/CleanerEngine.h"

#include "core/base/Clock.h"
#include "core/base/EscapedText.h"
#include "core/base/NorvLogger.h"
#include "core/cleaner/CleanLock.h"
#include "core/cleaner/CleanerDeleter.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/settings/PreferencesStore.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstring>
#include <limits>
#include <unistd.h>

namespace norv {

namespace {

// Progress reaches the main thread at most this often during a clean (about 30 times a second).
constexpr qint64 kProgressIntervalMs = 33;

// Clamps instead of wrapping: the maximum qint64 plus 1 stays the maximum.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::numeric_limits<qint64>::max();
    return sum;
}

/** How many files a clean could not remove are named in the diagnostics log, one entry each;
 *  the clean's summary counts them all. */
constexpr qsizetype kReportedFailures = 20;

// The system's message for errno, decoded from the locale's encoding.
QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Shared by the main thread and the worker tasks of one scan. The workers read only cancelled,
// which the main thread sets. order, next and results are touched only in calls queued to the main
// thread.
struct CleanerEngine::ScanRun
{
    std::atomic_bool cancelled{false};
    QList<CleanerCategory> order;
    // Index into order of the category being scanned, and also the number of categories already
    // done, which drives progress.
    qsizetype next = 0;
    QList<CleanerCategoryResult> results;
};

CleanerEngine::CleanerEngine(PreferencesStore &defaults, CleanerHistoryStore &history,
                             const Clock &clock, CleanerLocations locations,
                             std::shared_ptr<const OpenFilesSource> openFiles, uint owner,
                             DiagnosticsSink *diagnostics, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_history(history)
    , m_clock(clock)
    , m_scanner(locations, SafetyValidator(locations.userDirComponents), owner)
    , m_openFiles(std::move(openFiles))
    , m_owner(owner)
    , m_diagnostics(diagnostics)
    , m_allowlist(locations.allowlist())
    , m_skippedRoots(locations.skippedRoots)
    , m_home(locations.home)
    , m_lockPath(locations.cleanLockPath)
    , m_shuttingDown(std::make_shared<std::atomic_bool>(false))
{
    m_pool.setObjectName(QStringLiteral("norv.cleaner"));
    // Two stored paths that resolve to the same real folder are kept once; entries that are not
    // absolute after standardizing are skipped.
    if (const auto stored = m_defaults.stringListValue(QString::fromLatin1(customRootsKey))) {
        for (const QString &path : *stored) {
            // Folders saved before they were stored as real paths are resolved here (the
            // locations above did the same disk work), so one reached through a link finds
            // its files.
            const QString clean = SafetyValidator::standardized(path);
            if (!clean.startsWith(QLatin1Char('/')))
                continue;
            const QString real = CleanerLocations::realPath(clean);
            if (!m_customRoots.contains(real))
                m_customRoots.append(real);
        }
    }
    // Exclusions are standardized but not resolved to real paths; later they are matched against
    // scanned paths by their text.
    if (const auto stored = m_defaults.stringListValue(QString::fromLatin1(exclusionsKey))) {
        for (const QString &path : *stored) {
            const QString clean = SafetyValidator::standardized(path);
            if (clean.startsWith(QLatin1Char('/')) && !m_exclusions.contains(clean))
                m_exclusions.append(clean);
        }
    }
}

CleanerRootProblem CleanerEngine::judgeCustomRoot(const QString &realPath) const
{
    return cleaner::judgeRoot(realPath, m_home, m_scanner.validator(), true);
}

QStringList CleanerEngine::usableCustomRoots() const
{
    QStringList usable;
    // Roots are judged again on each call, so one that has become a problem is left out of scans
    // without being removed from the stored list.
    for (const QString &root : m_customRoots) {
        if (judgeCustomRoot(root) == CleanerRootProblem::none)
            usable.append(root);
    }
    return usable;
}

QList<CleanerSkippedRoot> CleanerEngine::skippedRoots() const
{
    QList<CleanerSkippedRoot> skipped = m_skippedRoots;
    // Adds one entry, tagged customLocations, for each custom root that currently has a problem.
    for (const QString &root : m_customRoots) {
        const CleanerRootProblem problem = judgeCustomRoot(root);
        if (problem != CleanerRootProblem::none)
            skipped.append({QString(), root, root, problem, {CleanerCategory::customLocations}});
    }
    return skipped;
}

qsizetype CleanerEngine::selectedCount() const
{
    // Counts are summed plainly; only the byte totals saturate.
    qsizetype count = 0;
    for (const CleanerCategoryResult &result : m_categoryResults)
        count += result.selectedCount();
    return count;
}

qint64 CleanerEngine::selectedBytes() const
{
    qint64 total = 0;
    for (const CleanerCategoryResult &result : m_categoryResults)
        total = saturatingAdd(total, result.selectedBytes());
    return total;
}

CleanerEngine::~CleanerEngine()
{
    // Stops a running scan's walk and tells a clean's worker to stop, then waits, so no worker
    // still runs while the engine's members are destroyed.
    if (m_activeScan)
        m_activeScan->cancelled = true;
    m_shuttingDown->store(true);
    m_pool.waitForDone();
}

QList<CleanerScanPlan> CleanerEngine::plans(CleanerCategory category) const
{
    return m_scanner.plans(category, usableCustomRoots());
}

void CleanerEngine::setPhase(CleanerPhase phase)
{
    // Each of these setters emits only on a real change.
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void CleanerEngine::setScanningCategory(std::optional<CleanerCategory> category)
{
    if (m_scanningCategory == category)
        return;
    m_scanningCategory = category;
    Q_EMIT scanningCategoryChanged();
}

void CleanerEngine::setActiveScan(std::shared_ptr<ScanRun> run)
{
    if (m_activeScan == run)
        return;
    m_activeScan = std::move(run);
    Q_EMIT activeScanTaskChanged();
}

CleanerEngine::ScanRequest CleanerEngine::scan(const QSet<CleanerCategory> &categories)
{
    // While a clean runs, no scan starts and the caller is told why.
    if (m_cleaning)
        return ScanRequest::refusedWhileCleaning;
    // A running scan is superseded: its pending steps see the flag and publish nothing, and
    // scanFinished is emitted for it before the new one begins.
    if (m_activeScan) {
        m_activeScan->cancelled = true;
        Q_EMIT scanFinished();
    }
    auto run = std::make_shared<ScanRun>();
    // Categories are taken in scan order, not in the set's order. customLocations comes last and
    // only when some custom root is usable. A request for just customLocations with none usable
    // gives an empty order, and the first step goes straight to finishScan with empty results.
    for (CleanerCategory category : cleaner::standardScanCategories()) {
        if (categories.contains(category))
            run->order.append(category);
    }
    if (categories.contains(CleanerCategory::customLocations) && !usableCustomRoots().isEmpty())
        run->order.append(CleanerCategory::customLocations);
    // Hours are clamped to 0 to 8760, then turned into seconds: 48 gives 172800, and a stored -5
    // gives 0.
    const qint64 tempHours = m_defaults.intValue(QString::fromLatin1(tempMinAgeHoursKey))
                                 .value_or(defaultTempMinAgeHours);
    m_scanner.setTempMinimumAge(std::clamp<qint64>(tempHours, 0, 24 * 365) * 3600);
    // Stored exclusions plus this session's, set before the first category is walked.
    m_scanner.setExclusions(m_exclusions + m_sessionExclusions);
    setActiveScan(run);
    setPhase(CleanerPhase::scanning(0));
    setScanningCategory(std::nullopt);
    // The first step is queued too, so a caller connects to scanFinished() before it can fire.
    // Whether another process cleans is a question for the disk: asked on the worker, and the
    // answer comes back before the first category is walked.
    m_pool.start([this, run, lockPath = m_lockPath] {
        // Asked on the worker because it opens a file on disk.
        const bool refused = CleanLock::isHeld(lockPath);
        QMetaObject::invokeMethod(
            this,
            [this, run, refused] {
                // A run cancelled or superseded while the question was out is dropped here.
                if (run->cancelled)
                    return;
                if (refused) {
                    run->cancelled = true;
                    setActiveScan(nullptr);
                    setScanningCategory(std::nullopt);
                    // A refused scan leaves the previous results, if any, as the preview.
                    setPhase(m_categoryResults.isEmpty()
                                 ? CleanerPhase::idle()
                                 : CleanerPhase::preview(m_categoryResults));
                    if (m_diagnostics)
                        m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::cleaner,
                                              QStringLiteral("diag.event.scanRefused"));
                    Q_EMIT scanRefused();
                    Q_EMIT scanFinished();
                    return;
                }
                runNextCategory(run);
            },
            Qt::QueuedConnection);
    });
    return ScanRequest::started;
}

void CleanerEngine::runNextCategory(const std::shared_ptr<ScanRun> &run)
{
    // Each step checks the flag, so a cancelled run stops at the next category boundary.
    if (run->cancelled)
        return;
    if (run->next >= run->order.size()) {
        finishScan(run);
        return;
    }
    const CleanerCategory category = run->order.at(run->next);
    setScanningCategory(category);

    // Everything the worker needs is copied here on the main thread, including the scanner by
    // value, so later changes to the engine's members do not reach a running step.
    const QStringList roots = this->roots();
    const QStringList customRoots = usableCustomRoots();
    const QDateTime now = m_clock.now();
    const CleanerScanner scanner = m_scanner;
    const std::shared_ptr<const OpenFilesSource> openFiles = m_openFiles;
    m_pool.start([this, run, category, roots, customRoots, now, scanner, openFiles] {
        // Open files are queried again for each category; with no source every file counts as not
        // in use.
        const FileIdentitySet inUse = openFiles ? openFiles->openFiles() : FileIdentitySet{};
        // The walk judged every folder and file with the validator's rules as it went, and it
        // reached them through descriptors opened without following links.
        CleanerItemList kept =
            scanner.scanCategory(category, roots, customRoots, now, inUse, &run->cancelled);
        QMetaObject::invokeMethod(
            this,
            [this, run, category, kept = std::move(kept)]() mutable {
                // Checked again on arrival, since a cancel may land while the category was being
                // walked.
                if (run->cancelled)
                    return; // a cancelled category publishes nothing
                CleanerCategoryResult result;
                result.category = category;
                result.items = std::move(kept);
                // Each scan restores the category's default selection, whatever the user chose on
                // earlier results.
                result.isSelected = cleaner::defaultSelected(category);
                run->results.append(std::move(result));
                ++run->next;
                // Progress is the share of categories done: 3 of 6 gives 0.5.
                setPhase(CleanerPhase::scanning(double(run->next) / double(run->order.size())));
                runNextCategory(run);
            },
            Qt::QueuedConnection);
    });
}

void CleanerEngine::finishScan(const std::shared_ptr<ScanRun> &run)
{
    qint64 total = 0;
    qint64 files = 0;
    for (const CleanerCategoryResult &result : std::as_const(run->results)) {
        total = saturatingAdd(total, result.totalBytes());
        files += result.items.size();
    }
    // The history records the scanned total, saturated like the per-category totals.
    m_history.didFinishScan(total);
    if (m_diagnostics) {
        m_diagnostics->report(DiagnosticsLevel::info, NorvLogCategory::cleaner,
                              QStringLiteral("diag.event.scanFinished"),
                              {files, diagnosticsBytes(total)});
    }
    // Results are replaced, and the signal sent, only when they differ from what is already
    // published.
    if (m_categoryResults != run->results) {
        m_categoryResults = run->results;
        Q_EMIT categoryResultsChanged();
    }
    setScanningCategory(std::nullopt);
    setPhase(CleanerPhase::preview(run->results));
    // A superseded run must not clear the handle of the run that replaced it.
    if (m_activeScan == run)
        setActiveScan(nullptr);
    Q_EMIT scanFinished();
}

void CleanerEngine::cancelScan()
{
    // scanFinished is emitted only when a scan was active. The phase goes back to the last
    // preview, or to idle when there are no results.
    if (m_activeScan) {
        m_activeScan->cancelled = true;
        setActiveScan(nullptr);
        Q_EMIT scanFinished();
    }
    setScanningCategory(std::nullopt);
    if (m_phase.kind == CleanerPhase::Kind::scanning) {
        setPhase(m_categoryResults.isEmpty() ? CleanerPhase::idle()
                                             : CleanerPhase::preview(m_categoryResults));
    }
}

// Only categories present in the results can be toggled; others are ignored. A running clean
// already holds its own jobs, so a toggle does not change it.
void CleanerEngine::toggleCategory(CleanerCategory category, bool selected)
{
    for (CleanerCategoryResult &result : m_categoryResults) {
        if (result.category != category)
            continue;
        if (result.isSelected != selected) {
            result.isSelected = selected;
            Q_EMIT categoryResultsChanged();
        }
        return;
    }
}

void CleanerEngine::setTicked(CleanerCategory category, const QList<qsizetype> &indices,
                              bool ticked)
{
    if (m_cleaning)
        return;
    for (CleanerCategoryResult &result : m_categoryResults) {
        if (result.category != category)
            continue;
        bool changed = false;
        for (qsizetype index : indices) {
            // Indexes out of range, and entries already in the wanted state, are skipped, so a
            // repeated call emits nothing.
            if (index < 0 || index >= result.items.size() || result.isTicked(index) == ticked)
                continue;
            // An empty array means everything is ticked, so it is grown to the full size at the
            // first real change.
            if (result.unticked.size() != result.items.size())
                result.unticked.resize(result.items.size());
            // A set bit means unticked.
            result.unticked.setBit(index, !ticked);
            changed = true;
        }
        if (changed)
            Q_EMIT categoryResultsChanged();
        return;
    }
}

void CleanerEngine::cleanSelected()
{
    if (m_cleaning)
        return;
    if (m_activeScan)
        cancelScan(); // the results under review are what gets deleted, not a half-made scan
    // One job per selected category: its list (shared, not copied) and the ticked entries.
    struct Job
    {
        CleanerCategory category;
        CleanerItemList items;
        QBitArray unticked;
    };
    QList<Job> jobs;
    qsizetype count = 0;
    for (const CleanerCategoryResult &result : std::as_const(m_categoryResults)) {
        // A positive count means the category is selected and has at least one ticked entry.
        if (result.selectedCount() > 0) {
            jobs.append({result.category, result.items, result.unticked});
            count += result.selectedCount();
        }
    }
    // Nothing to delete: the signal still fires, but the phase and m_cleaning stay as they are.
    if (count == 0) {
        Q_EMIT cleanFinished();
        return;
    }
    m_cleaning = true;
    // A fresh flag for each clean, so a cancel aimed at an earlier clean cannot reach this one.
    m_cleanCancelled = std::make_shared<std::atomic_bool>(false);
    setPhase(CleanerPhase::cleaning(0, 0, count));

    const QStringList roots = this->roots();
    const SafetyValidator validator = m_scanner.validator();
    const std::shared_ptr<const OpenFilesSource> openFiles = m_openFiles;
    const uint owner = m_owner;
    const QString lockPath = m_lockPath;
    m_pool.start([this, jobs = std::move(jobs), count, roots, validator, openFiles, owner, lockPath,
                  shuttingDown = m_shuttingDown, cancelled = m_cleanCancelled] {
        // Checked before each folder and each file, so a cancel or shutdown takes effect between
        // files; the remaining files are neither removed nor reported.
        auto stop = [&] { return shuttingDown->load() || cancelled->load(); };
        // Held for the whole clean: a scan in any process on the same history sees it.
        const CleanLock lock = CleanLock::hold(lockPath);
        // Open files are taken once for the whole clean.
        const FileIdentitySet inUse = openFiles ? openFiles->openFiles() : FileIdentitySet{};
        CleanerDeleter deleter(owner);
        const QLoggingCategory &log = NorvLogger::log(NorvLogCategory::cleaner);
        qint64 freed = 0;
        qsizetype deleted = 0;
        QStringList failures;
        // Per job: the entries that left the disk (deleted, or removed by someone else), and
        // why the others could not be deleted.
        QList<QBitArray> removed;
        QList<QHash<qsizetype, QString>> problems;
        QElapsedTimer sincePublished;
        sincePublished.start();
        qsizetype done = 0;
        // Sends at most one update per kProgressIntervalMs, except the last, which is always sent.
        // Example: 50 of 200 files done gives 0.25.
        auto publish = [&](bool last) {
            if (!last && sincePublished.elapsed() < kProgressIntervalMs)
                return;
            sincePublished.restart();
            const double progress = double(done) / double(count);
            QMetaObject::invokeMethod(
                this,
                [this, progress, done, count, freedSoFar = freed] {
                    // Updates that arrive after the clean's completion has been applied are
                    // dropped.
                    if (!m_cleaning)
                        return;
                    CleanerPhase phase = CleanerPhase::cleaning(progress, done, count);
                    phase.freedBytes = freedSoFar;
                    setPhase(phase);
                },
                Qt::QueuedConnection);
        };
        for (const Job &job : jobs) {
            const CleanerItemList &items = job.items;
            // One bit per entry of this job: set when the file left the disk.
            QBitArray gone(items.size());
            QHash<qsizetype, QString> jobProblems;
            for (qsizetype f = 0; f < items.folderCount() && !stop(); ++f) {
                const CleanerItemList::Folder folder = items.folder(f);
                // The validator again, with every rule: the folder once (its real path must
                // still be its path), then each file by its name. Opening the folder with no
                // link followed proves the path is still real in one call; only when that
                // fails does the full resolution decide whether a link now stands in the way
                // or something else changed (reported per file).
                const QString folderPath = folder.path.isEmpty()
                                               ? QStringLiteral("/")
                                               : QFile::decodeName(folder.path.toByteArray());
                // Any outcome but changed counts as a direct path. A changed outcome is checked
                // again against the fully resolved path. enterFolder also opens the folder that
                // removeIn reuses; a missing or refused folder is reported file by file through
                // removeIn.
                const bool folderDirect =
                    deleter.enterFolder(folder.path).outcome != CleanerDeleter::Outcome::changed ||
                    CleanerLocations::realPath(folderPath) == folderPath;
                // Judged once per folder; each file's name is then checked against this verdict.
                const SafetyValidator::FolderVerdict verdict =
                    validator.judgeFolder(folderPath, roots);
                for (qsizetype i = folder.first; i < folder.end && !stop(); ++i) {
                    // Unticked entries were not part of count, so skipping them does not count
                    // them as done.
                    if (i < job.unticked.size() && job.unticked.testBit(i))
                        continue; // the user keeps it
                    // Counts every ticked file that is handled, deleted or not, so done reaches
                    // count unless the clean stops early.
                    ++done;
                    const QByteArrayView name = items.nameAt(i);
                    const quint64 inode = items.inodeAt(i);
                    QString problem;
                    // Files in use are matched by device and inode; an empty set skips the lookup.
                    if (!folderDirect || !validator.allowsFile(verdict, name)) {
                        // not shown: the journal's and the terminal's words; the screen maps
                        // them to its own texts (failureReason).
                        problem = QStringLiteral("no longer safe to delete");
                    } else if (!inUse.empty() && inUse.count({folder.device, inode}) != 0) {
                        // not shown: as above
                        problem = QStringLiteral("in use by a running program");
                    } else {
                        // Names are stored NUL-terminated.
                        const CleanerDeleter::Result result =
                            deleter.removeIn(folder.path, name.data(), folder.device, inode);
                        switch (result.outcome) {
                        case CleanerDeleter::Outcome::deleted:
                            // Only files this clean deleted add to freed and deleted.
                            freed = saturatingAdd(freed, items.freeableAt(i));
                            ++deleted;
                            gone.setBit(i);
                            break;
                        case CleanerDeleter::Outcome::gone:
                            // Removed by someone else first: neither freed nor failed here.
                            gone.setBit(i);
                            break;
                        case CleanerDeleter::Outcome::changed:
                            // not shown: as above
                            problem = QStringLiteral("changed since the scan");
                            break;
                        default:
                            problem = errorText(result.error);
                        }
                    }
                    if (!problem.isEmpty()) {
                        // The reason is kept under the entry's old index, which retained maps to
                        // its new one.
                        jobProblems.insert(i, problem);
                        failures.append(QFile::decodeName(name.toByteArray()) +
                                        QStringLiteral(": ") + problem);
                        const QByteArray path =
                            folder.path.toByteArray() + '/' + name.toByteArray();
                        // The first kReportedFailures failures go to the diagnostics sink. Later
                        // ones, and all of them when there is no sink, go to the critical log with
                        // the path escaped for the terminal.
                        if (m_diagnostics && failures.size() <= kReportedFailures) {
                            m_diagnostics->report(DiagnosticsLevel::warning,
                                                  NorvLogCategory::cleaner,
                                                  QStringLiteral("diag.event.cleanFailedFile"),
                                                  {QFile::decodeName(path), problem});
                        } else {
                            qCCritical(log, "Delete failed %s: %s",
                                       qUtf8Printable(escapedForTerminal(QFile::decodeName(path))),
                                       qUtf8Printable(problem));
                        }
                    }
                    // The final update is sent when done reaches count; a stopped clean never
                    // sends it and relies on the completed phase.
                    publish(done == count);
                }
            }
            // Appended even when the clean stopped part-way, so removed and problems stay
            // index-aligned with jobs and categories.
            removed.append(gone);
            problems.append(jobProblems);
        }
        QList<CleanerCategory> categories;
        for (const Job &job : jobs)
            categories.append(job.category);
        // Read after the loop, so a cancel that arrives after the last file still marks the clean
        // as cancelled.
        const bool wasCancelled = cancelled->load();
        QMetaObject::invokeMethod(
            this,
            [this, freed, deleted, failures, categories, removed, problems, wasCancelled] {
                m_history.didFinishClean(freed, failures);
                // The results follow the disk: what left it leaves the lists, what could not
                // be deleted stays with its reason; the ticks of what stays are kept.
                bool changed = false;
                for (CleanerCategoryResult &result : m_categoryResults) {
                    // Categories that were not part of this clean keep their results untouched.
                    const qsizetype job = categories.indexOf(result.category);
                    if (job < 0 || job >= removed.size())
                        continue;
                    const QBitArray &gone = removed.at(job);
                    // Entries whose bit is set leave the list, and this clean's reasons replace
                    // the category's earlier failures. Example: with bits 0 and 2 set among four
                    // entries, the old entries 1 and 3 stay as 0 and 1.
                    result = result.retained(
                        [&](qsizetype i) { return i >= gone.size() || !gone.testBit(i); },
                        problems.at(job));
                    changed = true;
                }
                if (changed)
                    Q_EMIT categoryResultsChanged();
                // Cleared only after the results have been updated, so setTicked and new scans
                // stay blocked until then.
                m_cleaning = false;
                if (m_diagnostics) {
                    m_diagnostics->report(
                        failures.isEmpty() ? DiagnosticsLevel::info : DiagnosticsLevel::warning,
                        NorvLogCategory::cleaner,
                        failures.isEmpty() ? QStringLiteral("diag.event.cleanFinished")
                                           : QStringLiteral("diag.event.cleanFinishedWithFailures"),
                        {qint64(deleted), diagnosticsBytes(freed), qint64(failures.size())});
                }
                setPhase(CleanerPhase::completed(freed, deleted, failures.size(), wasCancelled));
                Q_EMIT cleanFinished();
            },
            Qt::QueuedConnection);
    });
}

void CleanerEngine::cancelClean()
{
    // Only sets the flag; the worker notices it before its next file or folder.
    if (m_cleaning && m_cleanCancelled)
        m_cleanCancelled->store(true);
}

CleanerRootProblem CleanerEngine::addCustomRoot(const QString &path)
{
    const QString clean = SafetyValidator::standardized(path);
    // A path that is not absolute adds nothing and reports no problem.
    if (!clean.startsWith(QLatin1Char('/')))
        return CleanerRootProblem::none;
    // The real path: the walk never follows a link, so a folder named through one
    // (/home -> /var/home) would find nothing.
    const QString real = CleanerLocations::realPath(clean);
    // Judged on the real path, the same form scans and usableCustomRoots use.
    const CleanerRootProblem problem = judgeCustomRoot(real);
    if (problem != CleanerRootProblem::none)
        return problem;
    // An already-listed folder reports no problem and changes nothing.
    if (m_customRoots.contains(real))
        return CleanerRootProblem::none;
    m_customRoots.append(real);
    saveCustomRoots();
    Q_EMIT customRootsChanged();
    return CleanerRootProblem::none;
}

void CleanerEngine::removeCustomRoot(qsizetype index)
{
    if (index < 0 || index >= m_customRoots.size())
        return;
    // The index is into the resolved list, the same list usableCustomRoots and skippedRoots read.
    m_customRoots.removeAt(index);
    saveCustomRoots();
    Q_EMIT customRootsChanged();
}

void CleanerEngine::addExclusion(const QString &path)
{
    const QString clean = SafetyValidator::standardized(path);
    // Paths that are not absolute, and duplicates, are ignored without a signal.
    if (!clean.startsWith(QLatin1Char('/')) || m_exclusions.contains(clean))
        return;
    m_exclusions.append(clean);
    m_defaults.setStringList(QString::fromLatin1(exclusionsKey), m_exclusions);
    Q_EMIT exclusionsChanged();
    // The exclusion is still saved when a clean is running; only the pruning of results waits.
    if (m_cleaning)
        return; // the clean works on its own copy; the next scan leaves the files out
    // The kept files leave the results at once, with their ticks and reasons following them.
    const QByteArray kept = QFile::encodeName(clean);
    // The trailing slash keeps an exclusion of /a/b from also catching /a/bc, while /a/b itself
    // and /a/b/c are both removed.
    const QByteArray keptFolder = kept + '/';
    bool changed = false;
    for (CleanerCategoryResult &result : m_categoryResults) {
        const qsizetype before = result.items.size();
        // Passing the result's own failures keeps the existing reasons with the entries that stay.
        result = result.retained(
            [&](qsizetype i) {
                const QByteArray path = result.items.at(i).nativePath;
                return path != kept && !path.startsWith(keptFolder);
            },
            result.failures);
        changed = changed || result.items.size() != before;
    }
    if (changed)
        Q_EMIT categoryResultsChanged();
}

void CleanerEngine::removeExclusion(qsizetype index)
{
    if (index < 0 || index >= m_exclusions.size())
        return;
    // Entries removed because of this exclusion come back only with the next scan.
    m_exclusions.removeAt(index);
    m_defaults.setStringList(QString::fromLatin1(exclusionsKey), m_exclusions);
    Q_EMIT exclusionsChanged();
}

void CleanerEngine::saveCustomRoots()
{
    // Writes the resolved paths, the form the constructor reads back.
    m_defaults.setStringList(QString::fromLatin1(customRootsKey), m_customRoots);
}

} // namespace norv
