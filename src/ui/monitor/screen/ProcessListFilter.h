#pragma once

#include "core/monitor/SystemMonitorModels.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace norv {

/** How the process table orders its rows. */
enum class ProcessSort { cpu, memory, name };

/** "cpu", "memory", "name". */
QString toString(ProcessSort sort);
/** Nothing for any other text. */
std::optional<ProcessSort> processSortFromString(const QString &raw);

/** The rows of the process table for a search text and an order. Pure functions. */
class ProcessListFilter
{
public:
    /**
     * The search text trimmed of white space and line breaks; when it is empty every process,
     * otherwise those (in list order) whose name contains it ignoring case, whose decimal pid
     * contains it, or whose application id contains it ignoring case. Then sorted stably:
     * cpu (higher first, ties by more memory), memory (larger first, ties by more CPU) or name
     * (ascending, case-insensitive, by the rules of `locale`).
     */
    static QList<ProcessUsage> filtered(const QList<ProcessUsage> &processes, const QString &search,
                                        ProcessSort sort, const QLocale &locale);
    static bool matches(const ProcessUsage &process, const QString &trimmedQuery);
};

} // namespace norv
