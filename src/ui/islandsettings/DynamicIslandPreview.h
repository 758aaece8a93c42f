#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/IslandLayoutMetrics.h"
#include "core/island/IslandPresentationMode.h"
#include "ui/island/DynamicIslandView.h"

#include <QLocale>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QVariantAnimation;

namespace norv {

class Clock;
class DynamicIslandConfiguration;
class IslandClock;

/**
 * The island settings screen's live preview: a rounded canvas (radius 22, a soft vertical white
 * gradient, a white outline at 0.08) holding a non-interactive DynamicIslandView that shows the
 * configuration's draft in the chosen mode, with the caption below.
 *
 * - Metrics: IslandLayoutMetrics::preview() of the draft, read again on every draft change.
 * - The canvas is max(size(mode).height + 32, 260) high; the island sits 16 below its top.
 * - A mode change moves the island and the canvas along the island's view animation (at once
 *   with reduce motion or a very short animation).
 * - playExpandDemo() schedules six mode changes (idle, hover, music, expanded, notification,
 *   idle) at 0, 1, … 5 demo steps from now. A new demo does not cancel a running one: the two
 *   interleave. Timers still pending when the preview goes away are cancelled.
 * Main thread only.
 */
class DynamicIslandPreview : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        /** The configuration whose draft is shown and whose applied animation length paces
         *  the demo. Required. */
        DynamicIslandConfiguration *island = nullptr;
        /** What the island view reads (monitor, now playing, nook…). The preview overrides the
         *  configuration, mode, metrics, clock and the flags that make it a preview. */
        DynamicIslandViewServices view;
        /** The demo's timers and the preview clock's tick; null: the main thread's. */
        TimerScheduler *scheduler = nullptr;
        /** The desktop's reduce-motion preference; unset counts as motion allowed. */
        std::function<bool()> reduceMotion;
        /** The wall clock of the preview's time text; null: the system clock. */
        Clock *clock = nullptr;
    };

    static constexpr int kCanvasMinimumHeight = 260;
    static constexpr int kCanvasMargin = 16;
    static constexpr double kFrameRadius = 22;
    static constexpr double kOutlineOpacity = 0.08;
    static constexpr double kReducedDemoStep = 0.46;
    static constexpr double kDemoStepExtra = 0.45;
    /** The modes the demo shows, one per step. */
    static constexpr std::array<IslandPresentationMode, 6> kDemoModes{
        IslandPresentationMode::idle,         IslandPresentationMode::hover,
        IslandPresentationMode::music,        IslandPresentationMode::expanded,
        IslandPresentationMode::notification, IslandPresentationMode::idle};

    DynamicIslandPreview(Services services, const QLocale &locale, QWidget *parent = nullptr);
    ~DynamicIslandPreview() override;

    /** max(metrics.size(mode).height + 32, 260), rounded up to whole pixels. */
    static int canvasHeightFor(const IslandLayoutMetrics &metrics, IslandPresentationMode mode);
    /** Seconds between the demo's modes: 0.46 with reduce motion, else the applied animation
     *  length + 0.45 (a non-finite or negative length counts as 0). */
    static double demoStepFor(double appliedAnimationDuration, bool reduceMotion);

    IslandPresentationMode mode() const { return m_mode; }
    /** Shows `mode` (animated); emits modeChanged() when it differs. */
    void setMode(IslandPresentationMode mode);
    /** Runs the demo when `generation` differs from the last one seen. */
    void setAnimationGeneration(int generation);
    int animationGeneration() const { return m_generation; }
    /** Schedules the demo's six steps from now. */
    void playExpandDemo();
    /** The step of a demo started now, in seconds. */
    double demoStep() const;

    IslandLayoutMetrics metrics() const;
    /** The canvas height the current mode and draft call for (the canvas may still be moving
     *  towards it). */
    int targetCanvasHeight() const;
    QWidget *canvas() const { return m_canvas; }
    DynamicIslandView *islandView() const { return m_view; }
    QLabel *caption() const { return m_caption; }
    /** The canvas's running height animation, null when none runs. */
    QVariantAnimation *heightAnimation() const { return m_heightAnimation; }
    /** How many demo steps are still to come. */
    int pendingDemoSteps() const { return int(m_demoTimers.size()); }

signals:
    /** The shown mode changed (a chip or the demo). */
    void modeChanged(IslandPresentationMode mode);

protected:
    /** Paints the canvas's frame. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCanvasHeight(bool animated);
    bool reduceMotion() const;
    TimerScheduler &scheduler() const;

    Services m_services;
    std::unique_ptr<IslandClock> m_clock;
    IslandPresentationMode m_mode = IslandPresentationMode::idle;
    int m_generation = 0;
    QWidget *m_canvas = nullptr;
    DynamicIslandView *m_view = nullptr;
    QLabel *m_caption = nullptr;
    QVariantAnimation *m_heightAnimation = nullptr;
    QSet<TimerScheduler::TimerId> m_demoTimers;
};

} // namespace norv
