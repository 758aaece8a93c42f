/*
 * Keeps the times Super was seen down and reports the gesture once the kept times span from
 * kMinSpanMs to kMaxSpanMs.
 */
#include "core/devicecontrol/EmergencyGesture.h"

namespace norv {

bool EmergencyGesture::sample(const QDateTime &now, bool commandDown)
{
    if (commandDown) {
        m_pressTimes.append(now);
        m_pressTimes.removeIf(
            [&now](const QDateTime &sample) { return sample.msecsTo(now) >= kMaxSpanMs; });
    }
    if (m_pressTimes.size() < 2)
        return false;
    // Example: samples at 0 ms and 2900 ms give a span of 2900, so the gesture fires; clearing the
    // list stops it from firing again on the next tick.
    const qint64 span = m_pressTimes.first().msecsTo(m_pressTimes.last());
    if (span < kMinSpanMs || span > kMaxSpanMs)
        return false;
    m_pressTimes.clear();
    return true;
}

} // namespace norv
