#pragma once

#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <cstring>
#include <variant>

namespace norv::test {

/** Equality of stored values where doubles compare by bits, so NaN equals itself and -0 is
 *  not 0. */
inline bool sameValue(const PreferenceValue &a, const PreferenceValue &b)
{
    if (a.index() != b.index())
        return false;
    if (const double *x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

/** Records the names of signals in the order they were emitted. */
class SignalRecorder
{
public:
    template <typename Sender, typename Signal>
    void watch(Sender *sender, Signal signal, const QString &name)
    {
        QObject::connect(sender, signal, &m_context, [this, name] { events.append(name); });
    }

    QStringList take()
    {
        QStringList taken = events;
        events.clear();
        return taken;
    }

    QStringList events;

private:
    QObject m_context;
};

/** Settings tests only ever read the clock: a ManualClock that is never moved. */
using FixedClock = ManualClock;

} // namespace norv::test
