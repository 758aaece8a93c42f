#pragma once

#include "core/island/IslandContentMetrics.h"
#include "core/island/data/audio/AudioOutputDevice.h"
#include "core/island/data/calendar/IslandCalendarEvent.h"
#include "core/island/data/nook/IslandNookSection.h"
#include "core/island/presentation/IslandChromeColors.h"
#include "core/monitor/SystemMonitorModels.h"
#include "ui/island/nook/IslandNookActions.h"
#include "ui/island/nook/IslandNookMusicPanel.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace norv {

class Clock;
class IslandNookStore;

/**
 * Shows the panel of the store's selected section (tasks shows the monitor panel) in a scroll
 * area without indicators, at most max(body height − 8, 120) high. A panel is created afresh
 * whenever the section changes. The host keeps the latest values of the services (set by the
 * island view from the monitor, clock, now-playing monitor, audio outputs and calendar reader)
 * and hands them to the current panel. While shown it records a sparkline sample in the store
 * on appearance and whenever the CPU usage or the used-memory fraction changes.
 */
class IslandNookPanelHost : public QWidget
{
    Q_OBJECT

public:
    IslandNookPanelHost(IslandNookStore &store, const Clock &clock, IslandNookActions actions,
                        IslandMusicControls musicControls, QWidget *parent = nullptr);

    void setSettings(const DynamicIslandSettingsSnapshot &settings);
    void setChrome(const IslandChromeColors &chrome);
    void setActionsEnabled(bool enabled);
    void setContentMetrics(const IslandContentMetrics &metrics);

    void setDashboard(const MonitorDashboard &dashboard);
    void setClockTexts(const QString &time, const QString &date);
    void setNowPlaying(const std::optional<QString> &title, const std::optional<QString> &artist,
                       bool isPlaying);
    void setArtwork(const QImage &artwork);
    void setOutputs(const QList<AudioOutputDevice> &devices, std::optional<quint32> defaultID);
    void setCalendar(CalendarAuthorization authorization, const QList<IslandCalendarEvent> &events);

    /** The section whose panel is shown. */
    IslandNookSection shownSection() const { return m_shown; }
    QWidget *currentPanel() const { return m_panel; }
    QScrollArea *scrollArea() const { return m_scroll; }
    double maxPanelHeight() const;

    /** Records the dashboard's CPU usage and used-memory fraction in the store's sparklines. */
    static void sampleMetrics(IslandNookStore &store, const MonitorDashboard &dashboard);

signals:
    /** The calendar panel appeared: reload the calendar reader (reloadEvents()). */
    void calendarReloadRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSection();
    void feedPanel();

    IslandNookStore &m_store;
    const Clock &m_clock;
    IslandNookActions m_actions;
    IslandMusicControls m_musicControls;
    DynamicIslandSettingsSnapshot m_settings;
    IslandChromeColors m_chrome;
    IslandContentMetrics m_metrics;
    bool m_actionsEnabled = true;
    MonitorDashboard m_dashboard;
    QString m_time;
    QString m_date;
    std::optional<QString> m_title;
    std::optional<QString> m_artist;
    bool m_playing = false;
    QImage m_artwork;
    QList<AudioOutputDevice> m_devices;
    std::optional<quint32> m_defaultOutput;
    CalendarAuthorization m_authorization = CalendarAuthorization::notDetermined;
    QList<IslandCalendarEvent> m_events;

    IslandNookSection m_shown = IslandNookSection::monitor;
    QScrollArea *m_scroll;
    QWidget *m_panel = nullptr;
};

} // namespace norv
