/*
 * Embeds a live, non-interactive island view in a rounded canvas, with a caption below, so the
 * settings screen can show the configuration's draft. The island view runs on its own IslandClock,
 * built from the injected wall clock and scheduler. Its metrics come from a lambda that reads the
 * draft again on each call. A mode change (setMode) and each draftDidChange both go through
 * updateCanvasHeight, which resizes the canvas at once or through a spring-timed
 * QVariantAnimation. playExpandDemo schedules one setMode per demo mode, tracking the pending
 * timer ids so the destructor can cancel them. The canvas's frame is painted from an event filter
 * on the canvas, not by a subclass.
 */
#include "ui/islandsettings/DynamicIslandPreview.h"

#include "core/base/Clock.h"
#include "core/common/L10n.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/presentation/IslandClock.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "ui/common/ScreenParts.h"
#include "ui/island/IslandSpringEasing.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace norv {

DynamicIslandPreview::DynamicIslandPreview(Services services, const QLocale &locale,
                                           QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.island);
    setObjectName(QStringLiteral("islandPreview"));
    // With no clock injected, the system clock drives the preview's time text.
    Clock &wall = m_services.clock ? *m_services.clock : Clock::system();
    // A clock of its own: the preview's time text ticks with the screen, not with the island.
    m_clock = std::make_unique<IslandClock>(wall, scheduler(), locale, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("islandPreviewCanvas"));
    m_canvas->installEventFilter(this);
    auto *canvasLayout = new QVBoxLayout(m_canvas);
    canvasLayout->setContentsMargins(kCanvasMargin, kCanvasMargin, kCanvasMargin, kCanvasMargin);

    DynamicIslandViewServices view = m_services.view;
    DynamicIslandConfiguration *island = m_services.island;
    view.islandConfig = island;
    view.clock = m_clock.get();
    // The lambda captures the configuration pointer, not a snapshot, so each call reflects the
    // current draft.
    view.metrics = [island] { return IslandLayoutMetrics::preview(*island); };
    view.reduceMotion = m_services.reduceMotion;
    // m_mode is still its default at this point, so the view starts in the same mode the preview
    // reports.
    view.mode = m_mode;
    view.interaction = nullptr;
    view.interactive = false;
    view.sizedByHost = false;
    view.nookControlsEnabled = true;
    view.loadLiveData = true;
    view.animatesSizeChanges = true;
    view.locale = locale;
    m_view = new DynamicIslandView(std::move(view), m_canvas);
    m_view->setObjectName(QStringLiteral("islandPreviewView"));
    canvasLayout->addWidget(m_view);
    layout->addWidget(m_canvas);

    m_caption = ScreenParts::caption(L10n::tr(QStringLiteral("island.preview.caption"), locale),
                                     this, 0.85);
    m_caption->setObjectName(QStringLiteral("islandPreviewCaption"));
    m_caption->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_caption);

    // Draft edits can change the island's size in the current mode, so the canvas follows them
    // with an animation.
    connect(island, &DynamicIslandConfiguration::draftDidChange, this,
            [this] { updateCanvasHeight(true); });
    // The first sizing is immediate: minimumHeight is still 0 here, and an animation would start
    // from nothing.
    updateCanvasHeight(false);
}

DynamicIslandPreview::~DynamicIslandPreview()
{
    // Pending demo actions capture this, so they are cancelled before the widget goes away.
    TimerScheduler &timers = scheduler();
    for (TimerScheduler::TimerId id : std::as_const(m_demoTimers))
        timers.cancel(id);
    // The island view reads the clock: it goes first.
    delete m_canvas;
    // Cleared so the event filter's null check ignores events that reach it during the rest of the
    // teardown.
    m_canvas = nullptr;
    m_view = nullptr;
}

int DynamicIslandPreview::canvasHeightFor(const IslandLayoutMetrics &metrics,
                                          IslandPresentationMode mode)
{
    // Example: an island 37 px high gives 37 + 32 = 69, which is raised to the 260 floor; 300.2 px
    // gives 332.2, which rounds up to 333.
    const double height = metrics.size(mode).height + 2 * kCanvasMargin;
    if (!std::isfinite(height))
        return kCanvasMinimumHeight;
    // The 1e6 cap keeps a huge metric from overflowing the int conversion.
    return std::max(int(std::ceil(std::min(height, 1.0e6))), kCanvasMinimumHeight);
}

double DynamicIslandPreview::demoStepFor(double appliedAnimationDuration, bool reduceMotion)
{
    if (reduceMotion)
        return kReducedDemoStep;
    const double duration =
        std::isfinite(appliedAnimationDuration) ? std::max(appliedAnimationDuration, 0.0) : 0.0;
    return duration + kDemoStepExtra;
}

double DynamicIslandPreview::demoStep() const
{
    // The pace follows the applied snapshot, not the draft, while the height animation follows the
    // draft's spring.
    return demoStepFor(m_services.island->appliedSnapshot().animationDuration, reduceMotion());
}

IslandLayoutMetrics DynamicIslandPreview::metrics() const
{
    return IslandLayoutMetrics::preview(*m_services.island);
}

int DynamicIslandPreview::targetCanvasHeight() const
{
    return canvasHeightFor(metrics(), m_mode);
}

void DynamicIslandPreview::setMode(IslandPresentationMode mode)
{
    // This early return breaks the loop with the settings view, which calls setMode again from its
    // modeChanged handler.
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_view->setMode(mode);
    updateCanvasHeight(true);
    emit modeChanged(mode);
}

void DynamicIslandPreview::setAnimationGeneration(int generation)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    // A repeated generation is ignored, so only a new Play request starts another demo.
    playExpandDemo();
}

void DynamicIslandPreview::playExpandDemo()
{
    const double step = demoStep();
    TimerScheduler &timers = scheduler();
    for (std::size_t i = 0; i < kDemoModes.size(); ++i) {
        // Step i fires i·step seconds from now. Example: an applied duration of 0.35 gives a step
        // of 0.8, so the six modes land at 0, 800, 1600, 2400, 3200 and 4000 ms. With reduce
        // motion they land at 0, 460, … 2300 ms.
        const auto delay = std::chrono::milliseconds(std::llround(double(i) * step * 1000.0));
        const IslandPresentationMode mode = kDemoModes[i];
        // The id is known only after scheduling; the action finds it through the shared slot.
        auto id = std::make_shared<TimerScheduler::TimerId>(0);
        *id = timers.scheduleOnce(delay, [this, mode, id] {
            // A fired timer leaves the set, so pendingDemoSteps and the destructor see only timers
            // still waiting.
            m_demoTimers.remove(*id);
            setMode(mode);
        });
        m_demoTimers.insert(*id);
    }
}

void DynamicIslandPreview::updateCanvasHeight(bool animated)
{
    const int target = targetCanvasHeight();
    if (m_heightAnimation) {
        // An animation already heading for this height keeps running undisturbed. One heading
        // elsewhere is replaced, and the new one starts from the canvas's current height.
        if (m_heightAnimation->endValue().toInt() == target)
            return;
        m_heightAnimation->stop();
        m_heightAnimation->deleteLater();
        m_heightAnimation = nullptr;
    }
    // setFixedHeight sets both the minimum and maximum heights, so the minimum height is the
    // canvas's current fixed height.
    const int current = m_canvas->minimumHeight();
    const std::optional<IslandSpring> spring =
        IslandAnimationPolicy::viewAnimation(m_services.island->draftSnapshot(), reduceMotion());
    // The height jumps with no spring (reduce motion or a very short animation), when nothing
    // changes, before the first sizing, or while hidden, since an unseen animation would only
    // delay the final size.
    if (!animated || !spring || current == target || current <= 0 || !isVisible()) {
        m_canvas->setFixedHeight(target);
        return;
    }
    m_heightAnimation = new QVariantAnimation(this);
    m_heightAnimation->setStartValue(current);
    m_heightAnimation->setEndValue(target);
    m_heightAnimation->setDuration(IslandSpringEasing::durationMs(*spring));
    m_heightAnimation->setEasingCurve(IslandSpringEasing::curve());
    connect(
        m_heightAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_canvas->setFixedHeight(std::max(value.toInt(), 1)); });
    connect(m_heightAnimation, &QVariantAnimation::finished, this, [this] {
        // Lands exactly on the end value, whatever the easing curve produced last.
        m_canvas->setFixedHeight(m_heightAnimation->endValue().toInt());
        m_heightAnimation->deleteLater();
        m_heightAnimation = nullptr;
    });
    m_heightAnimation->start();
}

bool DynamicIslandPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only the canvas's paint events are handled here. Everything else follows QWidget's default
    // filtering.
    if (!m_canvas || watched != m_canvas || event->type() != QEvent::Paint)
        return QWidget::eventFilter(watched, event);
    // The canvas's frame, under the island: a soft vertical white gradient, a faint outline.
    QPainter painter(m_canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px outline on pixel rows, so it is drawn crisp and not
    // clipped at the edges.
    const QRectF frame = QRectF(m_canvas->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, kFrameRadius, kFrameRadius);
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.10f));
    gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.03f));
    painter.fillPath(path, gradient);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(kOutlineOpacity)), 1));
    painter.drawPath(path);
    // Returning false lets the canvas still receive its own paint event after the frame is drawn.
    return false;
}

bool DynamicIslandPreview::reduceMotion() const
{
    // With no preference function injected, motion counts as allowed.
    return m_services.reduceMotion && m_services.reduceMotion();
}

TimerScheduler &DynamicIslandPreview::scheduler() const
{
    return m_services.scheduler ? *m_services.scheduler : TimerScheduler::mainThread();
}

} // namespace norv
