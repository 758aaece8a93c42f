#pragma once

#include "core/common/MachineSummary.h"
#include "core/diagnostics/DiagnosticsEntry.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace norv {

class AppConfiguration;
class ModuleStates;

/**
 * The exported diagnostics report: when it was made, the machine, the modules' states, the
 * settings that matter when something goes wrong, and the log. A value: the parts that live on
 * the main thread (modules, settings, log) are taken there with state(); the machine summary,
 * which reads the system, is added on a worker thread; text() may then run anywhere.
 */
struct DiagnosticsReport
{
    /** One "name: value" line of a section. */
    struct Line
    {
        QString name;
        QString value;
        bool operator==(const Line &) const = default;
    };

    QDateTime generated;
    MachineSummary machine;
    QList<Line> modules;
    QList<Line> settings;
    /** Newest first. */
    QList<DiagnosticsEntry> entries;

    /**
     * The modules (switched on or off, busy or idle) and the settings, with names and values in
     * the language of `locale`. Main thread.
     */
    static DiagnosticsReport state(const ModuleStates &states, const AppConfiguration &config,
                                   const QLocale &locale);

    /**
     * The report as text: a title, the generation time (ISO 8601, UTC, whole seconds), then the
     * machine, modules, settings and log sections, headings in the language of `locale`, entry
     * dates in `timeZone`. Every line, the last one included, ends with a newline.
     */
    QString text(const QLocale &locale, const QTimeZone &timeZone) const;

    /** "norv-report-2025-01-31.txt" for the day `generated` falls on in `timeZone`. */
    QString fileName(const QTimeZone &timeZone) const;
};

} // namespace norv
