/*
 * Tracks the desktop's reduce-motion answer and turns it, with the applied island settings, into
 * delays and an animation choice. setReduceMotionSource() rewires signals and recomputes through
 * refresh(). refresh() caches the answer in m_reduceMotion and emits only on a change. The static
 * helpers are pure; the member overloads feed them the cached flag and freshly read settings.
 */
#include "core/island/IslandAnimationPolicy.h"

#include "core/island/ReduceMotionSource.h"
#include "core/settings/DynamicIslandConfiguration.h"

namespace norv {

IslandAnimationPolicy::IslandAnimationPolicy(
    std::function<DynamicIslandSettingsSnapshot()> appliedSettings, ReduceMotionSource *source,
    QObject *parent)
    : QObject(parent)
    , m_appliedSettings(std::move(appliedSettings))
{
    // Sets the initial flag from the source; no one can be connected yet to hear an emission here.
    setReduceMotionSource(source);
}

void IslandAnimationPolicy::setReduceMotionSource(ReduceMotionSource *source)
{
    // The old connections are dropped first, so a previous source no longer triggers refresh().
    if (m_sourceConnection)
        disconnect(m_sourceConnection);
    if (m_destroyedConnection)
        disconnect(m_destroyedConnection);
    m_source = source;
    if (source) {
        m_sourceConnection = connect(source, &ReduceMotionSource::reduceMotionChanged, this,
                                     &IslandAnimationPolicy::refresh);
        // A source that goes away leaves no answer: motion allowed.
        m_destroyedConnection =
            connect(source, &QObject::destroyed, this, &IslandAnimationPolicy::refresh);
    }
    refresh();
}

void IslandAnimationPolicy::refresh()
{
    // m_source is a QPointer and reads null once the source is destroyed; that case and a source
    // with no answer both give false.
    const bool reduce = m_source ? m_source->reduceMotion().value_or(false) : false;
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged(reduce);
}

double IslandAnimationPolicy::panelDuration(const DynamicIslandSettingsSnapshot &applied,
                                            bool reduceMotion)
{
    return reduceMotion ? kReducedPanelDuration : applied.animationDuration;
}

double IslandAnimationPolicy::hoverExpandDelay(const DynamicIslandSettingsSnapshot &applied,
                                               bool reduceMotion)
{
    return reduceMotion ? kReducedHoverDelay : applied.hoverDelaySeconds;
}

double IslandAnimationPolicy::hoverCollapseDelay(const DynamicIslandSettingsSnapshot &applied,
                                                 bool reduceMotion)
{
    // For example, hoverDelaySeconds 0.4 gives a collapse delay of 0.4 × 0.65 = 0.26 s.
    return reduceMotion ? kReducedHoverDelay : applied.hoverDelaySeconds * kCollapseDelayFactor;
}

std::optional<IslandSpring>
IslandAnimationPolicy::viewAnimation(const DynamicIslandSettingsSnapshot &applied,
                                     bool reduceMotion)
{
    // Reduced motion means no spring at all; otherwise IslandSpring decides from the animation
    // duration.
    if (reduceMotion)
        return std::nullopt;
    return IslandSpring::forAnimationDuration(applied.animationDuration);
}

} // namespace norv
