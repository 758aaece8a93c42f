/*
 * Locates and reads XDG desktop entries and picks default applications. XdgEnvironment collects
 * the XDG base directories, the current desktops and PATH from a process environment, and rootedAt
 * prefixes them so a captured tree can stand in for the filesystem. XdgDesktopEntries searches the
 * applications directory under the data home, then under each data dir, and turns relative paths
 * into desktop ids by replacing slashes with dashes. entry reads one id through GLib's key-file
 * parser. defaultApplication combines mimeapps.list files, installation checks and MimeType lists
 * to answer a MIME query. Earlier directories take precedence throughout.
 */
#include "platform/linux/common/XdgDesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <glib.h>

#include <memory>

namespace norv {

namespace {

const char kEntryGroup[] = "Desktop Entry";

// Lets unique_ptr free a GKeyFile with GLib's own function, including on early returns.
struct KeyFileDeleter
{
    void operator()(GKeyFile *file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

KeyFile loadKeyFile(const QString &path)
{
    KeyFile file(g_key_file_new());
    // Every translation is kept: by default GLib drops those of languages other than the
    // process's, and the language asked for is Norv's own.
    if (!g_key_file_load_from_file(file.get(), QFile::encodeName(path).constData(),
                                   G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
        return nullptr;
    return file;
}

QString takeString(gchar *value)
{
    // Takes ownership of a GLib-allocated string: null becomes a null QString, and g_free on null
    // does nothing.
    const QString text = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return text;
}

QString stringValue(GKeyFile *file, const char *group, const char *key)
{
    return takeString(g_key_file_get_string(file, group, key, nullptr));
}

bool boolValue(GKeyFile *file, const char *group, const char *key)
{
    GError *error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, group, key, &error);
    // A missing key and a value that is not a boolean both read as false.
    if (error) {
        g_error_free(error);
        return false;
    }
    return value;
}

QStringList listValue(GKeyFile *file, const char *group, const QByteArray &key)
{
    QStringList items;
    gchar **values = g_key_file_get_string_list(file, group, key.constData(), nullptr, nullptr);
    if (!values)
        return items;
    for (gchar **value = values; *value; ++value) {
        // Items are trimmed and blank ones are dropped.
        const QString item = QString::fromUtf8(*value).trimmed();
        if (!item.isEmpty())
            items.append(item);
    }
    g_strfreev(values);
    return items;
}

/** The program of an Exec value: its first word, quotes removed. */
QString execProgram(const QString &exec)
{
    const QString trimmed = exec.trimmed();
    if (trimmed.startsWith(QLatin1Char('"'))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char('"'), 1);
        // An unclosed quote gives an empty program; '"/opt/My App/x" %U' gives /opt/My App/x, and
        // 'firefox %u' gives firefox.
        return close < 0 ? QString() : trimmed.mid(1, close - 1);
    }
    return trimmed.section(QLatin1Char(' '), 0, 0);
}

} // namespace

XdgEnvironment XdgEnvironment::fromProcess(const QProcessEnvironment &env)
{
    const QString home = env.value(QStringLiteral("HOME"), QDir::homePath());
    // An unset or empty variable falls back to the XDG default; empty components, as in 'a::b',
    // are skipped.
    auto dirList = [&env](const char *name, const QString &fallback) {
        const QString value = env.value(QString::fromLatin1(name));
        return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    };
    auto dir = [&env](const char *name, const QString &fallback) {
        const QString value = env.value(QString::fromLatin1(name));
        return value.isEmpty() ? fallback : value;
    };
    XdgEnvironment environment;
    environment.configHome = dir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    environment.configDirs = dirList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    environment.dataHome = dir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    environment.dataDirs = dirList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &desktop : env.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                      .split(QLatin1Char(':'), Qt::SkipEmptyParts))
        environment.currentDesktops.append(desktop.toLower());
    environment.path = dirList("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    return environment;
}

XdgEnvironment XdgEnvironment::rootedAt(const QString &root) const
{
    QString base = root;
    // Trailing slashes are removed, so '/tmp/tree/' with '/usr/share' gives '/tmp/tree/usr/share';
    // a root of '/' or an empty one leaves the environment unchanged.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return *this;
    // Plain concatenation, so each directory is expected to start with '/'; currentDesktops are
    // copied unchanged.
    auto under = [&base](const QString &dir) { return base + dir; };
    auto allUnder = [&under](const QStringList &dirs) {
        QStringList out;
        for (const QString &dir : dirs)
            out.append(under(dir));
        return out;
    };
    XdgEnvironment rooted = *this;
    rooted.configHome = under(configHome);
    rooted.configDirs = allUnder(configDirs);
    rooted.dataHome = under(dataHome);
    rooted.dataDirs = allUnder(dataDirs);
    rooted.path = allUnder(path);
    return rooted;
}

XdgDesktopEntries::XdgDesktopEntries(XdgEnvironment environment)
    : m_environment(std::move(environment))
{}

QStringList XdgDesktopEntries::applicationDirs() const
{
    QStringList dirs{m_environment.dataHome + QStringLiteral("/applications")};
    for (const QString &dir : m_environment.dataDirs)
        dirs.append(dir + QStringLiteral("/applications"));
    return dirs;
}

QString XdgDesktopEntries::filePath(const QString &desktopId) const
{
    // An id must be a bare file name ending in .desktop; anything else finds no file.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) ||
        !desktopId.endsWith(QLatin1String(".desktop")))
        return QString();
    for (const QString &dir : applicationDirs()) {
        const QString direct = dir + QLatin1Char('/') + desktopId;
        // The first directory that holds a match wins, so the data home overrides the data dirs.
        if (QFileInfo(direct).isFile())
            return direct;
        // "kde-foo.desktop" may live at kde/foo.desktop.
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(dir).relativeFilePath(path);
            // Only files in subdirectories match here; a top-level file was already tried directly
            // above.
            if (relative.contains(QLatin1Char('/')) &&
                QString(relative).replace(QLatin1Char('/'), QLatin1Char('-')) == desktopId)
                return path;
        }
    }
    return QString();
}

std::optional<DesktopEntry> XdgDesktopEntries::readFile(const QString &path,
                                                        const QString &language)
{
    if (path.isEmpty())
        return std::nullopt;
    const KeyFile file = loadKeyFile(path);
    // A file without a [Desktop Entry] group is not treated as an entry.
    if (!file || !g_key_file_has_group(file.get(), kEntryGroup))
        return std::nullopt;
    GKeyFile *f = file.get();
    DesktopEntry entry;
    entry.path = path;
    entry.type = stringValue(f, kEntryGroup, "Type");
    // With a language, GLib picks the best Name[...] for it and falls back to the plain Name; the
    // translations are available because loadKeyFile keeps them.
    entry.name = language.isEmpty()
                     ? stringValue(f, kEntryGroup, "Name")
                     : takeString(g_key_file_get_locale_string(
                           f, kEntryGroup, "Name", language.toUtf8().constData(), nullptr));
    entry.exec = stringValue(f, kEntryGroup, "Exec");
    entry.tryExec = stringValue(f, kEntryGroup, "TryExec");
    entry.icon = stringValue(f, kEntryGroup, "Icon");
    entry.workingDirectory = stringValue(f, kEntryGroup, "Path");
    entry.mimeTypes = listValue(f, kEntryGroup, "MimeType");
    entry.hidden = boolValue(f, kEntryGroup, "Hidden");
    entry.noDisplay = boolValue(f, kEntryGroup, "NoDisplay");
    entry.dbusActivatable = boolValue(f, kEntryGroup, "DBusActivatable");
    return entry;
}

std::optional<DesktopEntry> XdgDesktopEntries::entry(const QString &desktopId,
                                                     const QString &language) const
{
    std::optional<DesktopEntry> found = readFile(filePath(desktopId), language);
    // readFile only knows the path, so the id asked for is filled in here.
    if (found)
        found->id = desktopId;
    return found;
}

std::optional<DesktopEntry> XdgDesktopEntries::entryForExecutable(const QString &program,
                                                                  const QString &language) const
{
    // Only file names are compared, so /usr/bin/gimp matches an entry whose TryExec or Exec
    // program is gimp or /usr/local/bin/gimp.
    const QString wanted = QFileInfo(program).fileName();
    if (wanted.isEmpty())
        return std::nullopt;
    // Ids are tried in allIds order and the first match wins; Hidden entries are skipped, but
    // NoDisplay ones are not.
    for (const QString &id : allIds()) {
        std::optional<DesktopEntry> found = entry(id, language);
        if (!found || found->hidden)
            continue;
        if (QFileInfo(found->tryExec).fileName() == wanted ||
            QFileInfo(execProgram(found->exec)).fileName() == wanted)
            return found;
    }
    return std::nullopt;
}

QStringList XdgDesktopEntries::allIds() const
{
    QStringList ids;
    for (const QString &dir : applicationDirs()) {
        QStringList here;
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // A subdirectory becomes part of the id: kde/foo.desktop gives kde-foo.desktop.
            const QString relative = QDir(dir).relativeFilePath(it.next());
            here.append(QString(relative).replace(QLatin1Char('/'), QLatin1Char('-')));
        }
        here.sort();
        // An id already taken from an earlier directory is not added again, so each id appears
        // once, in the place of its highest-precedence directory, sorted within that directory.
        for (const QString &id : here)
            if (!ids.contains(id))
                ids.append(id);
    }
    return ids;
}

bool XdgDesktopEntries::isInstalled(const QString &desktopId) const
{
    const std::optional<DesktopEntry> found = entry(desktopId);
    // An entry without a Type is accepted; a Hidden one, or one of any other type, is not.
    if (!found || found->hidden ||
        (!found->type.isEmpty() && found->type != QLatin1String("Application")))
        return false;
    if (found->tryExec.isEmpty())
        return !found->exec.isEmpty() || found->dbusActivatable;
    if (QFileInfo(found->tryExec).isAbsolute())
        return QFileInfo(found->tryExec).isExecutable();
    // A relative TryExec is searched for along PATH.
    return !findProgram({found->tryExec}, m_environment.path).isEmpty();
}

QStringList XdgDesktopEntries::mimeappsFiles() const
{
    QStringList files;
    // For each directory, the desktop-specific files come first, in XDG_CURRENT_DESKTOP order,
    // then the plain file; desktops [kde] with ~/.config give ~/.config/kde-mimeapps.list, then
    // ~/.config/mimeapps.list.
    auto addDir = [&](const QString &dir) {
        for (const QString &desktop : m_environment.currentDesktops)
            files.append(dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(dir + QStringLiteral("/mimeapps.list"));
    };
    // Precedence order: config home, then config dirs, then the applications directories.
    addDir(m_environment.configHome);
    for (const QString &dir : m_environment.configDirs)
        addDir(dir);
    for (const QString &dir : applicationDirs())
        addDir(dir);
    return files;
}

QString XdgDesktopEntries::defaultApplication(const QString &mimeType) const
{
    struct Lists
    {
        QStringList defaults, added, removed;
    };
    const QByteArray key = mimeType.toUtf8();
    QList<Lists> lists;
    for (const QString &path : mimeappsFiles()) {
        if (!QFileInfo(path).isFile())
            continue;
        const KeyFile file = loadKeyFile(path);
        if (!file)
            continue;
        // The lists keep mimeappsFiles order, highest precedence first; a missing group or key
        // gives an empty list.
        lists.append({listValue(file.get(), "Default Applications", key),
                      listValue(file.get(), "Added Associations", key),
                      listValue(file.get(), "Removed Associations", key)});
    }

    // The first installed default in any file wins before any added association is looked at, and
    // removals do not apply to defaults.
    for (const Lists &list : lists)
        for (const QString &id : list.defaults)
            if (isInstalled(id))
                return id;

    // Removals in a file hide associations of that file's lower-precedence peers only.
    QStringList removed;
    // Example: if ~/.config/mimeapps.list removes a.desktop and /etc/xdg/mimeapps.list adds it,
    // a.desktop is skipped; with the two files the other way round it is returned.
    for (const Lists &list : lists) {
        for (const QString &id : list.added)
            if (!removed.contains(id) && isInstalled(id))
                return id;
        removed += list.removed;
    }

    // As a last resort, the first installed entry in allIds order whose MimeType list holds the
    // type exactly, unless some file removed it.
    for (const QString &id : allIds()) {
        if (removed.contains(id))
            continue;
        const std::optional<DesktopEntry> found = entry(id);
        if (found && found->mimeTypes.contains(mimeType) && isInstalled(id))
            return id;
    }
    return QString();
}

QString XdgDesktopEntries::findProgram(const QStringList &names, const QStringList &path)
{
    // Names are tried in order, each across every directory in order, so an earlier name beats an
    // earlier directory.
    for (const QString &name : names)
        for (const QString &dir : path) {
            const QFileInfo candidate(dir + QLatin1Char('/') + name);
            if (candidate.isFile() && candidate.isExecutable())
                return candidate.filePath();
        }
    return QString();
}

} // namespace norv
