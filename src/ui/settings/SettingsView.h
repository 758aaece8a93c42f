#pragma once

#include "core/common/MachineSummary.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace norv {

class AppConfiguration;
class GlobalShortcutManager;
class ModuleStates;
class ShortcutsSettingsSection;

/**
 * The settings screen: general settings, module switches, the monitor's interval, tray
 * readouts and side panel, the shortcut editor, the permissions with a way to their help, and
 * the about block. Every control writes its setting through the configuration at once and then
 * performs its reaction through the services it was given; the module switches go through
 * ModuleStates. The module switches and the side panel's follow changes made elsewhere (the
 * overview, a shortcut). The machine summary is read again,
 * off the UI thread, every time the screen is shown. A language change rebuilds the window's
 * content, this screen included.
 */
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    /** One permission as the screen lists it. */
    struct PermissionRow
    {
        /** Passed back to openPermissionHelp. */
        QString id;
        /** Text keys of the title and of what the permission is for. */
        QString titleKey;
        QString purposeKey;
    };

    struct Services
    {
        AppConfiguration *config = nullptr;
        GlobalShortcutManager *shortcuts = nullptr;
        /** Owner of the module switches; without it the switches write the configuration. */
        ModuleStates *states = nullptr;
        /** Registers (true) or removes (false) Norv as a login item; returns at once. */
        std::function<void(bool)> applyLoginItem;
        /** Sets the monitor sampler's interval in seconds. */
        std::function<void(double)> setSamplerInterval;
        std::function<void()> showSidePanel;
        std::function<void()> hideSidePanel;
        /** Moves the side panel to the configured edge. */
        std::function<void()> repositionSidePanel;
        /** The permissions in display order. */
        std::function<QList<PermissionRow>()> permissionRows;
        /** Opens the help of the permission with this id. */
        std::function<void(const QString &id)> openPermissionHelp;
        /** Reads the machine summary; called on a worker thread. */
        std::function<MachineSummary()> machineSummary;
    };

    SettingsView(Services services, const QLocale &locale, QWidget *parent = nullptr);

    /** "Interval: N s" in the locale's language for an interval in seconds, the fraction
     *  dropped. */
    static QString intervalLabel(double seconds, const QLocale &locale);

    ShortcutsSettingsSection *shortcutsSection() const { return m_shortcuts; }
    /** The summary last read; none before the first show has finished reading. */
    std::optional<MachineSummary> summary() const { return m_summary; }

Q_SIGNALS:
    /** The machine summary was read again and shown. */
    void summaryRefreshed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildGeneral();
    QWidget *buildModules();
    QWidget *buildMonitor();
    QWidget *buildPermissions();
    QWidget *buildAbout();
    void showSummary();

    Services m_services;
    QLocale m_locale;
    std::optional<MachineSummary> m_summary;
    ShortcutsSettingsSection *m_shortcuts = nullptr;
    QLabel *m_osVersion = nullptr;
    QLabel *m_architecture = nullptr;
};

} // namespace norv
