/*
 * Hosts one nook panel at a time inside a scroll area without scrollbars, and replaces it when the
 * store's selected section changes. Every setter caches its value before forwarding it, so
 * feedPanel can replay the whole cached state into each newly created panel. Setters for values
 * that several panel types use re-feed the whole panel; the others reach only the panel type that
 * shows them. The host also feeds the store's CPU and RAM history. It records a sample when shown
 * and whenever the dashboard's readings change while visible, and it forwards the store's
 * sparklines to a monitor panel.
 */
#include "ui/island/nook/IslandNookPanelHost.h"

#include "core/base/Clock.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/presentation/IslandNookChoices.h"
#include "ui/island/nook/IslandNookCalendarPanel.h"
#include "ui/island/nook/IslandNookFocusPanel.h"
#include "ui/island/nook/IslandNookMonitorPanel.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace norv {

namespace {

double ramFraction(const MonitorDashboard &dashboard)
{
    // The RAM reading as a 0–1 fraction, or 0 when the total is zero: 4 GiB used of 16 gives 0.25.
    return dashboard.memory.totalBytes == 0
               ? 0
               : double(dashboard.memory.usedBytes) / double(dashboard.memory.totalBytes);
}

} // namespace

IslandNookPanelHost::IslandNookPanelHost(IslandNookStore &store, const Clock &clock,
                                         IslandNookActions actions,
                                         IslandMusicControls musicControls, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_clock(clock)
    , m_actions(std::move(actions))
    , m_musicControls(std::move(musicControls))
    , m_scroll(new QScrollArea(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both scroll bars stay off; the visible height is capped by the maximum height set in
    // feedPanel.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The scroll area and its viewport's content are made transparent so the island's own
    // background shows through.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                           " { background: transparent; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 1);
    layout->addStretch(0);
    connect(&m_store, &IslandNookStore::selectedSectionChanged, this,
            &IslandNookPanelHost::showSection);
    // History updates reach only a monitor panel; other panels ignore them.
    connect(&m_store, &IslandNookStore::sparklinesChanged, this, [this] {
        if (auto *monitor = qobject_cast<IslandNookMonitorPanel *>(m_panel))
            monitor->setHistories(m_store.cpuSparkline(), m_store.ramSparkline());
    });
    showSection();
}

void IslandNookPanelHost::sampleMetrics(IslandNookStore &store, const MonitorDashboard &dashboard)
{
    // CPU usage and the RAM fraction are recorded together as one sample pair.
    store.recordMetricSamples(dashboard.cpu.totalUsage, ramFraction(dashboard));
}

double IslandNookPanelHost::maxPanelHeight() const
{
    return IslandNookChoices::panelMaxHeight(m_metrics.bodyHeight);
}

void IslandNookPanelHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the host is shown it records the current readings, even if they have not changed.
    sampleMetrics(m_store, m_dashboard);
}

void IslandNookPanelHost::showSection()
{
    const IslandNookSection section = IslandNookChoices::panelSection(m_store.selectedSection());
    // The selected section is mapped through panelSection. An existing panel for the same section
    // is kept, so reselecting it does not reset it.
    if (m_panel && section == m_shown)
        return;
    m_shown = section;
    QWidget *panel = nullptr;
    switch (section) {
    case IslandNookSection::music:
        panel = new IslandNookMusicPanel(m_musicControls, m_actions);
        break;
    case IslandNookSection::focus:
        panel = new IslandNookFocusPanel(m_store, m_actions);
        break;
    case IslandNookSection::calendar: {
        // The calendar starts on the clock's local date, and its appeared signal is passed on as a
        // reload request.
        auto *calendar = new IslandNookCalendarPanel(m_clock.now().toLocalTime().date(), m_actions);
        connect(calendar, &IslandNookCalendarPanel::appeared, this,
                &IslandNookPanelHost::calendarReloadRequested);
        panel = calendar;
        break;
    }
    case IslandNookSection::monitor:
    // The tasks section also gets a monitor panel.
    case IslandNookSection::tasks:
        panel = new IslandNookMonitorPanel;
        break;
    }
    // The panel takes the host's locale from its new parent; the scroll area deletes the
    // panel it held.
    m_scroll->setWidget(panel);
    m_panel = panel;
    // A new panel starts empty, so feedPanel hands it all the cached state at once.
    feedPanel();
}

void IslandNookPanelHost::feedPanel()
{
    // The scroll area's cap follows the body height and is reapplied on every feed.
    m_scroll->setMaximumHeight(int(maxPanelHeight()));
    if (auto *monitor = qobject_cast<IslandNookMonitorPanel *>(m_panel)) {
        // Most monitor setters skip equal values, so re-feeding an unchanged monitor panel does
        // not rebuild its tiles.
        monitor->setSettings(m_settings);
        monitor->setChrome(m_chrome);
        monitor->setContentMetrics(m_metrics);
        monitor->setDashboard(m_dashboard);
        monitor->setClockTexts(m_time, m_date);
        monitor->setHistories(m_store.cpuSparkline(), m_store.ramSparkline());
    } else if (auto *music = qobject_cast<IslandNookMusicPanel *>(m_panel)) {
        music->setChrome(m_chrome);
        music->setContentMetrics(m_metrics);
        music->setActionsEnabled(m_actionsEnabled);
        music->setNowPlaying(m_title, m_artist, m_playing);
        music->setArtwork(m_artwork);
        music->setOutputs(m_devices, m_defaultOutput);
    } else if (auto *focus = qobject_cast<IslandNookFocusPanel *>(m_panel)) {
        focus->setChrome(m_chrome);
        focus->setContentMetrics(m_metrics);
        focus->setActionsEnabled(m_actionsEnabled);
    } else if (auto *calendar = qobject_cast<IslandNookCalendarPanel *>(m_panel)) {
        calendar->setChrome(m_chrome);
        calendar->setActionsEnabled(m_actionsEnabled);
        calendar->setAuthorization(m_authorization);
        calendar->setEvents(m_events);
        // The calendar's today is re-read from the clock on every feed.
        calendar->setToday(m_clock.now().toLocalTime().date());
    }
}

void IslandNookPanelHost::setSettings(const DynamicIslandSettingsSnapshot &settings)
{
    // Settings, chrome, the actions flag and metrics re-feed the whole current panel, because
    // several panel types use them.
    m_settings = settings;
    feedPanel();
}

void IslandNookPanelHost::setChrome(const IslandChromeColors &chrome)
{
    m_chrome = chrome;
    feedPanel();
}

void IslandNookPanelHost::setActionsEnabled(bool enabled)
{
    m_actionsEnabled = enabled;
    feedPanel();
}

void IslandNookPanelHost::setContentMetrics(const IslandContentMetrics &metrics)
{
    m_metrics = metrics;
    feedPanel();
}

void IslandNookPanelHost::setDashboard(const MonitorDashboard &dashboard)
{
    // Compared before m_dashboard is overwritten. A sample is recorded only when CPU usage or the
    // RAM fraction changed and the host is visible, so repeated identical dashboards add no
    // samples.
    const bool sampleChanged = dashboard.cpu.totalUsage != m_dashboard.cpu.totalUsage ||
                               ramFraction(dashboard) != ramFraction(m_dashboard);
    m_dashboard = dashboard;
    if (sampleChanged && isVisible())
        sampleMetrics(m_store, m_dashboard);
    if (auto *monitor = qobject_cast<IslandNookMonitorPanel *>(m_panel))
        monitor->setDashboard(m_dashboard);
}

void IslandNookPanelHost::setClockTexts(const QString &time, const QString &date)
{
    m_time = time;
    m_date = date;
    // Each clock update also refreshes the calendar's today from the clock, so an open calendar
    // follows the date change.
    if (auto *monitor = qobject_cast<IslandNookMonitorPanel *>(m_panel))
        monitor->setClockTexts(time, date);
    else if (auto *calendar = qobject_cast<IslandNookCalendarPanel *>(m_panel))
        calendar->setToday(m_clock.now().toLocalTime().date());
}

void IslandNookPanelHost::setNowPlaying(const std::optional<QString> &title,
                                        const std::optional<QString> &artist, bool isPlaying)
{
    // Cached even when no music panel is shown, so a later music panel starts with the current
    // track.
    m_title = title;
    m_artist = artist;
    m_playing = isPlaying;
    if (auto *music = qobject_cast<IslandNookMusicPanel *>(m_panel))
        music->setNowPlaying(title, artist, isPlaying);
}

void IslandNookPanelHost::setArtwork(const QImage &artwork)
{
    m_artwork = artwork;
    if (auto *music = qobject_cast<IslandNookMusicPanel *>(m_panel))
        music->setArtwork(artwork);
}

void IslandNookPanelHost::setOutputs(const QList<AudioOutputDevice> &devices,
                                     std::optional<quint32> defaultID)
{
    m_devices = devices;
    m_defaultOutput = defaultID;
    if (auto *music = qobject_cast<IslandNookMusicPanel *>(m_panel))
        music->setOutputs(devices, defaultID);
}

void IslandNookPanelHost::setCalendar(CalendarAuthorization authorization,
                                      const QList<IslandCalendarEvent> &events)
{
    m_authorization = authorization;
    m_events = events;
    if (auto *calendar = qobject_cast<IslandNookCalendarPanel *>(m_panel)) {
        calendar->setAuthorization(authorization);
        calendar->setEvents(events);
    }
}

} // namespace norv
