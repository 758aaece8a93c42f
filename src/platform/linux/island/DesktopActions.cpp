#include "platform/linux/island/DesktopActions.h"

#include "core/diagnostics/NorvLogger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <memory>

namespace norv {

namespace {

const QString kMprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kMprisRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kMprisPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 250;

using Groups = QHash<QString, QHash<QString, QString>>;

/** The groups and keys of a desktop-entry style file (mimeapps.list, *.desktop). Localized keys
 *  ("Name[de]") are kept under their full name and simply never asked for. */
Groups readKeyFile(const QString &path)
{
    Groups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty())
            continue;
        const QString key = line.left(eq).trimmed();
        // The first occurrence wins, as in GLib's key files.
        if (!groups[group].contains(key))
            groups[group].insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

/** A desktop entry "string" value with its \s \n \t \r \\ escapes resolved. */
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out.append(QLatin1Char(' '));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        default:
            out.append(next);
            break;
        }
    }
    return out;
}

QStringList splitList(const QString &value)
{
    QStringList items;
    for (const QString &item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

QStringList applicationDirs(const DesktopActions::Environment &environment)
{
    QStringList dirs{environment.dataHome + QStringLiteral("/applications")};
    for (const QString &dir : environment.dataDirs)
        dirs.append(dir + QStringLiteral("/applications"));
    return dirs;
}

/** The mimeapps.list files in the order of precedence of the XDG rules. */
QStringList mimeappsFiles(const DesktopActions::Environment &environment)
{
    QStringList files;
    auto addDir = [&](const QString &dir) {
        for (const QString &desktop : environment.currentDesktops)
            files.append(dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(dir + QStringLiteral("/mimeapps.list"));
    };
    addDir(environment.configHome);
    for (const QString &dir : environment.configDirs)
        addDir(dir);
    for (const QString &dir : applicationDirs(environment))
        addDir(dir);
    return files;
}

/** An installed, usable entry: present, not hidden, and its TryExec (when given) found. */
bool installed(const QString &desktopId, const DesktopActions::Environment &environment)
{
    const QString path = DesktopActions::desktopFilePath(desktopId, environment);
    if (path.isEmpty())
        return false;
    const auto entry = readKeyFile(path).value(QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        entry.value(QStringLiteral("Type"), QStringLiteral("Application")) !=
            QLatin1String("Application"))
        return false;
    const QString tryExec = unescapeValue(entry.value(QStringLiteral("TryExec")));
    if (tryExec.isEmpty())
        return !entry.value(QStringLiteral("Exec")).isEmpty() ||
               entry.value(QStringLiteral("DBusActivatable")) == QLatin1String("true");
    if (QFileInfo(tryExec).isAbsolute())
        return QFileInfo(tryExec).isExecutable();
    return !DesktopActions::findProgram({tryExec}, environment.path).isEmpty();
}

/** Every desktop file id under the applications directories, in precedence order. */
QStringList allDesktopIds(const DesktopActions::Environment &environment)
{
    QStringList ids;
    for (const QString &dir : applicationDirs(environment)) {
        QStringList here;
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(dir).relativeFilePath(it.next());
            here.append(QString(relative).replace(QLatin1Char('/'), QLatin1Char('-')));
        }
        here.sort();
        for (const QString &id : here)
            if (!ids.contains(id))
                ids.append(id);
    }
    return ids;
}

QVariant unwrap(const QVariant &value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

} // namespace

DesktopActions::Environment DesktopActions::Environment::fromProcess(const QProcessEnvironment &env)
{
    const QString home = env.value(QStringLiteral("HOME"), QDir::homePath());
    auto dirList = [&env](const char *name, const QString &fallback) {
        const QString value = env.value(QString::fromLatin1(name));
        return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    };
    Environment environment;
    environment.configHome =
        env.value(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.configDirs = dirList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    environment.dataHome =
        env.value(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.dataDirs = dirList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &desktop : env.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                      .split(QLatin1Char(':'), Qt::SkipEmptyParts))
        environment.currentDesktops.append(desktop.toLower());
    environment.path = dirList("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    return environment;
}

DesktopActions::DesktopActions(QDBusConnection bus, Environment environment, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_environment(std::move(environment))
{
    m_pool.setMaxThreadCount(1);
}

DesktopActions::~DesktopActions()
{
    m_pool.waitForDone();
}

QString DesktopActions::findProgram(const QStringList &names, const QStringList &path)
{
    for (const QString &name : names)
        for (const QString &dir : path) {
            const QFileInfo candidate(dir + QLatin1Char('/') + name);
            if (candidate.isFile() && candidate.isExecutable())
                return candidate.filePath();
        }
    return QString();
}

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
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) ||
        !desktopId.endsWith(QLatin1String(".desktop")))
        return QString();
    for (const QString &dir : applicationDirs(environment)) {
        const QString direct = dir + QLatin1Char('/') + desktopId;
        if (QFileInfo(direct).isFile())
            return direct;
        // "kde-foo.desktop" may live at kde/foo.desktop.
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(dir).relativeFilePath(path);
            if (relative.contains(QLatin1Char('/')) &&
                QString(relative).replace(QLatin1Char('/'), QLatin1Char('-')) == desktopId)
                return path;
        }
    }
    return QString();
}

QString DesktopActions::defaultApplication(const QString &mimeType, const Environment &environment)
{
    const QStringList files = mimeappsFiles(environment);
    QList<Groups> lists;
    for (const QString &file : files)
        lists.append(readKeyFile(file));

    for (const Groups &list : lists)
        for (const QString &id :
             splitList(list.value(QStringLiteral("Default Applications")).value(mimeType)))
            if (installed(id, environment))
                return id;

    // Removals in a file hide associations of that file's lower-precedence peers only.
    QStringList removed;
    for (const Groups &list : lists) {
        for (const QString &id :
             splitList(list.value(QStringLiteral("Added Associations")).value(mimeType)))
            if (!removed.contains(id) && installed(id, environment))
                return id;
        removed += splitList(list.value(QStringLiteral("Removed Associations")).value(mimeType));
    }

    for (const QString &id : allDesktopIds(environment)) {
        if (removed.contains(id))
            continue;
        const auto entry =
            readKeyFile(desktopFilePath(id, environment)).value(QStringLiteral("Desktop Entry"));
        if (splitList(entry.value(QStringLiteral("MimeType"))).contains(mimeType) &&
            installed(id, environment))
            return id;
    }
    return QString();
}

QStringList DesktopActions::execArguments(const QString &exec, const QString &name,
                                          const QString &icon, const QString &desktopFile)
{
    // Split on unquoted blanks; inside double quotes a backslash escapes " ` $ and \.
    QList<QPair<QString, bool>> words; // text, was quoted
    QString current;
    bool quoted = false;
    bool inWord = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current.append(exec.at(++i));
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current.append(c);
            }
        } else if (c == QLatin1Char('"')) {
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
    if (quoted)
        return {};
    if (inWord)
        words.append({current, wasQuoted});

    QStringList arguments;
    for (const auto &[word, wasQuotedWord] : words) {
        if (!wasQuotedWord && word == QLatin1String("%i")) {
            if (!icon.isEmpty())
                arguments << QStringLiteral("--icon") << icon;
            continue;
        }
        if (!wasQuotedWord && word.size() == 2 && word.startsWith(QLatin1Char('%')) &&
            QStringLiteral("fFuUdDnNvm").contains(word.at(1)))
            continue; // no files or URLs are passed
        QString expanded;
        for (qsizetype i = 0; i < word.size(); ++i) {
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

std::optional<DesktopActions::Command> DesktopActions::launchCommand(const QString &desktopFile,
                                                                     const Environment &environment)
{
    const auto entry = readKeyFile(desktopFile).value(QStringLiteral("Desktop Entry"));
    if (entry.isEmpty() || entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    const QString gio = findProgram({QStringLiteral("gio")}, environment.path);
    if (!gio.isEmpty())
        return Command{gio, {QStringLiteral("launch"), desktopFile}, {}};
    const QStringList arguments =
        execArguments(unescapeValue(entry.value(QStringLiteral("Exec"))),
                      unescapeValue(entry.value(QStringLiteral("Name"))),
                      unescapeValue(entry.value(QStringLiteral("Icon"))), desktopFile);
    if (arguments.isEmpty())
        return std::nullopt;
    QString program = arguments.first();
    if (!QFileInfo(program).isAbsolute())
        program = findProgram({program}, environment.path);
    if (program.isEmpty())
        return std::nullopt;
    return Command{program, arguments.mid(1), unescapeValue(entry.value(QStringLiteral("Path")))};
}

void DesktopActions::runResolved(const QString &action, const std::optional<Command> &command,
                                 const QString &missing)
{
    if (!command) {
        qCInfo(NorvLogger::log(NorvLogCategory::island), "Nook %s: %s", qPrintable(action),
               qPrintable(missing));
        emit finished(action, false, missing);
        return;
    }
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
    const Environment environment = m_environment;
    m_pool.start([this, environment] {
        const std::optional<Command> command = soundSettingsCommand(environment);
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
        const QString missing = id.isEmpty() ? QStringLiteral("no application opens ") + mimeType
                                             : QStringLiteral("cannot start ") + id;
        QMetaObject::invokeMethod(
            this, [this, action, command, missing] { runResolved(action, command, missing); },
            Qt::QueuedConnection);
    });
}

namespace {

/** The players' answers while their status and raise ability are asked. */
struct PlayerPoll
{
    struct Player
    {
        QString name;
        QString status;
        bool canRaise = false;
    };
    QList<Player> players;
    int pending = 0;
};

} // namespace

void DesktopActions::openMusicPlayer()
{
    if (!m_bus.isConnected()) {
        startDefaultApplication(QStringLiteral("music"), QStringLiteral("audio/mpeg"));
        return;
    }
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(list, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> names = *w;
        QStringList players;
        if (!names.isError())
            for (const QString &name : names.value())
                if (name.startsWith(kMprisPrefix))
                    players.append(name);
        raisePlayer(players);
    });
}

void DesktopActions::raisePlayer(const QStringList &players)
{
    if (players.isEmpty()) {
        startDefaultApplication(QStringLiteral("music"), QStringLiteral("audio/mpeg"));
        return;
    }
    auto poll = std::make_shared<PlayerPoll>();
    for (const QString &name : players)
        poll->players.append({name, QString(), false});
    poll->pending = int(players.size()) * 2;
    auto answered = [this, poll] {
        if (--poll->pending > 0)
            return;
        // The active player: the first playing one, else the first paused one, else any.
        const PlayerPoll::Player *chosen = nullptr;
        for (const QString &status : {QStringLiteral("Playing"), QStringLiteral("Paused")})
            for (const auto &player : poll->players)
                if (!chosen && player.status == status)
                    chosen = &player;
        if (!chosen)
            chosen = &poll->players.first();
        if (!chosen->canRaise) {
            startDefaultApplication(QStringLiteral("music"), QStringLiteral("audio/mpeg"));
            return;
        }
        const QString name = chosen->name;
        auto *call = new QDBusPendingCallWatcher(
            m_bus.asyncCall(QDBusMessage::createMethodCall(name, kMprisPath, kMprisRoot,
                                                           QStringLiteral("Raise")),
                            kCallTimeoutMs),
            this);
        connect(call, &QDBusPendingCallWatcher::finished, this,
                [this, name](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    if (w->isError()) {
                        // The player said it could raise but did not: start the default one.
                        startDefaultApplication(QStringLiteral("music"),
                                                QStringLiteral("audio/mpeg"));
                        return;
                    }
                    qCInfo(NorvLogger::log(NorvLogCategory::island), "Nook music: raised %s",
                           qPrintable(name));
                    emit finished(QStringLiteral("music"), true, QStringLiteral("raised ") + name);
                });
    };
    for (qsizetype i = 0; i < poll->players.size(); ++i) {
        const QString name = poll->players.at(i).name;
        auto ask = [&](const QString &interface, const QString &property, auto store) {
            QDBusMessage get = QDBusMessage::createMethodCall(name, kMprisPath, kProperties,
                                                              QStringLiteral("Get"));
            get << interface << property;
            auto *w = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kCallTimeoutMs), this);
            connect(w, &QDBusPendingCallWatcher::finished, this,
                    [poll, i, store, answered](QDBusPendingCallWatcher *done) {
                        done->deleteLater();
                        const QDBusMessage reply = done->reply();
                        if (reply.type() == QDBusMessage::ReplyMessage &&
                            !reply.arguments().isEmpty())
                            store(poll->players[i], unwrap(reply.arguments().first()));
                        answered();
                    });
        };
        ask(kMprisPlayer, QStringLiteral("PlaybackStatus"),
            [](PlayerPoll::Player &player, const QVariant &v) { player.status = v.toString(); });
        ask(kMprisRoot, QStringLiteral("CanRaise"),
            [](PlayerPoll::Player &player, const QVariant &v) { player.canRaise = v.toBool(); });
    }
}

} // namespace norv
