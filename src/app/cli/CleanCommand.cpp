// "norv clean": the smart cleaner from a terminal, on the same engine and history as the window.

#include "app/UnixSignalBridge.h"
#include "app/cli/CliRegistry.h"

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/common/ByteCountFormat.h"
#include "core/common/EscapedText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace norv {

namespace {

constexpr const char *kUsage =
    "Usage: norv clean --list\n"
    "       norv clean --preview [--json] [CATEGORY...]\n"
    "       norv clean --delete [--yes] [CATEGORY...]\n"
    "\n"
    "Categories: userTempFiles userCaches appTempFiles diagnosticLogs installerLeftovers\n"
    "            devCaches customLocations\n"
    "--preview scans every category (custom folders too when there are any) unless some are\n"
    "named; --delete deletes the categories selected by default (the first four) unless some\n"
    "are named. Deletion is permanent and asks first unless --yes is given.\n";

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QString bytes(qint64 count)
{
    return ByteCountFormat::string(count, QLocale::c());
}

// Names come from the file system or the user's settings: shown escaped, never raw.
QString shown(const QString &name)
{
    return escapedForTerminal(name);
}

// Progress on standard error: rewritten in place on a terminal, one line per whole percent
// otherwise (so a log or a supervising script can follow it).
class Progress
{
public:
    explicit Progress(const char *label)
        : m_label(label)
        , m_terminal(::isatty(STDERR_FILENO) == 1)
    {}
    void show(double fraction)
    {
        const int percent = qRound(fraction * 100);
        if (percent == m_shown)
            return;
        m_shown = percent;
        err() << (m_terminal ? "\r" : "") << m_label << "… " << percent << "%"
              << (m_terminal ? "" : "\n") << Qt::flush;
    }
    void clear()
    {
        if (m_terminal && m_shown >= 0)
            err() << "\r\033[K" << Qt::flush;
    }

private:
    const char *m_label;
    bool m_terminal;
    int m_shown = -1;
};

// SIGINT and SIGTERM while the engine works: the scan is cancelled, a clean stops after the
// file it is deleting and is recorded as usual. The handler only writes to a socket pair.
class Interruption
{
public:
    template <typename Stop> explicit Interruption(Stop stop)
    {
        QObject::connect(&m_bridge, &UnixSignalBridge::terminationRequested, &m_bridge,
                         [this, stop](int signalNumber) {
                             if (m_signal == 0)
                                 stop();
                             m_signal = signalNumber;
                         });
    }
    int signal() const { return m_signal; }

private:
    UnixSignalBridge m_bridge;
    int m_signal = 0;
};

// Returns the signal that cancelled the scan, 0 when it ran to its end.
int scanAndWait(CleanerEngine &engine, const QList<CleanerCategory> &categories, bool showProgress)
{
    QEventLoop loop;
    Progress progress("Scanning");
    Interruption interruption([&engine] { engine.cancelScan(); });
    const auto connection = QObject::connect(&engine, &CleanerEngine::phaseChanged, &loop, [&] {
        if (showProgress && engine.phase().kind == CleanerPhase::Kind::scanning)
            progress.show(engine.phase().progress);
    });
    QObject::connect(&engine, &CleanerEngine::scanFinished, &loop, &QEventLoop::quit);
    engine.scan({categories.begin(), categories.end()});
    loop.exec();
    QObject::disconnect(connection);
    progress.clear();
    return interruption.signal();
}

int list(CleanerEngine &engine)
{
    for (CleanerCategory category : cleaner::allCases()) {
        out() << toString(category) << (cleaner::defaultSelected(category) ? " (default)" : "")
              << "\n  " << cleaner::summary(category) << "\n";
        const QList<CleanerScanPlan> plans = engine.plans(category);
        if (plans.isEmpty())
            out() << "  (no folders added)\n";
        for (const CleanerScanPlan &plan : plans)
            out() << "  " << shown(plan.root) << "  (depth " << plan.maxDepth << ")\n";
    }
    return 0;
}

} // namespace

int runClean(const QStringList &arguments)
{
    enum class Mode { none, list, preview, remove } mode = Mode::none;
    bool json = false;
    bool yes = false;
    QList<CleanerCategory> named;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--list"))
            mode = Mode::list;
        else if (argument == QLatin1String("--preview"))
            mode = Mode::preview;
        else if (argument == QLatin1String("--delete") || argument == QLatin1String("--clean"))
            mode = Mode::remove;
        else if (argument == QLatin1String("--json"))
            json = true;
        else if (argument == QLatin1String("--yes") || argument == QLatin1String("-y"))
            yes = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            out() << kUsage;
            return 0;
        } else if (const auto category = cleanerCategoryFromString(argument)) {
            if (!named.contains(*category))
                named.append(*category);
        } else {
            err() << "norv clean: unknown argument \"" << shown(argument) << "\"\n" << kUsage;
            return 2;
        }
    }
    if (mode == Mode::none) {
        err() << kUsage;
        return 2;
    }
    CleanerEngine &engine = CleanerEngine::shared();
    if (mode == Mode::list)
        return list(engine);

    QList<CleanerCategory> categories = named;
    if (categories.isEmpty()) {
        for (CleanerCategory category : cleaner::allCases()) {
            if (mode == Mode::preview || cleaner::defaultSelected(category))
                categories.append(category);
        }
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (const int signalNumber = scanAndWait(engine, categories, terminal && !json)) {
        err() << "norv clean: stopped by signal " << signalNumber << " while scanning\n";
        return 128 + signalNumber;
    }
    for (const CleanerCategoryResult &result : engine.categoryResults())
        engine.toggleCategory(result.category, categories.contains(result.category));

    qint64 selectedBytes = 0;
    qsizetype selectedFiles = 0;
    if (mode == Mode::preview && json) {
        QJsonArray files;
        for (const CleanerCategoryResult &result : engine.categoryResults()) {
            for (const CleanerItem &item : result.items) {
                files.append(QJsonObject{{QStringLiteral("category"), toString(item.category)},
                                         {QStringLiteral("path"), item.path()},
                                         {QStringLiteral("sizeBytes"), item.sizeBytes}});
            }
        }
        out() << QJsonDocument(files).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const CleanerCategoryResult &result : engine.categoryResults()) {
        out() << qSetFieldWidth(20) << Qt::left << toString(result.category) << qSetFieldWidth(0)
              << result.items.size() << " files · " << bytes(result.totalBytes()) << "\n";
        if (result.isSelected) {
            selectedBytes += result.totalBytes();
            selectedFiles += result.items.size();
        }
    }
    if (mode == Mode::preview)
        return 0;

    if (selectedFiles == 0) {
        out() << "Nothing to delete.\n";
        return 0;
    }
    if (!yes) {
        out() << "Delete " << selectedFiles << " files (" << bytes(selectedBytes)
              << ") permanently? They are not moved to the Trash. [y/N] " << Qt::flush;
        char answer[16] = {};
        if (std::fgets(answer, sizeof answer, stdin) == nullptr ||
            (answer[0] != 'y' && answer[0] != 'Y')) {
            out() << "Cancelled.\n";
            return 1;
        }
    }
    QEventLoop loop;
    Progress progress("Cleaning");
    Interruption interruption([&engine] { engine.cancelClean(); });
    QObject::connect(&engine, &CleanerEngine::phaseChanged, &loop, [&] {
        if (engine.phase().kind == CleanerPhase::Kind::cleaning)
            progress.show(engine.phase().progress);
    });
    QObject::connect(&engine, &CleanerEngine::cleanFinished, &loop, &QEventLoop::quit);
    engine.cleanSelected();
    loop.exec();
    progress.clear();
    CleanerHistoryStore &history = CleanerHistoryStore::shared();
    // This clean's failures; once saved, the record may show a clean of another process.
    const QStringList failures = history.record().failureMessages;
    history.waitForSaved();
    out() << "Freed " << bytes(engine.phase().freedBytes) << "\n" << Qt::flush;
    for (const QString &failure : failures)
        err() << "failed: " << shown(failure) << "\n";
    if (interruption.signal() != 0) {
        err() << "norv clean: stopped by signal " << interruption.signal()
              << " after the file being deleted\n";
        return 128 + interruption.signal();
    }
    return failures.isEmpty() ? 0 : 1;
}

namespace {
const cli::Registrar registrar{
    {"clean", "Scan for and delete regenerable files (--list, --preview, --delete)",
     [](const QStringList &arguments) { return runClean(arguments); }}};
} // namespace

} // namespace norv
