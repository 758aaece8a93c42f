#pragma once

#include "core/island/IslandLayoutMetrics.h"
#include "core/island/IslandPresentationMode.h"
#include "core/island/presentation/IslandCompactInput.h"
#include "core/island/presentation/IslandModeContent.h"
#include "core/island/presentation/IslandPillContent.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"
#include "ui/island/IslandHostView.h"
#include "ui/island/nook/IslandNookActions.h"

#include <QLocale>
#include <QPointer>

#include <functional>
#include <optional>

class QTimer;

namespace norv {

class Clock;
class DynamicIslandConfiguration;
class DynamicIslandStateManager;
class IslandArtworkProcessor;
class IslandAudioOutputService;
class IslandCalendarReader;
class IslandClock;
class IslandMediaTransport;
class IslandNookDockView;
class IslandNookPanelHost;
class IslandNookStore;
class IslandStateManager;
class IslandSystemEventViewModel;
class NowPlayingSource;
class SystemMonitorService;

/**
 * What a DynamicIslandView reads and calls. Every pointer may be null (what it feeds is then
 * left out: no nook without `nookStore` and `wallClock`, no widgets' values without `monitor`)
 * and must outlive the view. The island window fills it with the live services; the settings
 * preview with `interactive` false, its own `mode` and no callbacks it does not need.
 */
struct DynamicIslandViewServices
{
    IslandClock *clock = nullptr;
    SystemMonitorService *monitor = nullptr;
    /** When it is a NowPlayingMonitor its artwork also feeds `artwork`. */
    NowPlayingSource *nowPlaying = nullptr;
    DynamicIslandConfiguration *islandConfig = nullptr;
    /** Followed only to redraw on its changes. */
    IslandSystemEventViewModel *systemEvents = nullptr;
    DynamicIslandStateManager *activityState = nullptr;
    IslandNookStore *nookStore = nullptr;
    /** The desktop's reduce-motion preference; empty counts as motion allowed. */
    std::function<bool()> reduceMotion;
    /** The layout metrics in force; empty gives the preview metrics of the settings. */
    std::function<IslandLayoutMetrics()> metrics;
    /** The mode shown when not interactive. */
    IslandPresentationMode mode = IslandPresentationMode::idle;
    /** The state machine giving the mode when interactive. */
    IslandStateManager *interaction = nullptr;
    bool interactive = true;
    bool nookControlsEnabled = true;
    bool loadLiveData = true;
    bool animatesSizeChanges = true;
    /** A tap on a card that takes taps (every mode but the nook, whose controls take them). */
    std::function<void()> onTap;
    /** Pointer enter (true) and leave (false); called only when not interactive. */
    std::function<void(bool)> onHoverChanged;

    /** The chrome's rectangle is set by the hosting window (setChrome/animateChrome); otherwise
     *  the view places it itself at its top centre with the mode's size. */
    bool sizedByHost = false;
    /** The wall clock the calendar's "today" and the focus panel read. */
    const Clock *wallClock = nullptr;
    IslandArtworkProcessor *artwork = nullptr;
    IslandAudioOutputService *outputs = nullptr;
    IslandCalendarReader *calendar = nullptr;
    IslandMediaTransport *transport = nullptr;
    IslandNookActions actions;
    QLocale locale;
};

/**
 * The island's drawing: the chrome (see IslandHostView) and on it the content of the
 * presentation mode: the compact pill (idle), the nook with its dock (hover, expanded, music),
 * a device card (mic, camera, headphones), the notification card, or the list of activities.
 *
 * - Settings: the applied snapshot when interactive, else the draft.
 * - Mode: the state machine's presentation mode when interactive, else `mode` (setMode()).
 * - In the live island the notification card shows the transient banner's title and body (the
 *   fixed preview texts when there is no banner); the preview always shows the fixed texts.
 * - A mode change fades the new content in along the island's spring (none with reduce motion
 *   or a duration of 0.02 s or less); without `sizedByHost` the chrome also moves to the new
 *   size that way when `animatesSizeChanges`.
 * - On appearance with `loadLiveData`: starts the system monitor's sampling and asks now playing
 *   to refresh; on appliedDidChange, when interactive and loading live data, refreshes now
 *   playing again.
 * Main thread.
 */
class DynamicIslandView : public IslandHostView
{
    Q_OBJECT

public:
    explicit DynamicIslandView(DynamicIslandViewServices services, QWidget *parent = nullptr);
    ~DynamicIslandView() override;

    const DynamicIslandViewServices &services() const { return m_services; }

    /** The settings source: applied when interactive, else the draft (defaults without a
     *  configuration). */
    DynamicIslandSettingsSnapshot settings() const;
    /** The mode source: the state machine's mode when interactive, else the given mode. */
    IslandPresentationMode presentationMode() const;
    IslandLayoutMetrics metrics() const;
    /** The values the compact choices read, copied from the services now. */
    IslandCompactInput compactInput() const;
    /** What the card holds in the current mode. */
    IslandModeContent modeContent() const;
    /** The compact pill's content now. */
    IslandPillContent pillContent() const;

    /** The mode used when not interactive. */
    void setMode(IslandPresentationMode mode);
    /** Re-reads everything (metrics, settings, mode) and redraws. */
    void refresh();

    /** The nook's widgets, null until a nook mode was first shown. */
    IslandNookPanelHost *panelHost() const { return m_panelHost; }
    IslandNookDockView *dockView() const { return m_dock; }
    /** The running content fade (tests put it at an instant), null when none runs. */
    QVariantAnimation *contentAnimation() const { return m_contentAnimation; }
    /** 0…1: how far the current content has faded in. */
    double contentOpacity() const { return m_contentOpacity; }
    QRectF cardRect() const override;
    /** The part of the nook's dock shown now (view coordinates); empty outside the nook. */
    QRectF dockRect() const;

signals:
    /** The content kind or its texts changed. */
    void contentChanged();

protected:
    void paintContent(QPainter &painter, const QRectF &card) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void connectServices();
    void modeMaybeChanged();
    void settingsChanged();
    void ensureNook();
    void updateNook();
    void layoutNook();
    void placeOwnChrome(bool animated);
    void startContentFade();
    void updateWaveTimer();
    bool takesTaps() const;
    QLocale viewLocale() const;

    DynamicIslandViewServices m_services;
    IslandPresentationMode m_shownMode = IslandPresentationMode::idle;
    IslandModeContent::Kind m_shownKind = IslandModeContent::Kind::compactPill;
    IslandNookPanelHost *m_panelHost = nullptr;
    IslandNookDockView *m_dock = nullptr;
    QWidget *m_panelClip = nullptr;
    QWidget *m_dockClip = nullptr;
    QVariantAnimation *m_contentAnimation = nullptr;
    double m_contentOpacity = 1;
    QTimer *m_waveTimer = nullptr;
    double m_wavePhase = 0;
    bool m_pressed = false;
};

} // namespace norv
