/*
 * Runs the nook's sound, music and calendar actions without blocking the main thread. Program and
 * desktop-file lookups run on a one-thread pool against a copy of the environment. The chosen
 * Command is then posted back by a queued invocation to runResolved(), which starts it detached,
 * logs the outcome and emits finished(). openMusicPlayer() goes instead through MprisClient's
 * asynchronous calls and falls back to the default audio application. The static helpers pick
 * programs, split Exec lines and build launch commands without touching any object state.
 */
#include "platform/linux/island/DesktopActions.h"

#include "core/base/NorvLogger.h"

#include <QFileInfo>
#include <QProcess>

namespace norv {

namespace {

// The time limit given to each MPRIS call (reading players, raising one).
constexpr int kCallTimeoutMs = 250;

} // namespace

DesktopActions::DesktopActions(QDBusConnection bus, Environment environment, QObject *parent)
    : QObject(parent)
    , m_mpris(std::move(bus))
    , m_environment(std::move(environment))
{
    // With one worker, lookups run one at a time in the order they were requested.
    m_pool.setMaxThreadCount(1);
}

DesktopActions::~DesktopActions()
{
    // Blocks until every running and queued lookup has finished, so no worker still refers to this
    // object while its members are destroyed.
    m_pool.waitForDone();
}

QString DesktopActions::findProgram(const QStringList &names, const QStringList &path)
{
    return XdgDesktopEntries::findProgram(names, path);
}

// The first command in `order` whose program is found wins, and it comes back with the full path
// that was found. For example, with "kde" among the current desktops the search goes
// systemsettings, systemsettings5, pavucontrol, then gnome-control-center.
std::optional<DesktopActions::Command>
DesktopActions::soundSettingsCommand(const Environment &environment)
{
    const Command gnome{QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}, {}};
    const Command plasma{QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}, {}};
    const Command plasma5{
        QStringLiteral("systemsettings5"), {QStringLiteral("kcm_pulseaudio")}, {}};
    const Command pavucontrol{QStringLiteral("pavucontrol"), {}, {}};
    const auto &desktops = environment.currentDesktops;
    // GNOME Settings refuses to run outside GNOME, and each desktop's own panel fits it best;
    // pavucontrol works everywhere, so it comes before the other desktop's panel.
    QList<Command> order;
    if (desktops.contains(QLatin1String("kde")))
        order = {plasma, plasma5, pavucontrol, gnome};
    else if (desktops.contains(QLatin1String("gnome")) || desktops.contains(QLatin1String("unity")))
        order = {gnome, pavucontrol, plasma, plasma5};
    else
        order = {gnome, plasma, plasma5, pavucontrol};
    for (const Command &command : order) {
        const QString program = findProgram({command.program}, environment.path);
        if (!program.isEmpty())
            return Command{program, command.arguments, {}};
    }
    return std::nullopt;
}

QString DesktopActions::desktopFilePath(const QString &desktopId, const Environment &environment)
{
    return XdgDesktopEntries(environment).filePath(desktopId);
}

QString DesktopActions::defaultApplication(const QString &mimeType, const Environment &environment)
{
    return XdgDesktopEntries(environment).defaultApplication(mimeType);
}

// Example: `app --name "%c" %U %i` with name "Cal" and icon "cal" gives app, --name, Cal, --icon,
// cal. The quoted %c escapes the whole-word checks but is still expanded inside the word, and %U
// is dropped.
QStringList DesktopActions::execArguments(const QString &exec, const QString &name,
                                          const QString &icon, const QString &desktopFile)
{
    // Split on unquoted blanks; inside double quotes a backslash escapes " ` $ and \.
    QList<QPair<QString, bool>> words; // text, was quoted
    QString current;
    bool quoted = false;
    bool inWord = false;
    bool wasQuoted = false;
    // Outside quotes a backslash is ordinary text; inside quotes the character after any backslash
    // is taken literally, whatever it is.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // A backslash that is the last character of the string is kept as text.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current.append(exec.at(++i));
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current.append(c);
            }
        } else if (c == QLatin1Char('"')) {
            // Setting inWord here makes an empty pair of quotes produce an empty argument rather
            // than nothing.
            quoted = true;
            inWord = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words.append({current, wasQuoted});
            current.clear();
            inWord = false;
            wasQuoted = false;
        } else {
            current.append(c);
            inWord = true;
        }
    }
    // An unclosed quote rejects the whole Exec line.
    if (quoted)
        return {};
    if (inWord)
        words.append({current, wasQuoted});

    QStringList arguments;
    for (const auto &[word, wasQuotedWord] : words) {
        // %i works only as an unquoted word of its own; it becomes two arguments, or none when
        // there is no icon.
        if (!wasQuotedWord && word == QLatin1String("%i")) {
            if (!icon.isEmpty())
                arguments << QStringLiteral("--icon") << icon;
            continue;
        }
        // An unquoted word made only of a file or URL code is dropped entirely, so no empty
        // argument takes its place.
        if (!wasQuotedWord && word.size() == 2 && word.startsWith(QLatin1Char('%')) &&
            QStringLiteral("fFuUdDnNvm").contains(word.at(1)))
            continue; // no files or URLs are passed
        QString expanded;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A '%' at the end of a word is kept literally.
            if (word.at(i) != QLatin1Char('%') || i + 1 >= word.size()) {
                expanded.append(word.at(i));
                continue;
            }
            switch (word.at(++i).unicode()) {
            case '%':
                expanded.append(QLatin1Char('%'));
                break;
            case 'c':
                expanded.append(name);
                break;
            case 'k':
                expanded.append(desktopFile);
                break;
            default:
                break; // file codes inside a word and deprecated codes expand to nothing
            }
        }
        arguments.append(expanded);
    }
    return arguments;
}

// The entry is read and its hidden flag checked before gio is considered, so a hidden or
// unreadable entry is refused even when gio exists. Only the Exec path carries the entry's working
// directory.
std::optional<DesktopActions::Command> DesktopActions::launchCommand(const QString &desktopFile,
                                                                     const Environment &environment)
{
    const std::optional<DesktopEntry> entry = XdgDesktopEntries::readFile(desktopFile);
    if (!entry || entry->hidden)
        return std::nullopt;
    const QString gio = findProgram({QStringLiteral("gio")}, environment.path);
    if (!gio.isEmpty())
        return Command{gio, {QStringLiteral("launch"), desktopFile}, {}};
    const QStringList arguments = execArguments(entry->exec, entry->name, entry->icon, desktopFile);
    if (arguments.isEmpty())
        return std::nullopt;
    // A relative first word is looked up on the path; an absolute one is used as it stands,
    // without checking that it exists.
    QString program = arguments.first();
    if (!QFileInfo(program).isAbsolute())
        program = findProgram({program}, environment.path);
    if (program.isEmpty())
        return std::nullopt;
    return Command{program, arguments.mid(1), entry->workingDirectory};
}

// Runs on this object's thread; `missing` becomes the reported detail when no command was
// resolved.
void DesktopActions::runResolved(const QString &action, const std::optional<Command> &command,
                                 const QString &missing)
{
    if (!command) {
        qCInfo(NorvLogger::log(NorvLogCategory::island), "Nook %s: %s", qPrintable(action),
               qPrintable(missing));
        emit finished(action, false, missing);
        return;
    }
    // The detail names the program and its arguments joined by spaces, whether or not the start
    // succeeded.
    const bool started =
        QProcess::startDetached(command->program, command->arguments, command->workingDirectory);
    const QString detail =
        (started ? QStringLiteral("started ") : QStringLiteral("could not start ")) +
        (QStringList{command->program} + command->arguments).join(QLatin1Char(' '));
    qCInfo(NorvLogger::log(NorvLogCategory::island), "Nook %s: %s", qPrintable(action),
           qPrintable(detail));
    emit finished(action, started, detail);
}

void DesktopActions::openSoundSettings()
{
    // The worker gets its own copy and never reads m_environment.
    const Environment environment = m_environment;
    m_pool.start([this, environment] {
        const std::optional<Command> command = soundSettingsCommand(environment);
        // Queuing moves runResolved() and finished() back to this object's thread, off the pool's
        // worker.
        QMetaObject::invokeMethod(
            this,
            [this, command] {
                runResolved(QStringLiteral("sound"), command,
                            QStringLiteral("no sound settings program is installed"));
            },
            Qt::QueuedConnection);
    });
}

void DesktopActions::newCalendarEvent()
{
    startDefaultApplication(QStringLiteral("calendar"), QStringLiteral("text/calendar"));
}

void DesktopActions::startDefaultApplication(const QString &action, const QString &mimeType)
{
    const Environment environment = m_environment;
    m_pool.start([this, environment, action, mimeType] {
        const QString id = defaultApplication(mimeType, environment);
        const std::optional<Command> command =
            id.isEmpty() ? std::nullopt
                         : launchCommand(desktopFilePath(id, environment), environment);
        // The detail tells apart "no default application" from a default that was found but has no
        // usable launch command (hidden, unparsable or program not on the path).
        const QString missing = id.isEmpty() ? QStringLiteral("no application opens ") + mimeType
                                             : QStringLiteral("cannot start ") + id;
        QMetaObject::invokeMethod(
            this, [this, action, command, missing] { runResolved(action, command, missing); },
            Qt::QueuedConnection);
    });
}

void DesktopActions::openMusicPlayer()
{
    m_mpris.readPlayers(
        kCallTimeoutMs,
        [this](const QList<MprisClient::Player> &players) {
            // canRaise stays false when the active bus name is missing from `players`, which also
            // leads to the fallback.
            const std::optional<QString> active = m_mpris.activePlayer();
            bool canRaise = false;
            for (const MprisClient::Player &player : players)
                if (active && player.busName == *active)
                    canRaise = player.canRaise;
            if (!active || !canRaise) {
                startDefaultApplication(QStringLiteral("music"), QStringLiteral("audio/mpeg"));
                return;
            }
            const QString name = *active;
            // The name is copied into the callback so it can be reported once the asynchronous
            // raise answers.
            m_mpris.raise(name, kCallTimeoutMs, [this, name](bool raised) {
                if (!raised) {
                    // The player said it could raise but did not: start the default one.
                    startDefaultApplication(QStringLiteral("music"), QStringLiteral("audio/mpeg"));
                    return;
                }
                qCInfo(NorvLogger::log(NorvLogCategory::island), "Nook music: raised %s",
                       qPrintable(name));
                emit finished(QStringLiteral("music"), true, QStringLiteral("raised ") + name);
            });
        },
        true);
}

} // namespace norv
