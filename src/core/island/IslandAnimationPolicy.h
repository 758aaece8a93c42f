#pragma once

#include "core/island/IslandSpring.h"
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace norv {

class ReduceMotionSource;

/**
 * Delays and animation lengths of the island, in seconds, from the applied island settings and
 * the desktop's reduce-motion preference:
 *
 * | value              | reduce motion | otherwise                                   |
 * | panelDuration      | 0.01          | animationDuration                           |
 * | hoverExpandDelay   | 0.05          | hoverDelaySeconds                           |
 * | hoverCollapseDelay | 0.05          | hoverDelaySeconds × 0.65                    |
 * | viewAnimation      | none          | none at or below 0.02 s, else the spring    |
 *
 * The settings are read on every call, so an applied change takes effect at the next delay.
 * Main thread.
 */
class IslandAnimationPolicy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    /** `appliedSettings` returns the applied island snapshot; `source` (not owned, may be null
     *  or go away, which counts as no answer) supplies reduce motion and is followed as it
     *  changes. */
    explicit IslandAnimationPolicy(std::function<DynamicIslandSettingsSnapshot()> appliedSettings,
                                   ReduceMotionSource *source = nullptr, QObject *parent = nullptr);

    /** Replaces the followed source; emits reduceMotionChanged() if the answer differs. */
    void setReduceMotionSource(ReduceMotionSource *source);

    /** The source's answer; false without a source or without an answer. */
    bool reduceMotion() const { return m_reduceMotion; }

    double panelDuration() const { return panelDuration(m_appliedSettings(), m_reduceMotion); }
    double hoverExpandDelay() const
    {
        return hoverExpandDelay(m_appliedSettings(), m_reduceMotion);
    }
    double hoverCollapseDelay() const
    {
        return hoverCollapseDelay(m_appliedSettings(), m_reduceMotion);
    }
    std::optional<IslandSpring> viewAnimation() const
    {
        return viewAnimation(m_appliedSettings(), m_reduceMotion);
    }

    static constexpr double kReducedPanelDuration = 0.01;
    static constexpr double kReducedHoverDelay = 0.05;
    static constexpr double kCollapseDelayFactor = 0.65;

    static double panelDuration(const DynamicIslandSettingsSnapshot &applied, bool reduceMotion);
    static double hoverExpandDelay(const DynamicIslandSettingsSnapshot &applied, bool reduceMotion);
    static double hoverCollapseDelay(const DynamicIslandSettingsSnapshot &applied,
                                     bool reduceMotion);
    static std::optional<IslandSpring> viewAnimation(const DynamicIslandSettingsSnapshot &applied,
                                                     bool reduceMotion);

signals:
    void reduceMotionChanged(bool reduceMotion);

private:
    void refresh();

    std::function<DynamicIslandSettingsSnapshot()> m_appliedSettings;
    QPointer<ReduceMotionSource> m_source;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_destroyedConnection;
    bool m_reduceMotion = false;
};

} // namespace norv
