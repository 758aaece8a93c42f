#include "ui/monitor/sidebar/MonitorSidebarController.h"

#include "core/base/NorvLogger.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "ui/common/ScreenList.h"
#include "ui/monitor/sidebar/MonitorSidebarView.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace norv {

namespace {

QRegion roundedRegion(const QSize &size, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

MonitorSidebarController::MonitorSidebarController(AppConfiguration &config,
                                                   SystemMonitorService &monitor, Options options,
                                                   QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_monitor(monitor)
    , m_options(std::move(options))
{
    if (!m_options.visibleFrame)
        m_options.visibleFrame = [this] { return resolveVisibleFrame(); };
    connect(&m_config, &AppConfiguration::languageChanged, this, [this] {
        if (m_view)
            m_view->setLocale(locale(m_config.language()));
    });

    // The counterpart of a "screen parameters changed" notification: any screen added, removed,
    // made primary, resized, or whose panels moved.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            watchScreen(screen);
            scheduleScreenCheck();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this,
                &MonitorSidebarController::scheduleScreenCheck);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
                &MonitorSidebarController::scheduleScreenCheck);
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
    }
}

MonitorSidebarController::~MonitorSidebarController()
{
    stop();
}

void MonitorSidebarController::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this,
            &MonitorSidebarController::scheduleScreenCheck);
    connect(screen, &QScreen::availableGeometryChanged, this,
            &MonitorSidebarController::scheduleScreenCheck);
}

void MonitorSidebarController::scheduleScreenCheck()
{
    // One screen change arrives as several signals; place the panel once for all of them.
    if (m_screenCheckQueued)
        return;
    m_screenCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_screenCheckQueued = false;
        screenParametersChanged();
    });
}

void MonitorSidebarController::screenParametersChanged()
{
    if (m_panel && m_config.monitorSidebarEnabled())
        show();
}

std::optional<QRect> MonitorSidebarController::resolveVisibleFrame() const
{
    QScreen *screen = ScreenList::resolvedScreen(m_config.monitorSidebarDisplayMode(),
                                                 m_config.monitorSidebarDisplayID(), true);
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

int MonitorSidebarController::clampedWidth(double configured)
{
    // NaN compares false everywhere and would survive min/max; it reads as the narrowest panel.
    if (std::isnan(configured))
        return minimumWidth;
    const double lowered = std::min(configured, double(maximumWidth));
    return int(std::lround(std::max(lowered, double(minimumWidth))));
}

QRect MonitorSidebarController::panelFrame(const QRect &visibleFrame, double configuredWidth,
                                           MonitorSidebarEdge edge)
{
    const int width = clampedWidth(configuredWidth);
    const int height = std::max(1, visibleFrame.height() - 2 * verticalMargin);
    const int x = edge == MonitorSidebarEdge::right
                      ? visibleFrame.x() + visibleFrame.width() - width - edgeMargin
                      : visibleFrame.x() + edgeMargin;
    return {x, visibleFrame.y() + verticalMargin, width, height};
}

bool MonitorSidebarController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void MonitorSidebarController::createPanel(const QRect &frame)
{
    // The level is fixed for this panel's lifetime: a later change of the pinned setting takes
    // effect with the next panel.
    const bool pinned = m_config.monitorSidebarPinned();
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (pinned)
        flags |= Qt::WindowStaysOnTopHint;
    auto *panel = new QWidget(nullptr, flags);
    panel->setObjectName(QStringLiteral("MonitorSidebarPanel"));
    panel->setWindowTitle(QStringLiteral("Norv Monitor"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    // X11 window managers keep a dock window on every desktop, out of the taskbar and pager,
    // unfocused and above normal windows: what a pinned panel is. An unpinned one stays a
    // utility window at the normal level.
    // Qt hands the type to the window system only for a window that exists already.
    if (pinned) {
        panel->winId();
        panel->setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    }
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setGeometry(frame);
    m_view = new MonitorSidebarView(m_monitor, locale(m_config.language()), panel);
    m_view->setGeometry(0, 0, frame.width(), frame.height());
    m_panel = panel;
    if (m_options.preparePanel)
        m_options.preparePanel(panel);
}

void MonitorSidebarController::show()
{
    const std::optional<QRect> visible = m_options.visibleFrame();
    if (!visible || visible->isEmpty())
        return;
    const QRect frame =
        panelFrame(*visible, m_config.monitorSidebarWidth(), m_config.monitorSidebarEdge());
    if (!m_panel) {
        createPanel(frame);
        qCInfo(NorvLogger::log(NorvLogCategory::monitor),
               "Monitor side panel created at %d,%d %dx%d", frame.x(), frame.y(), frame.width(),
               frame.height());
    } else {
        m_panel->setGeometry(frame);
    }
    m_view->setGeometry(0, 0, frame.width(), frame.height());
    // Without a compositor a translucent window's corners would show black; the shape keeps
    // only the rounded panel.
    m_panel->setMask(roundedRegion(frame.size(), 16));
    m_panel->show();
    m_panel->raise();
    m_panel->update();
}

void MonitorSidebarController::hide()
{
    if (m_panel)
        m_panel->hide();
}

void MonitorSidebarController::toggle()
{
    if (!m_panel || !m_panel->isVisible())
        show();
    else
        m_panel->hide();
}

void MonitorSidebarController::applyConfiguration()
{
    if (m_config.monitorSidebarEnabled())
        show();
    else
        hide();
}

void MonitorSidebarController::reposition()
{
    if (m_panel && m_config.monitorSidebarEnabled())
        show();
}

void MonitorSidebarController::stop()
{
    if (!m_panel)
        return;
    QWidget *panel = m_panel;
    m_panel = nullptr;
    m_view = nullptr;
    panel->close();
    delete panel;
}

} // namespace norv
