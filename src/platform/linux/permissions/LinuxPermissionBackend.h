#pragma once

#include "core/permissions/PermissionBackend.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace norv {

/**
 * The two input permissions as Linux sees them, and where the user grants access.
 *
 * Accessibility: /dev/uinput is readable and writable (virtual devices can be created).
 * Input Monitoring: /dev/input holds at least one event device and every one of them is
 * readable (membership of the `input` group, or the ACL that the shipped udev rule grants to the
 * user at the seat). Both are checked with access(2) on every call, so a change shows at once.
 *
 * Linux has no permission prompt; asking for either permission, and opening the settings of
 * any kind, opens Norv's help page on granting access (docs/permissions.md, which has one
 * section per kind). Notifications open the desktop's own notification settings where GNOME
 * Settings or KDE System Settings is found, else the help page.
 */
class LinuxPermissionBackend final : public PermissionBackend
{
public:
    /** Starts a program without waiting for it; false when it could not be started. */
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    struct Options
    {
        QString uinputPath = QStringLiteral("/dev/uinput");
        QString inputDir = QStringLiteral("/dev/input");
        /** The help page; empty when none is installed. */
        QString helpPagePath;
        /** XDG_CURRENT_DESKTOP, for example "ubuntu:GNOME" or "KDE". */
        QString desktop;
        /** Full path of an executable on PATH, empty when absent. */
        std::function<QString(const QString &name)> findProgram;
        Launcher launch;
    };

    /** The live system: /dev paths, the installed help page, PATH, QProcess::startDetached. */
    static Options systemOptions();
    /** The first of: $NORV_DOCS_DIR/permissions.md, <dir of the executable>/../share/doc/norv/,
     *  /usr/share/doc/norv/, /usr/local/share/doc/norv/ and the source tree's docs/. */
    static QString findHelpPage();

    explicit LinuxPermissionBackend(Options options = systemOptions());

    bool accessibilityGranted() const override;
    bool inputMonitoringGranted() const override;
    void promptAccessibility() override;
    void requestInputMonitoring() override;
    void openSettings(PermissionKind kind) override;

    /** What openSettings(kind) runs: program then arguments; empty when nothing can be opened. */
    QStringList settingsCommand(PermissionKind kind) const;

private:
    QStringList helpPageCommand() const;

    Options m_options;
};

} // namespace norv
