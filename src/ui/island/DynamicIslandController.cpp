/*
 * Runs the island window from start to stop and keeps its geometry in step with the state machine.
 * startIfEnabled detects a notch layout, builds the hosting widget around a DynamicIslandView and
 * a window backend, and settles the window on its target frame; stop tears both down and resets
 * the state machine. Hover, taps, timers and settings changes all reach the screen through
 * syncPanelVisualFrame. It either settles at once, or it grows the window to the union of the old
 * and new frames and lets the chrome animate until animationFinished settles it. The cached device
 * frame and regions keep unchanged values from being sent to the backend again.
 */
#include "ui/island/DynamicIslandController.h"

#include "core/base/NorvLogger.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandPanelPlacement.h"
#include "core/island/IslandStateManager.h"
#include "core/island/NotchLayout.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "ui/island/IslandHostView.h"
#include "ui/island/IslandPassThroughHostingView.h"
#include "ui/island/IslandScreenReader.h"
#include "ui/island/IslandSpringEasing.h"
#include "ui/island/QtIslandWindowBackend.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace norv {

namespace {

/** How long the pointer re-check waits after a transition: panelDuration + 0.05 s. */
constexpr double kPointerRecheckSlack = 0.05;

} // namespace

// Fills in every missing collaborator before any connection can fire, so the rest of the class
// calls screens, backendFactory and pointer without null checks. The panel state reads the draft
// snapshot, while layout detection and the start, stop and expand decisions read the applied
// snapshot.
DynamicIslandController::DynamicIslandController(DynamicIslandConfiguration &configuration,
                                                 IslandStateManager &stateManager,
                                                 const IslandAnimationPolicy &policy,
                                                 TimerScheduler &scheduler,
                                                 Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_state(stateManager)
    , m_policy(policy)
    , m_scheduler(scheduler)
    , m_collaborators(std::move(collaborators))
    , m_panelState([&configuration] { return configuration.draftSnapshot(); })
{
    if (!m_collaborators.screens)
        m_collaborators.screens = [] { return IslandScreenReader::current(); };
    if (!m_collaborators.backendFactory)
        m_collaborators.backendFactory = [](QWidget &window) {
            return std::make_unique<QtIslandWindowBackend>(window);
        };
    if (!m_collaborators.pointer)
        m_collaborators.pointer = []() -> std::optional<QPointF> {
            // Wayland has no global pointer position; the last enter or leave stands there.
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                return std::nullopt;
            return QPointF(QCursor::pos());
        };

    // One live-apply edit can emit both appliedDidChange and draftDidChange; both go through
    // followSettingsLater, so the pair produces a single followSettings.
    connect(&m_configuration, &DynamicIslandConfiguration::appliedDidChange, this,
            &DynamicIslandController::followSettingsLater);
    connect(&m_configuration, &DynamicIslandConfiguration::draftDidChange, this, [this] {
        // Without live apply, draft edits are ignored until they become the applied snapshot.
        if (m_configuration.liveApplyEnabled())
            followSettingsLater();
    });
    connect(&m_state, &IslandStateManager::phaseChanged, this, [this] {
        // Phase and mode changes arrive before start too, when there is no window to move.
        if (isRunning())
            syncPanelVisualFrame(true);
    });
    connect(&m_state, &IslandStateManager::presentationModeChanged, this, [this] {
        if (isRunning())
            syncPanelVisualFrame(true);
    });

    // Screens that exist now are watched here; screens added later are watched in the screenAdded
    // handler.
    if (m_collaborators.followQtScreens && qGuiApp) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            // The new screen's geometry signals are connected before the deferred re-place, so
            // later changes to that screen are followed too.
            watchScreen(screen);
            followScreensLater();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this,
                &DynamicIslandController::followScreensLater);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
                &DynamicIslandController::followScreensLater);
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
    }
}

DynamicIslandController::~DynamicIslandController()
{
    // The timers are cancelled first because their callbacks capture a raw this; the backend is
    // released before the widget it was made for.
    m_scheduler.cancel(m_collapseTimer);
    m_scheduler.cancel(m_recheckTimer);
    m_backend.reset();
    // Widgets cannot be deleted once the application object is gone.
    if (QCoreApplication::instance())
        delete m_hosting.data();
}

IslandPassThroughHostingView *DynamicIslandController::hostingView() const
{
    return m_hosting.data();
}

DynamicIslandView *DynamicIslandController::islandView() const
{
    // Null when not running or when the host view is not a DynamicIslandView.
    return m_hosting ? qobject_cast<DynamicIslandView *>(m_hosting->hostView()) : nullptr;
}

bool DynamicIslandController::isExpanded() const
{
    return m_state.isExpanded();
}

void DynamicIslandController::startIfEnabled()
{
    if (!m_configuration.appliedSnapshot().dynamicIslandEnabled) {
        stop();
        return;
    }
    if (isRunning()) {
        reposition(false);
        return;
    }
    // No matching screen: only a warning is reported, nothing is created and isRunning stays
    // false.
    const std::optional<NotchLayout> layout = detectLayout();
    if (!layout) {
        if (m_collaborators.diagnostics)
            m_collaborators.diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::island,
                                                QStringLiteral("diag.event.islandNoScreen"));
        return;
    }
    // The layout and ratio must be set before settle() below, because computeTargetFrame
    // dereferences the layout and setWindowFrame divides by the ratio.
    m_panelState.setLayout(layout);
    m_ratio = layout->screen.description.devicePixelRatio;
    m_state.reset();

    m_hosting = new IslandPassThroughHostingView();
    // The callbacks hold a QPointer because stop() deletes the widget later, and it can still
    // deliver an event after the controller is gone.
    QPointer<DynamicIslandController> self(this);
    m_hosting->onPointerHover = [self](bool inside) {
        if (self)
            self->handleHover(inside);
    };
    m_hosting->onIslandClick = [self] {
        if (self)
            self->handleIslandTap();
    };
    m_hosting->onPointerDown = [self] {
        if (self && self->m_backend)
            self->m_backend->raise();
    };
    DynamicIslandViewServices services;
    if (m_collaborators.viewServices)
        services = m_collaborators.viewServices();
    // These fields are assigned after viewServices(), so a caller cannot override the controller's
    // own wiring; only reduceMotion keeps a supplied value.
    services.islandConfig = &m_configuration;
    services.interaction = &m_state;
    // Metrics are read on each call, so the view sees the layout that reposition() installs later.
    services.metrics = [this] { return m_panelState.metrics(); };
    if (!services.reduceMotion)
        services.reduceMotion = [this] { return m_policy.reduceMotion(); };
    services.interactive = true;
    services.sizedByHost = true;
    services.nookControlsEnabled = true;
    services.loadLiveData = true;
    services.animatesSizeChanges = true;
    // The window's own click and hover handling (hit area, drag slop) serve as the tap and
    // hover of the view.
    services.onTap = nullptr;
    services.onHoverChanged = nullptr;
    m_hosting->setHostView(new DynamicIslandView(std::move(services)));
    IslandHostView *host = m_hosting->hostView();
    // When the chrome animation ends, the window shrinks from the union frame to the stored
    // target; a stop during the animation leaves isRunning false and skips this.
    connect(host, &IslandHostView::animationFinished, this, [this] {
        if (isRunning() && !m_targetFrame.isEmpty())
            settle(m_targetFrame);
    });
    // The bounding shape and blur are both cut from the chrome rect, so they follow every change
    // of it; the bounding shape only matters without a compositor.
    connect(host, &IslandHostView::chromeRectChanged, this, [this] {
        if (m_backend && !m_backend->compositorPresent())
            updateBoundingShape();
        if (m_backend)
            updateBlurRegion();
    });

    // The backend is made only after the host view is set, since the factory may create the native
    // window.
    m_backend = m_collaborators.backendFactory(*m_hosting);
    // A compositor starting or stopping decides whether a bounding shape is needed, so all three
    // regions are recomputed.
    connect(m_backend.get(), &IslandWindowBackend::compositorChanged, this, [this] {
        updateHitTestingRect();
        updateBoundingShape();
        updateBlurRegion();
    });
    // The caches are cleared so the first settle sends every value to the fresh backend; a stale
    // m_deviceFrame equal to the new frame would otherwise skip setGeometry and setFrame.
    m_windowFrame = {};
    m_deviceFrame = {};
    m_inputRegion.clear();
    m_boundingRegion.clear();
    m_boundingShapeSet = false;
    m_blurRegion.clear();
    // Settling before show() makes the window appear at its final frame.
    settle(computeTargetFrame());

    m_backend->show();
    m_backend->raise();
    emit started();
    emit runningChanged(true);
    if (m_collaborators.diagnostics) {
        m_collaborators.diagnostics->report(DiagnosticsLevel::info, NorvLogCategory::island,
                                            QStringLiteral("diag.event.islandStarted"),
                                            {layout->screen.description.name});
    } else {
        qCInfo(NorvLogger::log(NorvLogCategory::island), "Dynamic Island shown on %s",
               qUtf8Printable(layout->screen.description.name));
    }
}

void DynamicIslandController::stop()
{
    cancelAutoCollapse();
    m_scheduler.cancel(m_recheckTimer);
    m_recheckTimer = 0;
    // Captured before m_hosting is nulled, because isRunning() reads m_hosting; the stopped
    // signals and report are only emitted when a window existed.
    const bool wasRunning = isRunning();
    if (m_backend) {
        m_backend->hide();
        m_backend.reset();
    }
    if (m_hosting) {
        m_hosting->hide();
        // Deleted later: stop() may run inside one of the window's own event handlers.
        m_hosting->deleteLater();
        // Nulling the pointer at once makes isRunning() false for the rest of this call, even
        // though the widget lives until the event loop deletes it.
        m_hosting = nullptr;
    }
    m_windowFrame = {};
    m_targetFrame = {};
    m_deviceFrame = {};
    m_panelState.setLayout(std::nullopt);
    if (wasRunning) {
        emit stopped();
        if (m_collaborators.diagnostics)
            m_collaborators.diagnostics->report(DiagnosticsLevel::info, NorvLogCategory::island,
                                                QStringLiteral("diag.event.islandStopped"));
    }
    m_state.reset();
    // runningChanged(false) comes after the state machine reset, so listeners see the reset state.
    if (wasRunning)
        emit runningChanged(false);
}

void DynamicIslandController::applySettingsChange()
{
    if (!m_configuration.appliedSnapshot().dynamicIslandEnabled) {
        stop();
        return;
    }
    if (isRunning())
        reposition(true);
    else
        startIfEnabled();
}

void DynamicIslandController::syncFromConfiguration()
{
    // When the island was running, the second, non-animated call settles it on its target right
    // after the animated one has started.
    applySettingsChange();
    reloadIslandAppearance();
}

void DynamicIslandController::reloadIslandAppearance()
{
    if (isRunning())
        reposition(false);
}

void DynamicIslandController::toggleExpanded()
{
    if (!isRunning())
        return;
    // Collapsing by toggle also ends up cancelling nothing: scheduleAutoCollapse returns after
    // cancelling when the island is no longer expanded.
    m_state.toggleExpanded();
    syncPanelVisualFrame(true);
    scheduleAutoCollapse();
}

void DynamicIslandController::setExpanded(bool expanded, bool animated)
{
    if (!isRunning())
        return;
    m_state.setExpanded(expanded, IslandTransitionSource::programmatic);
    syncPanelVisualFrame(animated);
    if (expanded)
        scheduleAutoCollapse();
    else
        cancelAutoCollapse();
}

void DynamicIslandController::setLocale(const QLocale &locale)
{
    if (m_hosting && m_hosting->hostView())
        m_hosting->hostView()->setLocale(locale);
}

void DynamicIslandController::focusPanelIfNeeded()
{
    if (m_backend)
        m_backend->raise();
}

void DynamicIslandController::handleScreenParametersChanged()
{
    reposition(false);
}

void DynamicIslandController::handleWake()
{
    // reposition() can start a stopped island; it then emits started() and, because it is now
    // running, wokeFromSleep() as well.
    reposition(false);
    if (isRunning())
        emit wokeFromSleep();
}

void DynamicIslandController::handleActiveSpaceChanged()
{
    reposition(false);
}

void DynamicIslandController::handleActiveWindowChanged()
{
    if (m_backend)
        m_backend->raise();
}

void DynamicIslandController::reposition(bool animated)
{
    // This is how screen changes bring up an enabled island that had no screen at start.
    if (!isRunning()) {
        if (m_configuration.appliedSnapshot().dynamicIslandEnabled)
            startIfEnabled();
        return;
    }
    const std::optional<NotchLayout> layout = detectLayout();
    if (!layout)
        return; // No screen while running: the island stays where it is.
    m_panelState.setLayout(layout);
    m_ratio = layout->screen.description.devicePixelRatio;
    syncPanelVisualFrame(animated);
    m_backend->raise();
}

void DynamicIslandController::syncPanelVisualFrame(bool animated)
{
    if (!isRunning() || !m_panelState.layout())
        return;
    const QRectF target = computeTargetFrame();
    IslandHostView *host = m_hosting->hostView();
    const std::optional<IslandSpring> spring = m_policy.viewAnimation();
    // Animation needs a request, a spring from the policy and overlapping frames; the union of two
    // far-apart frames would cover everything between them, so those jump instead.
    const bool canAnimate = animated && spring && m_windowFrame.intersects(target);
    if (!canAnimate) {
        settle(target);
        // Without animation the hit area moves under a still pointer, so hover is checked at once.
        reconcilePointerHover();
        return;
    }
    // The same target while animating, or already resting on it, would only restart the spring.
    if (target == m_targetFrame && (host->isAnimating() || target == m_windowFrame))
        return; // Already there or on the way.

    // The window grows at once to hold both frames; only the drawing moves from now on.
    const QRectF united = m_windowFrame.united(target);
    // The chrome is shifted so it stays put on screen when the window origin moves; window at
    // (100,0) and target at (80,0) give a union at (80,0) and a shift of (20,0).
    const QPointF shift = m_windowFrame.topLeft() - united.topLeft();
    setWindowFrame(united);
    host->translateChrome(shift.x(), shift.y());
    // Must be set before targetChromeRectInWindow() and updateHitTestingRect(), which both read
    // it.
    m_targetFrame = target;
    host->animateChrome(targetChromeRectInWindow(), currentStyle(),
                        IslandSpringEasing::durationMs(*spring));
    if (DynamicIslandView *view = islandView())
        view->refresh();
    // The input region jumps to the target's hit area at the start of the transition, placed
    // inside the union window.
    updateHitTestingRect();
    // The pointer is checked again once the panel transition should have ended.
    schedulePointerRecheck();
}

void DynamicIslandController::settle(const QRectF &frame)
{
    if (!isRunning())
        return;
    m_targetFrame = frame;
    // Called at start, for every non-animated change, and when an animation finishes; afterwards
    // the window and target frames are equal.
    setWindowFrame(frame);
    m_hosting->hostView()->setChrome(targetChromeRectInWindow(), currentStyle());
    if (DynamicIslandView *view = islandView())
        view->refresh();
    updateHitTestingRect();
    updateBoundingShape();
    updateBlurRegion();
}

void DynamicIslandController::setWindowFrame(const QRectF &frame)
{
    const QRect device = IslandPanelPlacement::toDevicePixels(frame, m_ratio);
    // The logical frame is taken back from the device rect, so later window-local offsets match
    // the pixels the backend actually uses.
    m_windowFrame = QRectF(device.x() / m_ratio, device.y() / m_ratio, device.width() / m_ratio,
                           device.height() / m_ratio);
    // Only a change of whole device pixels touches the widget and the backend.
    if (device != m_deviceFrame) {
        m_deviceFrame = device;
        // The widget keeps its own idea of its geometry and would restore it when shown.
        m_hosting->setGeometry(m_windowFrame.toAlignedRect());
        m_backend->setFrame(device, m_ratio);
    }
}

void DynamicIslandController::updateHitTestingRect()
{
    if (!isRunning())
        return;
    // The hit area is computed for the target's size and then moved by the offset of the target
    // inside the window, which is zero once settled.
    const QRectF local = IslandPanelPlacement::interactiveRect(
        m_panelState.metrics(), m_state.presentationMode(), m_targetFrame.size());
    const QRectF inWindow = local.translated(m_targetFrame.topLeft() - m_windowFrame.topLeft());
    m_hosting->setInteractiveRect(inWindow);
    const QList<QRect> region{IslandPanelPlacement::toDevicePixels(inWindow, m_ratio)};
    // The backend is told only when the device-pixel region differs from the last one sent.
    if (region != m_inputRegion) {
        m_inputRegion = region;
        m_backend->setInputRegion(region);
    }
}

void DynamicIslandController::updateBoundingShape()
{
    if (!isRunning())
        return;
    if (m_backend->compositorPresent()) {
        // The flag separates a shape that was sent from none at all, so a compositor appearing
        // clears an earlier shape exactly once.
        if (m_boundingShapeSet) {
            m_boundingShapeSet = false;
            m_boundingRegion.clear();
            m_backend->setBoundingRegion({});
        }
        return;
    }
    // Without a compositor transparent pixels show black, so the window is cut to the chrome.
    const QList<QRect> rows = chromeShapeRows();
    if (m_boundingShapeSet && rows == m_boundingRegion)
        return;
    m_boundingShapeSet = true;
    m_boundingRegion = rows;
    m_backend->setBoundingRegion(rows);
}

QList<QRect> DynamicIslandController::chromeShapeRows() const
{
    // Only scales to window-local device pixels; shapeRows also receives the ratio for its own
    // rows.
    const auto toDevice = [this](const QRectF &r) {
        return QRectF(r.x() * m_ratio, r.y() * m_ratio, r.width() * m_ratio, r.height() * m_ratio);
    };
    const IslandHostView *host = m_hosting->hostView();
    const DynamicIslandView *view = islandView();
    // The card and, in the nook, the dock's capsule below it: the gap between them stays out.
    const QRectF card = view ? view->cardRect() : host->chromeRect();
    QList<QRect> rows = host->chromeStyle().shapeRows(toDevice(card), m_ratio);
    if (view && !view->dockRect().isEmpty()) {
        // A copy of the chrome style with only the shape switched, so the dock keeps the card's
        // other style values.
        IslandChromeStyle capsule = host->chromeStyle();
        capsule.shape = IslandChromeStyle::Shape::capsule;
        rows += capsule.shapeRows(toDevice(view->dockRect()), m_ratio);
    }
    return rows;
}

void DynamicIslandController::updateBlurRegion()
{
    if (!isRunning())
        return;
    // Glass blurs what lies beneath the chrome where the compositor offers it; the request
    // stays while no compositor runs, so one that starts later honours it at once.
    const QList<QRect> rows =
        m_hosting->hostView()->chromeStyle().liquidGlass ? chromeShapeRows() : QList<QRect>{};
    if (rows == m_blurRegion)
        return;
    m_blurRegion = rows;
    m_backend->setBlurRegion(rows);
}

void DynamicIslandController::reconcilePointerHover()
{
    if (!isRunning())
        return;
    const std::optional<QPointF> global = m_collaborators.pointer();
    // With no global position, as with the default locator outside X11, the hover state from the
    // last enter or leave stands.
    if (!global)
        return;
    // Converts the global point to window-local coordinates by subtracting the window's top left.
    m_hosting->reconcilePointer(*global - m_windowFrame.topLeft());
}

void DynamicIslandController::schedulePointerRecheck()
{
    // Only the latest transition's recheck survives; a panelDuration of 0.35 s gives a 0.4 s
    // delay.
    m_scheduler.cancel(m_recheckTimer);
    const double delay = m_policy.panelDuration() + kPointerRecheckSlack;
    m_recheckTimer = m_scheduler.scheduleOnce(IslandStateManager::delayFromSeconds(delay), [this] {
        // The id is cleared first, so a later cancel does not aim at a timer that already fired.
        m_recheckTimer = 0;
        reconcilePointerHover();
    });
}

void DynamicIslandController::scheduleAutoCollapse()
{
    cancelAutoCollapse();
    const double seconds = m_configuration.appliedSnapshot().autoCollapseSeconds;
    // The negated test also rejects NaN; zero or a negative value turns auto-collapse off. Every
    // call restarts the countdown from the full time.
    if (!(seconds > 0) || !m_state.isExpanded())
        return;
    m_collapseTimer =
        m_scheduler.scheduleOnce(IslandStateManager::delayFromSeconds(seconds), [this] {
            m_collapseTimer = 0;
            // The check guards a timer still pending at stop.
            if (!isRunning())
                return;
            m_state.setExpanded(false, IslandTransitionSource::programmatic);
            syncPanelVisualFrame(true);
        });
}

void DynamicIslandController::cancelAutoCollapse()
{
    m_scheduler.cancel(m_collapseTimer);
    m_collapseTimer = 0;
}

void DynamicIslandController::handleHover(bool inside)
{
    if (!isRunning())
        return;
    const IslandPresentationMode before = m_state.presentationMode();
    // The state machine decides with hoverExpands; the frame only moves when the presentation mode
    // actually changed.
    m_state.hoverChanged(inside, m_configuration.appliedSnapshot().hoverExpands);
    if (m_state.presentationMode() != before)
        syncPanelVisualFrame(true);
    reconcilePointerHover();
    // Each hover change while expanded restarts the collapse countdown.
    if (m_state.isExpanded())
        scheduleAutoCollapse();
    else
        cancelAutoCollapse();
}

void DynamicIslandController::handleIslandTap()
{
    if (!isRunning())
        return;
    m_backend->raise();
    // The tap always raises the window, but it only expands; tapping an expanded island leaves it
    // open.
    if (m_configuration.appliedSnapshot().clickExpands && !m_state.isExpanded()) {
        m_state.openFromTap();
        syncPanelVisualFrame(true);
        scheduleAutoCollapse();
    }
}

void DynamicIslandController::followSettingsLater()
{
    // Many signals in one turn of the event loop become one deferred call; the flag is cleared
    // before following, so signals raised during it schedule one more.
    if (m_settingsPending)
        return;
    m_settingsPending = true;
    // With this as context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_settingsPending = false;
        followSettings();
    });
}

void DynamicIslandController::followScreensLater()
{
    if (m_screensPending)
        return;
    m_screensPending = true;
    QTimer::singleShot(0, this, [this] {
        m_screensPending = false;
        handleScreenParametersChanged();
    });
}

void DynamicIslandController::followSettings()
{
    // applySettingsChange() then reloadIslandAppearance(), as one non-animated placement.
    if (!m_configuration.appliedSnapshot().dynamicIslandEnabled)
        stop();
    else if (isRunning())
        reposition(false);
    else
        startIfEnabled();
}

void DynamicIslandController::watchScreen(QObject *object)
{
    // Non-screens are ignored; Qt drops these connections when the screen is destroyed.
    auto *screen = qobject_cast<QScreen *>(object);
    if (!screen)
        return;
    connect(screen, &QScreen::geometryChanged, this, &DynamicIslandController::followScreensLater);
    connect(screen, &QScreen::availableGeometryChanged, this,
            &DynamicIslandController::followScreensLater);
}

std::optional<NotchLayout> DynamicIslandController::detectLayout() const
{
    // Returns none when no screen suits the applied settings.
    return NotchLayout::detect(m_collaborators.screens(), m_configuration.appliedSnapshot());
}

QRectF DynamicIslandController::computeTargetFrame() const
{
    // Requires a layout; callers check it or have just set it.
    return IslandPanelPlacement::panelFrame(*m_panelState.layout(), m_state.presentationMode());
}

QRectF DynamicIslandController::targetChromeRectInWindow() const
{
    // The chrome takes the metrics' size for the current mode, placed within the target frame and
    // moved into window coordinates like the hit area.
    const IslandSize size = m_panelState.metrics().size(m_state.presentationMode());
    const QRectF local =
        IslandPanelPlacement::chromeRect(QSizeF(size.width, size.height), m_targetFrame.size());
    return local.translated(m_targetFrame.topLeft() - m_windowFrame.topLeft());
}

IslandChromeStyle DynamicIslandController::currentStyle() const
{
    return IslandChromeStyle::from(m_configuration.appliedSnapshot(), m_panelState.metrics(),
                                   m_state.presentationMode());
}

} // namespace norv
