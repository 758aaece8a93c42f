/*
 * Turns one monitor dashboard into the overview's card texts and fractions. Each snapshot (CPU,
 * memory, disk, temperature) and the uptime is formatted separately through L10n, ByteCountFormat
 * and formatUptime in the given locale. A zero total gives a 0 fraction instead of a division by
 * zero.
 */
#include "core/overview/OverviewFigures.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/overview/UptimeFormat.h"

#include <limits>

namespace norv {

namespace {

// ByteCountFormat takes a signed count, so a byte count above the largest qint64 is clamped to
// that value instead of wrapping negative; for example, 2^63 bytes becomes 2^63 − 1.
qint64 asSize(quint64 bytes)
{
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    return qint64(bytes > kMax ? kMax : bytes);
}

// The monitor names the pressure level with a stable English word (also in "norv monitor
// --json"); on screen it reads in the interface language. An unknown word is shown as it is.
QString memoryPressureText(const QString &pressure, const QLocale &locale)
{
    const QString key = QStringLiteral("memory.pressure.") + pressure;
    // A result equal to the key is taken to mean there is no text for it, and the monitor's own
    // word is shown instead.
    const QString text = L10n::tr(key, locale);
    return text == key ? pressure : text;
}

} // namespace

OverviewFigures OverviewFigures::from(const MonitorDashboard &dashboard, const QLocale &locale)
{
    OverviewFigures figures;

    const CPUSnapshot &cpu = dashboard.cpu;
    figures.cpuValue = L10n::format(QStringLiteral("%.1f%%"), {cpu.totalUsage}, locale);
    figures.cpuSubtitle = QString::number(cpu.coreCount) + QLatin1Char(' ') +
                          L10n::tr(QStringLiteral("overview.cores"), locale);
    figures.cpuHistory = cpu.history;

    const MemorySnapshot &memory = dashboard.memory;
    figures.memoryValue = ByteCountFormat::string(asSize(memory.usedBytes), locale);
    figures.memorySubtitle = ByteCountFormat::string(asSize(memory.totalBytes), locale) +
                             QStringLiteral(" \u00B7 ") +
                             memoryPressureText(memory.pressure, locale);
    // The guard matters when memory totals are not known: with totalBytes 0 the fraction is 0.0
    // rather than NaN.
    figures.memoryFraction =
        memory.totalBytes == 0 ? 0.0 : double(memory.usedBytes) / double(memory.totalBytes);

    const DiskSnapshot &disk = dashboard.disk;
    // The share is computed once and used for both the text and the fraction, so the two cannot
    // disagree; for example, used 210 and total 500 give 0.42, "42%" and 0.42.
    const double diskShare =
        disk.totalBytes < 1 ? 0.0 : double(disk.usedBytes) / double(disk.totalBytes);
    figures.diskValue = L10n::format(QStringLiteral("%.0f%%"), {diskShare * 100.0}, locale);
    figures.diskSubtitle = disk.volumeName;
    figures.diskFraction = diskShare;

    const TemperatureSnapshot &temperature = dashboard.temperature;
    // temperatureSubtitle is set only when there is no reading and a reason key exists; in every
    // other case it keeps its empty default.
    if (temperature.cpuCelsius) {
        figures.temperatureValue =
            L10n::format(QStringLiteral("%.0f\u00B0"), {*temperature.cpuCelsius}, locale);
    } else {
        figures.temperatureValue = L10n::tr(QStringLiteral("temp.unavailable"), locale);
        if (temperature.unavailableReasonKey)
            figures.temperatureSubtitle = L10n::tr(*temperature.unavailableReasonKey, locale);
    }

    figures.uptime = formatUptime(dashboard.uptime, locale);
    return figures;
}

} // namespace norv
