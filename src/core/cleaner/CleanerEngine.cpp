#include "core/cleaner/CleanerEngine.h"

#include "core/cleaner/CleanerDeleter.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/cleaner/ProcOpenFiles.h"
#include "core/common/Clock.h"
#include "core/common/EscapedText.h"
#include "core/diagnostics/NorvLogger.h"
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

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::numeric_limits<qint64>::max();
    return sum;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

struct CleanerEngine::ScanRun
{
    std::atomic_bool cancelled{false};
    QList<CleanerCategory> order;
    qsizetype next = 0;
    QList<CleanerCategoryResult> results;
};

CleanerEngine &CleanerEngine::shared()
{
    static CleanerEngine engine(PreferencesStore::standard(), CleanerHistoryStore::shared(),
                                Clock::system(), CleanerLocations::current(),
                                std::make_shared<ProcOpenFiles>(), uint(::geteuid()));
    return engine;
}

CleanerEngine::CleanerEngine(PreferencesStore &defaults, CleanerHistoryStore &history,
                             const Clock &clock, CleanerLocations locations,
                             std::shared_ptr<const OpenFilesSource> openFiles, uint owner,
                             QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_history(history)
    , m_clock(clock)
    , m_scanner(locations, SafetyValidator(locations.userDirComponents), owner)
    , m_openFiles(std::move(openFiles))
    , m_owner(owner)
    , m_allowlist(locations.allowlist())
    , m_shuttingDown(std::make_shared<std::atomic_bool>(false))
{
    m_pool.setObjectName(QStringLiteral("norv.cleaner"));
    if (const auto stored = m_defaults.stringArrayForKey(QString::fromLatin1(customRootsKey))) {
        for (const QString &path : *stored) {
            const QString clean = SafetyValidator::standardized(path);
            if (clean.startsWith(QLatin1Char('/')) && !m_customRoots.contains(clean))
                m_customRoots.append(clean);
        }
    }
}

CleanerEngine::~CleanerEngine()
{
    if (m_activeScan)
        m_activeScan->cancelled = true;
    m_shuttingDown->store(true);
    m_pool.waitForDone();
}

QList<CleanerScanPlan> CleanerEngine::plans(CleanerCategory category) const
{
    return m_scanner.plans(category, m_customRoots);
}

void CleanerEngine::setPhase(CleanerPhase phase)
{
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

void CleanerEngine::scan(const QSet<CleanerCategory> &categories)
{
    if (m_activeScan) {
        m_activeScan->cancelled = true;
        Q_EMIT scanFinished();
    }
    auto run = std::make_shared<ScanRun>();
    for (CleanerCategory category : cleaner::standardScanCategories()) {
        if (categories.contains(category))
            run->order.append(category);
    }
    if (categories.contains(CleanerCategory::customLocations) && !m_customRoots.isEmpty())
        run->order.append(CleanerCategory::customLocations);
    setActiveScan(run);
    setPhase(CleanerPhase::scanning(0));
    setScanningCategory(std::nullopt);
    // The first step is queued too, so a caller connects to scanFinished() before it can fire.
    QMetaObject::invokeMethod(
        this, [this, run] { runNextCategory(run); }, Qt::QueuedConnection);
}

void CleanerEngine::runNextCategory(const std::shared_ptr<ScanRun> &run)
{
    if (run->cancelled)
        return;
    if (run->next >= run->order.size()) {
        finishScan(run);
        return;
    }
    const CleanerCategory category = run->order.at(run->next);
    setScanningCategory(category);

    const QStringList roots = this->roots();
    const QStringList customRoots = m_customRoots;
    const QDateTime now = m_clock.now();
    const CleanerScanner scanner = m_scanner;
    const std::shared_ptr<const OpenFilesSource> openFiles = m_openFiles;
    m_pool.start([this, run, category, roots, customRoots, now, scanner, openFiles] {
        const FileIdentitySet inUse = openFiles ? openFiles->openFiles() : FileIdentitySet{};
        // The walk judged every folder and file with the validator's rules as it went, and it
        // reached them through descriptors opened without following links.
        CleanerItemList kept =
            scanner.scanCategory(category, roots, customRoots, now, inUse, &run->cancelled);
        QMetaObject::invokeMethod(
            this,
            [this, run, category, kept = std::move(kept)]() mutable {
                if (run->cancelled)
                    return; // a cancelled category publishes nothing
                run->results.append(
                    {category, std::move(kept), cleaner::defaultSelected(category)});
                ++run->next;
                setPhase(CleanerPhase::scanning(double(run->next) / double(run->order.size())));
                runNextCategory(run);
            },
            Qt::QueuedConnection);
    });
}

void CleanerEngine::finishScan(const std::shared_ptr<ScanRun> &run)
{
    qint64 total = 0;
    for (const CleanerCategoryResult &result : std::as_const(run->results))
        total = saturatingAdd(total, result.totalBytes());
    m_history.didFinishScan(total);
    if (m_categoryResults != run->results) {
        m_categoryResults = run->results;
        Q_EMIT categoryResultsChanged();
    }
    setScanningCategory(std::nullopt);
    setPhase(CleanerPhase::preview(run->results));
    if (m_activeScan == run)
        setActiveScan(nullptr);
    Q_EMIT scanFinished();
}

void CleanerEngine::cancelScan()
{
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

void CleanerEngine::cleanSelected()
{
    if (m_cleaning)
        return;
    QList<CleanerItemList> lists;
    qsizetype count = 0;
    for (const CleanerCategoryResult &result : std::as_const(m_categoryResults)) {
        if (result.isSelected && !result.items.isEmpty()) {
            lists.append(result.items); // shares the storage
            count += result.items.size();
        }
    }
    if (count == 0) {
        Q_EMIT cleanFinished();
        return;
    }
    m_cleaning = true;
    m_cleanCancelled = std::make_shared<std::atomic_bool>(false);
    setPhase(CleanerPhase::cleaning(0));

    const QStringList roots = this->roots();
    const SafetyValidator validator = m_scanner.validator();
    const std::shared_ptr<const OpenFilesSource> openFiles = m_openFiles;
    const uint owner = m_owner;
    m_pool.start([this, lists = std::move(lists), count, roots, validator, openFiles, owner,
                  shuttingDown = m_shuttingDown, cancelled = m_cleanCancelled] {
        auto stop = [&] { return shuttingDown->load() || cancelled->load(); };
        const FileIdentitySet inUse = openFiles ? openFiles->openFiles() : FileIdentitySet{};
        CleanerDeleter deleter(owner);
        const QLoggingCategory &log = NorvLogger::log(NorvLogCategory::cleaner);
        qint64 freed = 0;
        QStringList failures;
        QElapsedTimer sincePublished;
        sincePublished.start();
        qsizetype done = 0;
        auto publish = [&](bool last) {
            if (!last && sincePublished.elapsed() < kProgressIntervalMs)
                return;
            sincePublished.restart();
            const double progress = double(done) / double(count);
            QMetaObject::invokeMethod(
                this, [this, progress] { setPhase(CleanerPhase::cleaning(progress)); },
                Qt::QueuedConnection);
        };
        for (const CleanerItemList &items : lists) {
            for (qsizetype f = 0; f < items.folderCount() && !stop(); ++f) {
                const CleanerItemList::Folder folder = items.folder(f);
                // The validator again, with every rule: the folder once (its real path must
                // still be its path), then each file by its name. Opening the folder with no
                // link followed proves the path is still real in one call; only when that
                // fails does the full resolution decide whether a link now stands in the way
                // (skipped quietly) or something else changed (reported per file).
                const QString folderPath = folder.path.isEmpty()
                                               ? QStringLiteral("/")
                                               : QFile::decodeName(folder.path.toByteArray());
                const bool folderDirect =
                    deleter.enterFolder(folder.path).outcome != CleanerDeleter::Outcome::changed ||
                    CleanerLocations::realPath(folderPath) == folderPath;
                const SafetyValidator::FolderVerdict verdict =
                    validator.judgeFolder(folderPath, roots);
                for (qsizetype i = folder.first; i < folder.end && !stop(); ++i) {
                    ++done;
                    const QByteArrayView name = items.nameAt(i);
                    if (!folderDirect || !validator.allowsFile(verdict, name)) {
                        publish(done == count);
                        continue; // no longer safe to delete: skipped without a message
                    }
                    const quint64 inode = items.inodeAt(i);
                    QString problem;
                    if (!inUse.empty() && inUse.count({folder.device, inode}) != 0) {
                        problem = QStringLiteral("in use by a running program");
                    } else {
                        // Names are stored NUL-terminated.
                        const CleanerDeleter::Result result =
                            deleter.removeIn(folder.path, name.data(), folder.device, inode);
                        switch (result.outcome) {
                        case CleanerDeleter::Outcome::deleted:
                            freed = saturatingAdd(freed, items.sizeAt(i));
                            break;
                        case CleanerDeleter::Outcome::gone:
                            // Removed by someone else first: neither freed nor failed here.
                            break;
                        case CleanerDeleter::Outcome::changed:
                            problem = QStringLiteral("changed since the scan");
                            break;
                        default:
                            problem = errorText(result.error);
                        }
                    }
                    if (!problem.isEmpty()) {
                        failures.append(QFile::decodeName(name.toByteArray()) +
                                        QStringLiteral(": ") + problem);
                        const QByteArray path =
                            folder.path.toByteArray() + '/' + name.toByteArray();
                        qCCritical(log, "Delete failed %s: %s",
                                   qUtf8Printable(escapedForTerminal(QFile::decodeName(path))),
                                   qUtf8Printable(problem));
                    }
                    publish(done == count);
                }
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, freed, failures] {
                m_history.didFinishClean(freed, failures);
                m_cleaning = false;
                setPhase(CleanerPhase::completed(freed));
                Q_EMIT cleanFinished();
            },
            Qt::QueuedConnection);
    });
}

void CleanerEngine::cancelClean()
{
    if (m_cleaning && m_cleanCancelled)
        m_cleanCancelled->store(true);
}

void CleanerEngine::addCustomRoot(const QString &path)
{
    const QString clean = SafetyValidator::standardized(path);
    if (!clean.startsWith(QLatin1Char('/')) || m_customRoots.contains(clean))
        return;
    m_customRoots.append(clean);
    saveCustomRoots();
    Q_EMIT customRootsChanged();
}

void CleanerEngine::removeCustomRoot(qsizetype index)
{
    if (index < 0 || index >= m_customRoots.size())
        return;
    m_customRoots.removeAt(index);
    saveCustomRoots();
    Q_EMIT customRootsChanged();
}

void CleanerEngine::saveCustomRoots()
{
    m_defaults.setStringList(QString::fromLatin1(customRootsKey), m_customRoots);
}

} // namespace norv
