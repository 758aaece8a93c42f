#pragma once

#include "ui/monitor/tray/MonitorPopover.h"
#include "ui/monitor/tray/TrayActions.h"
#include "ui/monitor/tray/TrayReadout.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

namespace norv {

class AppConfiguration;
class SystemMonitorService;

/**
 * Norv's tray item, present for the life of the process: a QSystemTrayIcon (a
 * StatusNotifierItem where the desktop hosts one, else the XEmbed tray) whose icon draws the
 * live readout of the four tray switches and whose tooltip gives it in full. It follows every
 * new dashboard and every switch, and hands the tray a new icon only when the readout changed.
 * A click opens the MonitorPopover next to the icon; a second click closes it.
 *
 * Without a tray host the item logs that once and keeps working: everything the popover offers
 * is also in the main window. Main thread.
 */
class MonitorTrayItem : public QObject
{
    Q_OBJECT

public:
    MonitorTrayItem(SystemMonitorService &monitor, AppConfiguration &config, TrayActions actions,
                    QObject *parent = nullptr);
    ~MonitorTrayItem() override;

    /** The figures the item shows now; empty while it shows Norv's symbol. */
    QList<TrayReadout::Figure> figures() const { return m_figures; }
    QString toolTip() const;
    QIcon icon() const;
    /** The tray icon itself (created at construction and shown when a tray host exists). */
    QSystemTrayIcon &trayIcon() { return *m_tray; }

    /** Opens the popover next to `anchor` (global coordinates); an open popover stays. */
    void openPopover(const QRect &anchor);
    /** The open popover, or null. */
    MonitorPopover *popover() const { return m_popover; }

    /** A click on the icon this soon after the popover closed is the click that closed it (an
     *  XEmbed tray reports it too) and opens nothing. 300 ms unless changed. */
    void setClosingClickWindow(int milliseconds) { m_closingClickMs = milliseconds; }

private:
    void updateReadout();
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    QLocale locale() const;

    SystemMonitorService &m_monitor;
    AppConfiguration &m_config;
    TrayActions m_actions;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QList<TrayReadout::Figure> m_figures;
    bool m_readoutSet = false;
    QPointer<MonitorPopover> m_popover;
    QElapsedTimer m_popoverClosed;
    int m_closingClickMs = 300;
};

} // namespace norv
