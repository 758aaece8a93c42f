/*
 * Test sink that stores each report as an Event under a mutex, so reports from worker threads and
 * reads from the test never race. Readers get a copy, and keys returns only the keys, in report
 * order.
 */
#pragma once

#include "core/diagnostics/DiagnosticsSink.h"

#include <QList>
#include <QStringList>

#include <mutex>

namespace norv::test {

/** Keeps what services reported, in order; any thread. */
class RecordingDiagnosticsSink : public DiagnosticsSink
{
public:
    struct Event
    {
        DiagnosticsLevel level;
        NorvLogCategory category;
        QString key;
        QVariantList arguments;
    };

    void report(DiagnosticsLevel level, NorvLogCategory category, const QString &key,
                const QVariantList &arguments) override
    {
        std::lock_guard lock(m_mutex);
        m_events.append({level, category, key, arguments});
    }

    // Copy taken under the lock, so callers can iterate without holding it.
    QList<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    QStringList keys() const
    {
        QStringList result;
        for (const Event &event : events())
            result << event.key;
        return result;
    }

private:
    mutable std::mutex m_mutex;
    QList<Event> m_events;
};

} // namespace norv::test
