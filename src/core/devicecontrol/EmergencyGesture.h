#pragma once

#include <QDateTime>
#include <QList>

namespace norv {

/**
 * The emergency unlock gesture: Super (Command) held for about 2.8 s. Fed one look at the key
 * per tick; the look is polled rather than taken from delivered events, because the lock
 * swallows those. While the key is down the time is kept and samples 3.5 s old or older are
 * dropped; whenever the kept samples span 2.8 to 3.5 s (inclusive) the gesture is made. Two
 * presses 2.8 to 3.5 s apart count as well, since samples are dropped only while the key is
 * down. Used on one thread.
 */
class EmergencyGesture
{
public:
    static constexpr qint64 kMinSpanMs = 2800;
    static constexpr qint64 kMaxSpanMs = 3500;

    /** One look at the key at `now`; true when the gesture is complete (the samples are then
     *  forgotten). */
    bool sample(const QDateTime &now, bool commandDown);
    void reset() { m_pressTimes.clear(); }

private:
    QList<QDateTime> m_pressTimes;
};

} // namespace norv
