/*
 * Converts process sort orders to and from their stored text, and produces the process table's
 * rows. A search first keeps the matching processes in list order, then a stable sort orders them
 * by the chosen key. Nothing here holds state.
 */
#include "ui/monitor/screen/ProcessListFilter.h"

#include <QCollator>

#include <algorithm>

namespace norv {

// cpu also serves as the fall-through after the switch, so every value returns text.
QString toString(ProcessSort sort)
{
    switch (sort) {
    case ProcessSort::memory:
        return QStringLiteral("memory");
    case ProcessSort::name:
        return QStringLiteral("name");
    case ProcessSort::cpu:
        break;
    }
    return QStringLiteral("cpu");
}

// Matching is exact and case-sensitive, so "CPU" or " cpu" gives nothing.
std::optional<ProcessSort> processSortFromString(const QString &raw)
{
    for (ProcessSort sort : {ProcessSort::cpu, ProcessSort::memory, ProcessSort::name}) {
        if (raw == toString(sort))
            return sort;
    }
    return std::nullopt;
}

// The pid test is a substring match on the decimal text, so "12" matches pids 12, 120 and 312. An
// empty query matches every process.
bool ProcessListFilter::matches(const ProcessUsage &process, const QString &q)
{
    if (q.isEmpty())
        return true;
    return process.name.contains(q, Qt::CaseInsensitive) ||
           QString::number(process.id).contains(q) ||
           (process.bundleIdentifier && process.bundleIdentifier->contains(q, Qt::CaseInsensitive));
}

QList<ProcessUsage> ProcessListFilter::filtered(const QList<ProcessUsage> &processes,
                                                const QString &search, ProcessSort sort,
                                                const QLocale &locale)
{
    const QString q = search.trimmed();
    QList<ProcessUsage> rows;
    rows.reserve(processes.size());
    for (const ProcessUsage &process : processes) {
        if (matches(process, q))
            rows.append(process);
    }
    switch (sort) {
    case ProcessSort::cpu:
        // Stable sorting leaves processes equal on both keys in their input order.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            if (a.cpuPercent != b.cpuPercent)
                return a.cpuPercent > b.cpuPercent;
            return a.memoryBytes > b.memoryBytes;
        });
        break;
    case ProcessSort::memory:
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            if (a.memoryBytes != b.memoryBytes)
                return a.memoryBytes > b.memoryBytes;
            return a.cpuPercent > b.cpuPercent;
        });
        break;
    case ProcessSort::name: {
        // The collator compares names by the locale's rules and ignores case; equal names keep
        // their input order.
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(rows.begin(), rows.end(), [&collator](const auto &a, const auto &b) {
            return collator.compare(a.name, b.name) < 0;
        });
        break;
    }
    }
    return rows;
}

} // namespace norv
