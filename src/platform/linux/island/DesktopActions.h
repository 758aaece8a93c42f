#pragma once

#include "platform/linux/common/XdgDesktopEntries.h"
#include "platform/linux/mpris/MprisClient.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThreadPool>

#include <optional>

namespace norv {

/**
 * The nook's buttons that reach other applications of the desktop: its sound settings, the media
 * player and the calendar application. Nothing here blocks the caller: the files and programs of
 * the desktop are looked up on a worker thread, D-Bus calls are asynchronous, and programs are
 * started detached. Each action ends with finished(). Main thread.
 */
class DesktopActions : public QObject
{
    Q_OBJECT

public:
    /** Where the desktop keeps its settings, applications and programs. */
    using Environment = XdgEnvironment;

    /** A program to start and its arguments. */
    struct Command
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;

        bool operator==(const Command &) const = default;
    };

    /** `bus`: the session bus where media players live. */
    DesktopActions(QDBusConnection bus, Environment environment, QObject *parent = nullptr);
    ~DesktopActions() override;

    /** GNOME Settings' sound panel, KDE's audio module or pavucontrol, the desktop's own
     *  first; nothing when none is installed. */
    void openSoundSettings();
    /** Raises the active MPRIS player (MprisClient's rule) when it can be raised, else starts
     *  the default application for audio/mpeg. */
    void openMusicPlayer();
    /** Starts the default application for text/calendar. */
    void newCalendarEvent();

    /** The sound settings program for `environment`, if any is installed. */
    static std::optional<Command> soundSettingsCommand(const Environment &environment);
    /** The desktop file id of the default application for `mimeType`
     *  (XdgDesktopEntries::defaultApplication); empty when none. */
    static QString defaultApplication(const QString &mimeType, const Environment &environment);
    /** The path of an installed desktop file id ("org.gnome.Calendar.desktop"), or empty. */
    static QString desktopFilePath(const QString &desktopId, const Environment &environment);
    /** How to start a desktop file: `gio launch <file>` when gio is on the path (it knows
     *  D-Bus activation and startup notification), else its Exec line with the field codes
     *  expanded. None for a hidden, unparsable or missing entry. */
    static std::optional<Command> launchCommand(const QString &desktopFile,
                                                const Environment &environment);
    /** The arguments of an Exec value (quoting and %-codes of the Desktop Entry rules, no
     *  files); empty for an unbalanced quote. */
    static QStringList execArguments(const QString &exec, const QString &name = QString(),
                                     const QString &icon = QString(),
                                     const QString &desktopFile = QString());
    /** The first program of `names` found in `path`, or empty. */
    static QString findProgram(const QStringList &names, const QStringList &path);

signals:
    /** An action ended: `action` is "sound", "music" or "calendar"; `detail` says what
     *  was done ("raised <bus name>", "started <program>") or why nothing was. */
    void finished(const QString &action, bool done, const QString &detail);

private:
    void startDefaultApplication(const QString &action, const QString &mimeType);
    void runResolved(const QString &action, const std::optional<Command> &command,
                     const QString &missing);

    MprisClient m_mpris;
    Environment m_environment;
    QThreadPool m_pool;
};

} // namespace norv
