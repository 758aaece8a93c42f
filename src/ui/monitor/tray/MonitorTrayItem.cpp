#include "ui/monitor/tray/MonitorTrayItem.h"

#include "core/base/NorvLogger.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "ui/monitor/tray/MonitorPopover.h"
#include "ui/monitor/tray/TrayIconPainter.h"

#include <QCursor>

namespace norv {

MonitorTrayItem::MonitorTrayItem(SystemMonitorService &monitor, AppConfiguration &config,
                                 TrayActions actions, QObject *parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_config(config)
    , m_actions(std::move(actions))
    , m_tray(std::make_unique<QSystemTrayIcon>())
{
    updateReadout();
    connect(&m_monitor, &SystemMonitorService::dashboardChanged, this,
            &MonitorTrayItem::updateReadout);
    for (auto signal :
         {&AppConfiguration::trayShowsCPUChanged, &AppConfiguration::trayShowsRAMChanged,
          &AppConfiguration::trayShowsDiskChanged, &AppConfiguration::trayShowsTemperatureChanged,
          &AppConfiguration::languageChanged}) {
        connect(&m_config, signal, this, &MonitorTrayItem::updateReadout);
    }
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, &MonitorTrayItem::onActivated);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(NorvLogger::log(NorvLogCategory::app), "Tray item shown");
    } else {
        // Shown anyway: a tray host that starts later (a panel restarting) picks the item up.
        qCInfo(NorvLogger::log(NorvLogCategory::app),
               "No system tray on this desktop; the tray item's actions stay in the main window");
    }
    m_tray->show();
}

MonitorTrayItem::~MonitorTrayItem()
{
    if (m_popover)
        delete m_popover.data();
}

QLocale MonitorTrayItem::locale() const
{
    return norv::locale(m_config.language());
}

QString MonitorTrayItem::toolTip() const
{
    return m_tray->toolTip();
}

QIcon MonitorTrayItem::icon() const
{
    return m_tray->icon();
}

void MonitorTrayItem::updateReadout()
{
    const QList<TrayReadout::Figure> figures = TrayReadout::figures(
        m_monitor.dashboard(), TrayReadout::Switches::from(m_config), locale());
    // The tray host redraws on every new icon (over D-Bus for a StatusNotifierItem), so an
    // unchanged readout is not sent again.
    if (m_readoutSet && figures == m_figures)
        return;
    m_readoutSet = true;
    m_figures = figures;
    m_tray->setIcon(TrayIconPainter::icon(m_figures));
    m_tray->setToolTip(TrayReadout::toolTip(m_figures));
}

void MonitorTrayItem::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
        return;
    if (m_popover) {
        m_popover->close();
        return;
    }
    // On an XEmbed tray the press that closed the popup (outside it) arrives here as well, once
    // released: that click meant "close", not "open again".
    if (m_popoverClosed.isValid() && m_popoverClosed.elapsed() < m_closingClickMs)
        return;
    // A StatusNotifierItem host does not tell Qt where the icon is; the pointer that just
    // clicked it is the best anchor then.
    QRect anchor = m_tray->geometry();
    if (!anchor.isValid())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    openPopover(anchor);
}

void MonitorTrayItem::openPopover(const QRect &anchor)
{
    if (m_popover)
        return;
    m_popover = new MonitorPopover(m_monitor, locale(), m_actions);
    connect(m_popover, &QObject::destroyed, this, [this] { m_popoverClosed.start(); });
    m_popover->popUp(anchor);
}

} // namespace norv
