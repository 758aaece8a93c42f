#pragma once

#include "core/permissions/PermissionBackend.h"
#include "platform/linux/permissions/InputDeviceSurvey.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace norv {

/**
 * The two input permissions as Linux sees them, and where the user grants access.
 *
 * Accessibility: /dev/uinput is readable and writable (virtual devices can be created).
 * Input Monitoring: every keyboard and pointing device under /dev/input is readable (membership
 * of the `input` group, or the access list that contrib/udev/70-norv-input.rules gives the user
 * at the seat). Power buttons, lid switches and other nodes the lock never takes do not count;
 * which nodes count is decided without opening them (InputDeviceSurvey), by the same udev
 * properties the rule matches. With no keyboard or pointing device at all, nothing is missing:
 * the check passes and the lock itself reports that it found no device. Both checks run on
 * every call, so a change shows at once.
 *
 * Linux has no permission prompt; asking for either permission, and opening the settings of
 * any kind, opens Norv's help page on granting access (docs/permissions.md, which has one
 * section per kind). Notifications open the desktop's own notification settings where GNOME
 * Settings or KDE System Settings is found, else the help page. Where nothing can open it (no
 * help page installed, no xdg-open, or the opener reports failure, for example no handler for
 * the file), the help is shown inside Norv through `showHelp`.
 */
class LinuxPermissionBackend final : public PermissionBackend
{
public:
    /**
     * Starts a program without waiting for it. Later, on the calling thread, `finished` learns
     * whether it started and exited with status 0; a program still running never reports.
     */
    using Launcher = std::function<void(const QString &program, const QStringList &arguments,
                                        std::function<void(bool ok)> finished)>;

    struct Options
    {
        /** Where /dev, /sys and /run are found; "/" is the live system. */
        QString root = QStringLiteral("/");
        /** access(2) on the live system. */
        InputDeviceSurvey::AccessCheck access = &LinuxPermissionBackend::systemAccess;
        /** The help page; empty when none is installed. */
        QString helpPagePath;
        /** XDG_CURRENT_DESKTOP, for example "ubuntu:GNOME" or "KDE". */
        QString desktop;
        /** Full path of an executable on PATH, empty when absent. */
        std::function<QString(const QString &name)> findProgram;
        Launcher launch;
        /** Shows the help on granting `kind` inside Norv, when nothing else can show it. */
        std::function<void(PermissionKind kind)> showHelp;
    };

    /** The live system: root "/", access(2), the installed help page, PATH, and a QProcess
     *  per opener that reports its exit. showHelp is left for the app to fill in. */
    static Options systemOptions();
    /** installed::document("permissions.md"): $NORV_DOCS_DIR, ../share/doc/norv beside the
     *  program (installed, or the build tree's copy), then the XDG data folders. */
    static QString findHelpPage();
    /** access(2): whether this process may use `path` in `mode` (R_OK, W_OK). */
    static bool systemAccess(const QString &path, int mode);

    explicit LinuxPermissionBackend(Options options = systemOptions());

    bool accessibilityGranted() const override;
    /** Not denied: granted, or no keyboard or pointing device to lock. */
    bool inputMonitoringGranted() const override;
    InputDeviceSurvey inputDevices() const;
    void promptAccessibility() override;
    void requestInputMonitoring() override;
    void openSettings(PermissionKind kind) override;

    /** What openSettings(kind) runs: program then arguments; empty when nothing can open the
     *  help, and openSettings shows it inside Norv. */
    QStringList settingsCommand(PermissionKind kind) const;

private:
    QStringList helpPageCommand() const;
    QString path(const char *absolute) const;

    Options m_options;
};

} // namespace norv
