#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace norv {

/** Where a desktop keeps its settings, applications and programs (XDG base directories). */
struct XdgEnvironment
{
    QString configHome;
    QStringList configDirs;
    QString dataHome;
    QStringList dataDirs;
    /** Lower-case names from XDG_CURRENT_DESKTOP, e.g. "gnome", "kde". */
    QStringList currentDesktops;
    /** Directories searched for programs, in order. */
    QStringList path;

    /** From the process environment, with the XDG defaults for unset variables. */
    static XdgEnvironment
    fromProcess(const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    /** The same directories below `root` (a captured tree in tests; "/" changes nothing). */
    XdgEnvironment rootedAt(const QString &root) const;
};

/** One application's desktop entry, its strings unescaped. */
struct DesktopEntry
{
    /** The desktop file id ("org.gnome.Terminal.desktop"; kde/foo.desktop is "kde-foo.desktop"). */
    QString id;
    QString path;
    QString type;
    /** Name, localized for the language asked for when the entry has it. */
    QString name;
    QString exec;
    QString tryExec;
    QString icon;
    /** The Path key: the working directory. */
    QString workingDirectory;
    QStringList mimeTypes;
    bool hidden = false;
    bool noDisplay = false;
    bool dbusActivatable = false;
};

/**
 * The desktop entries of the applications installed under an XdgEnvironment, found by id or by
 * program, and the default applications of mimeapps.list. Files are read with GLib's GKeyFile,
 * the key-file reader GLib and GIO themselves use for these files: it knows the Desktop Entry
 * escapes and picks a localized key (Name[ru_RU], Name[ru]) in the format's locale order.
 * QSettings' INI format is no substitute: it takes commas for lists, has escapes of its own and
 * is free to change the case of keys. GDesktopAppInfo is not used either: it reads the process's
 * XDG variables once and for all, so it cannot be pointed at a fixture tree. Blocking (reads
 * files): any thread but the UI one.
 */
class XdgDesktopEntries
{
public:
    explicit XdgDesktopEntries(XdgEnvironment environment);

    const XdgEnvironment &environment() const { return m_environment; }

    /** $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS' applications folders. */
    QStringList applicationDirs() const;
    /** The path of an installed desktop file id, or empty (ids with a slash are refused). */
    QString filePath(const QString &desktopId) const;
    /** The entry of a desktop file id; `language` ("ru", "de_AT") picks the localized Name. */
    std::optional<DesktopEntry> entry(const QString &desktopId,
                                      const QString &language = QString()) const;
    /** The first application, in precedence order, whose TryExec or Exec program is `program`
     *  (a path or a name, compared by file name). */
    std::optional<DesktopEntry> entryForExecutable(const QString &program,
                                                   const QString &language = QString()) const;
    /** Every desktop file id under the applications folders, in precedence order. */
    QStringList allIds() const;
    /** An installed, usable application: present, not hidden, and its TryExec (if any) found. */
    bool isInstalled(const QString &desktopId) const;
    /**
     * The desktop file id of the default application for `mimeType` by mimeapps.list
     * (desktop-specific files first, defaults, then added associations minus removed ones, then
     * any installed application declaring the type); empty when none.
     */
    QString defaultApplication(const QString &mimeType) const;

    /** Reads one desktop file; none when it is missing, unparsable or has no [Desktop Entry]. */
    static std::optional<DesktopEntry> readFile(const QString &path,
                                                const QString &language = QString());
    /** The first program of `names` found in `path`, or empty. */
    static QString findProgram(const QStringList &names, const QStringList &path);

private:
    QStringList mimeappsFiles() const;

    XdgEnvironment m_environment;
};

} // namespace norv
