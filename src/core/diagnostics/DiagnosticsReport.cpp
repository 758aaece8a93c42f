/*
 * Builds the diagnostics report as plain text. state() collects localized module and setting lines
 * from ModuleStates and AppConfiguration. text() lays out the title, the generation time, the
 * machine summary, those lines and the log entries. The local helpers translate keys for a given
 * locale and append one indented section. fileName() derives a dated file name from the generation
 * time.
 */
#include "core/diagnostics/DiagnosticsReport.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/overview/ModuleStates.h"
#include "core/settings/AppConfiguration.h"

#include <QStringList>

namespace norv {

namespace {

QString tr(const char *key, const QLocale &locale)
{
    return L10n::tr(QString::fromLatin1(key), locale);
}

// The on or off text as the string tables give it in `locale`.
QString onOff(bool on, const QLocale &locale)
{
    return tr(on ? "diag.report.on" : "diag.report.off", locale);
}

// Appends a blank separator line and the heading, then each entry indented two spaces as "name:
// value"; an empty list leaves just the heading.
void section(QStringList &lines, const QString &heading,
             const QList<DiagnosticsReport::Line> &entries)
{
    lines << QString() << heading;
    for (const DiagnosticsReport::Line &line : entries)
        lines << QStringLiteral("  ") + line.name + QStringLiteral(": ") + line.value;
}

} // namespace

DiagnosticsReport DiagnosticsReport::state(const ModuleStates &states,
                                           const AppConfiguration &config, const QLocale &locale)
{
    DiagnosticsReport report;
    // One line per module, in kAllModules order; the value joins the switched-on state and the
    // busy state with ", ".
    for (NorvModuleID id : kAllModules) {
        const QString value = onOff(states.isEnabled(id), locale) + QStringLiteral(", ") +
                              tr(states.isActive(id) ? "status.active" : "status.inactive", locale);
        report.modules.append({L10n::tr(localizationKey(id), locale), value});
    }
    // Settings lines appear in the order of the calls below, each named by its translated key.
    const auto setting = [&](const char *key, const QString &value) {
        report.settings.append({tr(key, locale), value});
    };
    setting("settings.language", displayName(config.language()));
    setting("settings.theme",
            L10n::tr(QStringLiteral("settings.theme.") + toString(config.theme()), locale));
    setting("settings.background", onOff(config.runInBackground(), locale));
    setting("settings.launchAtLogin", onOff(config.launchAtLogin(), locale));
    // The interval fills the placeholder of the translated "seconds" text, formatted for `locale`.
    setting("diag.report.interval", L10n::format(tr("diag.report.seconds", locale),
                                                 {config.monitorUpdateInterval()}, locale));
    setting("sidebar.monitor.enable", onOff(config.monitorSidebarEnabled(), locale));
    setting("diag.report.islandAutostart", onOff(config.dynamicIslandAutostart(), locale));
    setting("memory.reclaim.title", onOff(config.memoryReclaimEnabled(), locale));
    setting("diag.report.autoReclaim", onOff(config.memoryReclaimAutoEnabled(), locale));
    return report;
}

QString DiagnosticsReport::text(const QLocale &locale, const QTimeZone &timeZone) const
{
    QStringList lines;
    lines << tr("diag.report.title", locale);
    // Qt::ISODate drops the milliseconds and marks UTC with "Z": 2025-01-31T09:05:00Z.
    lines << tr("diag.report.generated", locale) + QStringLiteral(": ") +
                 generated.toUTC().toString(Qt::ISODate);

    // physicalMemoryBytes is unsigned; values above INT64_MAX are clamped so the cast to qint64
    // cannot wrap to a negative count.
    const qint64 memory = qint64(qMin<quint64>(machine.physicalMemoryBytes, quint64(INT64_MAX)));
    section(
        lines, tr("diag.report.machine", locale),
        {
            {tr("diag.report.model", locale), machine.modelName},
            {tr("diag.report.system", locale),
             machine.osMarketingName.isEmpty() ? machine.osVersionString
                                               : machine.osVersionString + QStringLiteral(" (") +
                                                     machine.osMarketingName + QLatin1Char(')')},
            {tr("diag.report.processor", locale), machine.chipName},
            {tr("diag.report.architecture", locale), machine.architecture},
            {tr("metric.memory", locale), ByteCountFormat::string(memory, locale)},
        });
    section(lines, tr("diag.report.modules", locale), modules);
    section(lines, tr("diag.report.settings", locale), settings);

    lines << QString() << tr("diag.report.log", locale);
    // An empty log still gets its heading plus one placeholder line.
    if (entries.isEmpty())
        lines << QStringLiteral("  ") + tr("diag.report.noEntries", locale);
    const QString separator = QStringLiteral(" \u2014 ");
    for (const DiagnosticsEntry &entry : entries) {
        // Entry dates are shown in the caller's time zone, whereas the generation time above is
        // always converted to UTC.
        const QString date = entry.date.toTimeZone(timeZone).toString(Qt::ISODate);
        // A message is one line in the report, whatever an outside name inside it held.
        QString message = entry.message;
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Each entry reads "[LEVEL] category — date — message".
        lines << QLatin1Char('[') + entry.level + QStringLiteral("] ") + entry.category +
                     separator + date + separator + message;
    }
    // join() puts newlines only between lines, so one more is appended for the last line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DiagnosticsReport::fileName(const QTimeZone &timeZone) const
{
    // The day is taken in `timeZone`, so a report generated late in the UTC day can be named after
    // the next day in a zone east of UTC.
    return QStringLiteral("norv-report-") +
           generated.toTimeZone(timeZone).date().toString(Qt::ISODate) + QStringLiteral(".txt");
}

} // namespace norv
