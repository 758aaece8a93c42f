/*
 * Turns a monitor dashboard and the four tray switches into the figures that the tray item, its
 * icon and its tooltip all share. Switches::from reads the switches from the configuration.
 * figures() builds one Figure for each switch that is on, using the percentage helpers for CPU,
 * memory and disk and degreesText for the temperature. toolTip() joins the figures' texts under
 * the app name.
 */
#include "ui/monitor/tray/TrayReadout.h"

#include "core/common/L10n.h"
#include "core/settings/AppConfiguration.h"

namespace norv {

TrayReadout::Switches TrayReadout::Switches::from(const AppConfiguration &config)
{
    return {config.trayShowsCPU(), config.trayShowsRAM(), config.trayShowsDisk(),
            config.trayShowsTemperature()};
}

double TrayReadout::memoryPercent(const MemorySnapshot &memory)
{
    if (memory.totalBytes == 0)
        return 0;
    // Example: 8 GiB used of 16 GiB gives 50.0, which percentText with 0 decimals turns into
    // "50%".
    return double(memory.usedBytes) / double(memory.totalBytes) * 100.0;
}

double TrayReadout::diskPercent(const DiskSnapshot &disk)
{
    if (disk.totalBytes < 1)
        return 0;
    return double(disk.usedBytes) / double(disk.totalBytes) * 100.0;
}

QString TrayReadout::percentText(double value, int decimals)
{
    // The figures read the same in every language ("12.6%"), as the tray and the popover show
    // them; only the prefixes are looked up.
    return QString::number(value, 'f', decimals) + u'%';
}

QString TrayReadout::degreesText(double celsius)
{
    return QString::number(celsius, 'f', 0) + QChar(0x00B0);
}

QList<TrayReadout::Figure> TrayReadout::figures(const MonitorDashboard &dashboard,
                                                const Switches &switches, const QLocale &locale)
{
    QList<Figure> out;
    // Each figure keeps the bare prefix and value for the icon, and a tooltip text made by filling
    // the localized readout pattern of `key` with the value.
    auto add = [&](const QString &label, const QString &key, const QString &value) {
        out.append({label, value, L10n::format(L10n::tr(key, locale), {value}, locale)});
    };
    if (switches.cpu)
        add(L10n::tr(QStringLiteral("monitor.abbr.cpu"), locale),
            QStringLiteral("menubar.readout.cpu"), percentText(dashboard.cpu.totalUsage, 0));
    if (switches.ram)
        add(L10n::tr(QStringLiteral("monitor.abbr.ram"), locale),
            QStringLiteral("menubar.readout.ram"), percentText(memoryPercent(dashboard.memory), 0));
    if (switches.disk)
        add(L10n::tr(QStringLiteral("monitor.abbr.disk"), locale),
            QStringLiteral("menubar.readout.disk"), percentText(diskPercent(dashboard.disk), 0));
    // The temperature needs both its switch and a CPU reading; with only this switch on and no
    // reading, the list stays empty.
    if (switches.temperature && dashboard.temperature.cpuCelsius) {
        const QString value = degreesText(*dashboard.temperature.cpuCelsius);
        // No prefix and no pattern here: the label is empty and the tooltip text is the value
        // alone, e.g. "51°".
        out.append({QString(), value, value});
    }
    return out;
}

QString TrayReadout::toolTip(const QList<Figure> &figures)
{
    QStringList texts;
    for (const Figure &figure : figures)
        texts.append(figure.text);
    QString tip = QStringLiteral("Norv");
    // With no figures the tooltip is just "Norv", with no trailing line break.
    if (!texts.isEmpty())
        tip += u'\n' + texts.join(QStringLiteral("  "));
    return tip;
}

} // namespace norv
