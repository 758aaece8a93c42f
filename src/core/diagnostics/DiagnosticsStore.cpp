#include "core/diagnostics/DiagnosticsStore.h"

#include "core/base/Clock.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

namespace norv {

DiagnosticsStore::DiagnosticsStore(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{}

void DiagnosticsStore::log(const QString &level, NorvLogCategory category, const QString &message)
{
    const DiagnosticsEntry entry{QUuid::createUuid(), m_clock.now(), level, toString(category),
                                 message};
    QMetaObject::invokeMethod(
        this, [this, entry] { insert(entry); }, Qt::QueuedConnection);
}

void DiagnosticsStore::clear()
{
    QMetaObject::invokeMethod(
        this, [this] { removeAll(); }, Qt::QueuedConnection);
}

void DiagnosticsStore::insert(const DiagnosticsEntry &entry)
{
    m_entries.prepend(entry);
    if (m_entries.size() > limit)
        m_entries.resize(limit);
    emit entriesChanged();
}

void DiagnosticsStore::removeAll()
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    emit entriesChanged();
}

QString DiagnosticsStore::exportReport(const QString &macSummary) const
{
    QStringList lines;
    lines.reserve(m_entries.size());
    const QString separator = QStringLiteral(" \u2014 ");
    for (const DiagnosticsEntry &entry : m_entries) {
        const QString date =
            m_locale.toString(entry.date.toTimeZone(m_timeZone), QLocale::ShortFormat);
        lines.append(QLatin1Char('[') + entry.level + QStringLiteral("] ") + entry.category +
                     separator + date + separator + entry.message);
    }
    // Qt::ISODate drops the milliseconds and marks UTC with "Z": 2025-01-31T09:05:00Z.
    return QStringLiteral("Norv Diagnostic Report\nGenerated: ") +
           m_clock.now().toUTC().toString(Qt::ISODate) + QLatin1Char('\n') + macSummary +
           QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace norv
