// "norv clean": the smart cleaner from a terminal, on the same engine and history as the window.

#include "app/UnixSignalBridge.h"
#include "app/cli/CliRegistry.h"

#include "core/base/ByteCountFormat.h"
#include "core/base/Clock.h"
#include "core/base/EscapedText.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/cleaner/CleanerLocations.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/cleaner/ProcOpenFiles.h"

#include <QCoreApplication>
#include <QDir>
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

// Goes to standard output on --help and to standard error after a usage error; the exit statuses
// it lists are the values runClean returns.
constexpr const char *kUsage =
    "Usage: norv clean --list\n"
    "       norv clean --preview [--json] [--exclude PATH]... [CATEGORY...]\n"
    "       norv clean --delete [--yes] [--exclude PATH]... [CATEGORY...]\n"
    "       norv clean --help\n"
    "\n"
    "Scans for regenerable files (caches, temp files, old logs) and deletes them, on the same\n"
    "history and settings as the window.\n"
    "\n"
    "Categories: userTempFiles userCaches appTempFiles diagnosticLogs installerLeftovers\n"
    "            devCaches customLocations\n"
    "  --list          where each category looks, and the folders it skips\n"
    "  --preview       scans every category (custom folders too when there are any) unless\n"
    "                  some are named, and lists what was found\n"
    "  --json          with --preview: the files as a JSON array of objects with \"category\",\n"
    "                  \"path\" and \"sizeBytes\" (and \"freesBytes\", 0 when other hard links\n"
    "                  keep the data); a path that is not valid UTF-8 also has \"pathBase64\",\n"
    "                  its exact bytes\n"
    "  --delete        deletes the categories selected by default (the first four) unless some\n"
    "                  are named; permanent (not moved to the Trash), asks first unless --yes\n"
    "  --yes, -y       deletes without asking\n"
    "  --exclude PATH  leaves a file or folder out (repeatable; for this run only; the window's\n"
    "                  \"Always keep\" list is honoured too)\n"
    "Progress goes to standard error: rewritten in place on a terminal, one line per percent\n"
    "otherwise.\n"
    "\n"
    "Exit status:\n"
    "  0  everything selected was deleted, or there was nothing to clean\n"
    "  1  some files could not be deleted, the deletion was not confirmed, or a clean is\n"
    "     running in another Norv on the same history\n"
    "  2  usage error\n"
    "  128+N  stopped by signal N (SIGINT, SIGTERM): what was deleted until then is recorded\n";

// A function-local static gives every caller the same stream and buffer, created on first use;
// writes that must show at once end in Qt::flush.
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

// The C locale formats numbers the same way whatever the environment's locale is.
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
    /** `detail` follows the percentage: the category being walked, or files and bytes. */
    void show(double fraction, const QString &detail = QString())
    {
        // Example: fraction 0.123 rounds to 12; a later call with 0.118 also gives 12 and, with
        // the same detail, draws nothing.
        const int percent = qRound(fraction * 100);
        if (percent == m_shown && detail == m_detail)
            return;
        // Off a terminal, only a new percentage prints, so a detail change alone, such as the next
        // category of a scan, adds no line.
        if (!m_terminal && percent == m_shown)
            return; // a log gets one line per whole percent
        m_shown = percent;
        m_detail = detail;
        // On a terminal, the carriage return and the erase-to-end-of-line sequence redraw one line
        // in place; otherwise each update ends in its own newline.
        err() << (m_terminal ? "\r\033[K" : "") << m_label << "… " << percent << "%";
        if (!detail.isEmpty())
            err() << "  " << detail;
        err() << (m_terminal ? "" : "\n") << Qt::flush;
    }
    void clear()
    {
        // Erases only when a line was drawn; m_shown is still -1 before the first show.
        if (m_terminal && m_shown >= 0)
            err() << "\r\033[K" << Qt::flush;
    }

private:
    const char *m_label;
    bool m_terminal;
    // -1 means nothing has been shown yet, so the first call prints even at 0%.
    int m_shown = -1;
    QString m_detail;
};

// SIGINT and SIGTERM while the engine works: the scan is cancelled, a clean stops after the
// file it is deleting and is recorded as usual. The handler only writes to a socket pair.
class Interruption
{
public:
    // The bridge member installs the handlers for this object's lifetime only, so signals are
    // caught just around the scan or clean it wraps and take their default action again
    // afterwards.
    template <typename Stop> explicit Interruption(Stop stop)
    {
        QObject::connect(&m_bridge, &UnixSignalBridge::terminationRequested, &m_bridge,
                         [this, stop](int signalNumber) {
                             // Only the first signal calls stop; later ones just overwrite the
                             // recorded number, which then decides the exit status.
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
int scanAndWait(CleanerEngine &engine, const QList<CleanerCategory> &categories, bool showProgress,
                bool *refused)
{
    // The engine's scan is asynchronous; this nested loop blocks the command until scanFinished
    // quits it.
    QEventLoop loop;
    Progress progress("Scanning");
    Interruption interruption([&engine] { engine.cancelScan(); });
    auto update = [&] {
        // Progress is drawn only while the engine reports a scanning phase and the caller asked
        // for it.
        if (!showProgress || engine.phase().kind != CleanerPhase::Kind::scanning)
            return;
        const auto category = engine.scanningCategory();
        progress.show(engine.phase().progress, category ? toString(*category) : QString());
    };
    const auto connection = QObject::connect(&engine, &CleanerEngine::phaseChanged, &loop, update);
    const auto categoryConnection =
        QObject::connect(&engine, &CleanerEngine::scanningCategoryChanged, &loop, update);
    QObject::connect(&engine, &CleanerEngine::scanFinished, &loop, &QEventLoop::quit);
    // A refusal reported during the scan sets the same flag as a start the engine declined right
    // away.
    QObject::connect(&engine, &CleanerEngine::scanRefused, &loop, [refused] { *refused = true; });
    // exec runs only when the scan really started; otherwise no scanFinished would come to end the
    // loop.
    if (engine.scan({categories.begin(), categories.end()}) == CleanerEngine::ScanRequest::started)
        loop.exec();
    else
        *refused = true;
    // Disconnected before clear(), so a late phase change cannot redraw progress after the line
    // was erased.
    QObject::disconnect(connection);
    QObject::disconnect(categoryConnection);
    progress.clear();
    // 0 when no signal arrived during the scan.
    return interruption.signal();
}

QString skippedText(const CleanerSkippedRoot &skipped)
{
    // Only the path is escaped, not the source. Example: source S and path /p give "S=/p: "
    // followed by the problem's English text.
    QString text = skipped.source.isEmpty()
                       ? shown(skipped.path)
                       : skipped.source + QLatin1Char('=') + shown(skipped.path);
    return text + QStringLiteral(": ") + cleaner::englishText(skipped.problem);
}

// Needs no scan: it prints the engine's plans for each category, and each skipped root under every
// category it names; the status is always 0.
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
        for (const CleanerSkippedRoot &skipped : engine.skippedRoots()) {
            if (skipped.categories.contains(category))
                out() << "  skipped: " << skippedText(skipped) << "\n";
        }
    }
    return 0;
}

// The folders the cleaner leaves out and the root notice, before any scan.
void printNotices(const CleanerEngine &engine)
{
    // Both notices go to standard error, so they stay out of a JSON preview on standard output.
    if (engine.runsAsRoot())
        err() << "norv clean: running as root: only root's own home and temp folders are "
                 "cleaned\n";
    for (const CleanerSkippedRoot &skipped : engine.skippedRoots())
        err() << "norv clean: skipped " << skippedText(skipped) << "\n";
}

// One file of a preview as JSON. Paths are the file system's bytes: a name that is not valid
// UTF-8 keeps its exact bytes in "pathBase64" (the "path" text then shows U+FFFD for them).
QJsonObject previewEntry(const CleanerItem &item)
{
    QJsonObject entry{{QStringLiteral("category"), toString(item.category)},
                      {QStringLiteral("path"), item.path()},
                      {QStringLiteral("sizeBytes"), item.sizeBytes},
                      {QStringLiteral("freesBytes"), item.freeableBytes()}};
    const QString text = QString::fromUtf8(item.nativePath);
    // A name that is not valid UTF-8 decodes with U+FFFD and encodes back differently; a name that
    // really contains U+FFFD also gets the base64 form, because its text alone is ambiguous.
    if (text.toUtf8() != item.nativePath || text.contains(QChar::ReplacementCharacter))
        entry.insert(QStringLiteral("pathBase64"), QString::fromLatin1(item.nativePath.toBase64()));
    return entry;
}

} // namespace

int runClean(const QStringList &arguments)
{
    enum class Mode { none, list, preview, remove } mode = Mode::none;
    bool json = false;
    bool yes = false;
    QList<CleanerCategory> named;
    QStringList excluded;
    // Options may come in any order; the last mode flag wins, and a category named twice is kept
    // once.
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        // Takes both "--exclude PATH" and "--exclude=PATH"; section keeps everything after the
        // first '=', so "--exclude=a=b" excludes "a=b".
        if (argument == QLatin1String("--exclude") ||
            argument.startsWith(QLatin1String("--exclude="))) {
            QString path;
            if (argument.contains(QLatin1Char('=')))
                path = argument.section(QLatin1Char('='), 1);
            else if (index + 1 < arguments.size())
                path = arguments.at(++index);
            // A missing value, as in a trailing --exclude, or an empty one is a usage error with
            // status 2.
            if (path.isEmpty()) {
                err() << "norv clean: --exclude needs a path\n" << kUsage;
                return 2;
            }
            // Scanned paths are real paths: a path through a link is resolved to match them.
            excluded.append(CleanerLocations::realPath(QDir::current().absoluteFilePath(path)));
        } else if (argument == QLatin1String("--list"))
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
        } else if (const auto category = enumFromString<CleanerCategory>(argument)) {
            if (!named.contains(*category))
                named.append(*category);
        } else {
            err() << "norv clean: unknown argument \"" << shown(argument) << "\"\n" << kUsage;
            return 2;
        }
    }
    // Without --list, --preview or --delete there is nothing to do, which is a usage error.
    if (mode == Mode::none) {
        err() << kUsage;
        return 2;
    }
    // Uses the same preferences file and cleaner history as the window, with the effective uid of
    // this process.
    PreferencesStore store(PreferencesStore::standardFilePath());
    CleanerHistoryStore history(store, Clock::system());
    CleanerEngine engine(store, history, Clock::system(), CleanerLocations::current(),
                         std::make_shared<ProcOpenFiles>(), uint(::geteuid()));
    // --list returns before the notices, exclusions or any scan.
    if (mode == Mode::list)
        return list(engine);
    printNotices(engine);
    engine.setSessionExclusions(excluded);

    // Named categories win; with none, a preview takes every category and a delete only those
    // selected by default.
    QList<CleanerCategory> categories = named;
    if (categories.isEmpty()) {
        for (CleanerCategory category : cleaner::allCases()) {
            if (mode == Mode::preview || cleaner::defaultSelected(category))
                categories.append(category);
        }
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool refused = false;
    // Progress is drawn only when standard error is a terminal and the output is not JSON.
    if (const int signalNumber = scanAndWait(engine, categories, terminal && !json, &refused)) {
        err() << "norv clean: stopped by signal " << signalNumber << " while scanning\n";
        return 128 + signalNumber;
    }
    if (refused) {
        err() << "norv clean: a clean is running in another Norv; scan again when it ends\n";
        return 1;
    }
    // Selects exactly the requested categories among the results; cleanSelected and the selected
    // totals below count only those.
    for (const CleanerCategoryResult &result : engine.categoryResults())
        engine.toggleCategory(result.category, categories.contains(result.category));

    qint64 selectedBytes = 0;
    qsizetype selectedFiles = 0;
    // A JSON preview lists every file of every result and skips the table below.
    if (mode == Mode::preview && json) {
        QJsonArray files;
        for (const CleanerCategoryResult &result : engine.categoryResults()) {
            for (const CleanerItem &item : result.items)
                files.append(previewEntry(item));
        }
        out() << QJsonDocument(files).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const CleanerCategoryResult &result : engine.categoryResults()) {
        // The category name is padded to 20 columns and the width is reset, so the counts line up.
        out() << qSetFieldWidth(20) << Qt::left << toString(result.category) << qSetFieldWidth(0)
              << result.items.size() << " files · " << bytes(result.totalBytes()) << "\n";
        selectedBytes += result.selectedBytes();
        selectedFiles += result.selectedCount();
    }
    if (mode == Mode::preview)
        return 0;

    // With nothing selected, the command ends with status 0 before it asks or deletes anything.
    if (selectedFiles == 0) {
        out() << "Nothing to clean.\n";
        return 0;
    }
    if (!yes) {
        out() << "Delete " << selectedFiles << " files (" << bytes(selectedBytes)
              << ") permanently? They are not moved to the Trash. [y/N] " << Qt::flush;
        char answer[16] = {};
        // End of input, or any answer that does not start with y or Y, cancels with status 1.
        if (std::fgets(answer, sizeof answer, stdin) == nullptr ||
            (answer[0] != 'y' && answer[0] != 'Y')) {
            out() << "Cancelled.\n";
            return 1;
        }
    }
    // Same nested-loop pattern as the scan; the Interruption asks the engine to stop cleaning
    // instead of scanning.
    QEventLoop loop;
    Progress progress("Cleaning");
    Interruption interruption([&engine] { engine.cancelClean(); });
    QObject::connect(&engine, &CleanerEngine::phaseChanged, &loop, [&] {
        const CleanerPhase &phase = engine.phase();
        if (phase.kind == CleanerPhase::Kind::cleaning)
            progress.show(phase.progress, QStringLiteral("%1 / %2 files, %3 freed")
                                              .arg(phase.done)
                                              .arg(phase.total)
                                              .arg(bytes(phase.freedBytes)));
    });
    QObject::connect(&engine, &CleanerEngine::cleanFinished, &loop, &QEventLoop::quit);
    // cleanSelected starts the work; the loop then runs until cleanFinished.
    engine.cleanSelected();
    loop.exec();
    progress.clear();
    // This clean's failures; once saved, the record may show a clean of another process.
    const QStringList failures = history.record().failureMessages;
    // Blocks until the history is written, so the record outlives the process.
    history.waitForSaved();
    out() << "Freed " << bytes(engine.phase().freedBytes) << "\n" << Qt::flush;
    for (const QString &failure : failures)
        err() << "failed: " << shown(failure) << "\n";
    // A signal overrides the failure status: 128 plus the signal number, after the freed total and
    // failures are printed.
    if (interruption.signal() != 0) {
        err() << "norv clean: stopped by signal " << interruption.signal()
              << " after the file being deleted\n";
        return 128 + interruption.signal();
    }
    const qsizetype failed = engine.phase().failedCount;
    // More files may have failed than messages were kept; the count is then reported apart.
    if (failed > failures.size())
        err() << "norv clean: " << failed << " files could not be deleted (the last "
              << failures.size() << " are listed)\n";
    // Status 1 when any failure shows, by count or by message.
    return failed == 0 && failures.isEmpty() ? 0 : 1;
}

namespace {
// Registers during static initialization; the captureless lambda converts to the plain function
// pointer that Command::run holds.
const cli::Registrar registrar{
    {"clean", "Scan for and delete regenerable files (--list, --preview, --delete)",
     [](const QStringList &arguments) { return runClean(arguments); }}};
} // namespace

} // namespace norv
