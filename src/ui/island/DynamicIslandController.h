#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/IslandChromeStyle.h"
#include "core/island/IslandPanelState.h"
#include "core/island/IslandScreen.h"
#include "core/island/IslandWindowBackend.h"
#include "ui/island/DynamicIslandView.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace norv {

class DiagnosticsSink;
class DynamicIslandConfiguration;
class IslandAnimationPolicy;
class IslandPassThroughHostingView;
class IslandStateManager;

/**
 * Owns the island's window: creates and destroys it by the applied island settings, places it
 * at the top centre of the chosen screen (see IslandPanelPlacement), sizes it and its hit area
 * to the presentation mode, turns hover and clicks into requests to the state machine, collapses
 * an expanded island after autoCollapseSeconds, and follows screens, wake, desktop switches and
 * settings changes.
 *
 * The window system is behind IslandWindowBackend: input region = the hit area in device pixels;
 * without a compositor the bounding shape follows the chrome. A transition never resizes the
 * window per frame: the window takes the union of the old and new frame at once, the chrome
 * animates inside it with the island's spring, and the window settles on the new frame at the
 * end (two window changes per transition at most).
 *
 * With live apply on, one settings edit emits both appliedDidChange and draftDidChange; the
 * controller follows them once per turn of the event loop, without animation.
 *
 * Logs "Dynamic Island shown on <screen name>" in the island category when it starts. Main
 * thread only.
 */
class DynamicIslandController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    /** Makes the backend for a freshly created island window (its native window may be created
     *  by the factory). */
    using BackendFactory = std::function<std::unique_ptr<IslandWindowBackend>(QWidget &window)>;
    /** The connected screens in Qt global coordinates. */
    using ScreenSource = std::function<QList<IslandScreen>()>;
    /** The pointer's global position (Qt logical coordinates), or none where the window system
     *  does not tell it (Wayland): then the last enter/leave stands. */
    using PointerLocator = std::function<std::optional<QPointF>()>;

    struct Collaborators
    {
        /** Default: IslandScreenReader::current() without notch insets. */
        ScreenSource screens;
        /** Default: a plain Qt window (geometry, raise; no input region). */
        BackendFactory backendFactory;
        /** Default: QCursor::pos() on X11, none elsewhere. */
        PointerLocator pointer;
        /** The live services the island's view shows, asked each time the window is made.
         *  The controller sets the configuration, state machine, metrics, reduce motion (when
         *  empty), `interactive`, `sizedByHost` and the four switches itself. Default: none (the
         *  chrome and a pill without live values). */
        std::function<DynamicIslandViewServices()> viewServices;
        /** Re-place on QGuiApplication's screen signals. */
        bool followQtScreens = true;
        /** Hears of the island starting and stopping, and of a start with no screen for it. */
        DiagnosticsSink *diagnostics = nullptr;
    };

    /** Everything but `collaborators` must outlive the controller. */
    DynamicIslandController(DynamicIslandConfiguration &configuration,
                            IslandStateManager &stateManager, const IslandAnimationPolicy &policy,
                            TimerScheduler &scheduler, Collaborators collaborators,
                            QObject *parent = nullptr);
    ~DynamicIslandController() override;

    /** Shows the island if the applied dynamicIslandEnabled is on (re-places a running one),
     *  else stop(). Without any screen nothing happens and nothing is logged. */
    void startIfEnabled();
    /** Closes the window, clears the layout and resets the state machine. */
    void stop();
    /** Follows the applied settings: stops, starts, or re-places with animation. */
    void applySettingsChange();
    /** applySettingsChange() then reloadIslandAppearance(). */
    void syncFromConfiguration();
    /** Re-detects the layout and re-places the island without animation. */
    void reloadIslandAppearance();
    /** If running: expands or collapses the island and arms the auto-collapse. */
    void toggleExpanded();
    /** If running: sets the expansion; expanding arms the auto-collapse, collapsing cancels it. */
    void setExpanded(bool expanded, bool animated = true);
    /** Raises the island if it runs. Never focuses it or another window. */
    void focusPanelIfNeeded();
    /** Re-words the running island (pill, cards and nook) in the language of `locale`. */
    void setLocale(const QLocale &locale);
    bool isRunning() const { return !m_hosting.isNull(); }
    bool isExpanded() const;

    IslandPanelState &panelState() { return m_panelState; }
    IslandPassThroughHostingView *hostingView() const;
    /** The island's view inside the window, null when not running. */
    DynamicIslandView *islandView() const;
    IslandWindowBackend *backend() const { return m_backend.get(); }
    /** The window's frame in Qt logical coordinates now (the union during a transition). */
    QRectF windowFrame() const { return m_windowFrame; }
    /** Where the window rests for the current mode. */
    QRectF targetFrame() const { return m_targetFrame; }
    /** An auto-collapse is armed. */
    bool hasPendingCollapse() const { return m_collapseTimer != 0; }

public slots:
    /** Screens were added, removed or changed: re-place without animation, or start. */
    void handleScreenParametersChanged();
    /** The machine woke from sleep: re-place; a running island emits wokeFromSleep(). */
    void handleWake();
    /** The current desktop changed: re-place without animation. */
    void handleActiveSpaceChanged();
    /** Another window became active: raise the island in case the window manager stacked a
     *  window over it. */
    void handleActiveWindowChanged();

signals:
    /** The island window appeared: start the island's event sources. */
    void started();
    /** The island window closed: stop the event sources. */
    void stopped();
    /** After wake while running: restart the event sources. */
    void wokeFromSleep();
    void runningChanged(bool running);

private:
    void reposition(bool animated);
    void syncPanelVisualFrame(bool animated);
    void settle(const QRectF &frame);
    void setWindowFrame(const QRectF &frame);
    void updateHitTestingRect();
    void updateBoundingShape();
    void updateBlurRegion();
    /** The chrome's clip shape in window-local device pixels: the card and, in the nook, the
     *  dock's capsule. */
    QList<QRect> chromeShapeRows() const;
    void reconcilePointerHover();
    void schedulePointerRecheck();
    void scheduleAutoCollapse();
    void cancelAutoCollapse();
    void handleHover(bool inside);
    void handleIslandTap();
    void followSettingsLater();
    void followScreensLater();
    void followSettings();
    void watchScreen(QObject *screen);
    std::optional<NotchLayout> detectLayout() const;
    QRectF computeTargetFrame() const;
    QRectF targetChromeRectInWindow() const;
    IslandChromeStyle currentStyle() const;

    DynamicIslandConfiguration &m_configuration;
    IslandStateManager &m_state;
    const IslandAnimationPolicy &m_policy;
    TimerScheduler &m_scheduler;
    Collaborators m_collaborators;

    IslandPanelState m_panelState;
    QPointer<IslandPassThroughHostingView> m_hosting;
    std::unique_ptr<IslandWindowBackend> m_backend;
    QRectF m_windowFrame;
    QRectF m_targetFrame;
    QRect m_deviceFrame;
    qreal m_ratio = 1;
    QList<QRect> m_inputRegion;
    QList<QRect> m_boundingRegion;
    bool m_boundingShapeSet = false;
    QList<QRect> m_blurRegion;
    TimerScheduler::TimerId m_collapseTimer = 0;
    TimerScheduler::TimerId m_recheckTimer = 0;
    bool m_settingsPending = false;
    bool m_screensPending = false;
};

} // namespace norv
