/*
 * Maps freedesktop icon names to tinted icons, with a short text glyph for each name, drawn where
 * no icon of that name exists. The table is built once, on first use. icon delegates to
 * Icons::tinted, and decorate puts either the icon or its glyph on a button. color turns
 * components in the 0…1 range into a QColor.
 */
#include "ui/island/presentation/IslandSymbols.h"

#include "ui/common/Icons.h"

#include <QAbstractButton>
#include <QHash>

#include <algorithm>

namespace norv::IslandSymbols {

namespace {

/**
 * The freedesktop icon names the island draws, each with a short text drawn where no icon of
 * that name exists.
 */
const QHash<QString, QString> &fallbacks()
{
    // As a function-local static, the table is built once on the first call, and C++ makes that
    // initialisation thread-safe.
    static const QHash<QString, QString> names{
        // Activities and cards
        {QStringLiteral("audio-input-microphone"), QStringLiteral("●")},
        {QStringLiteral("camera-web"), QStringLiteral("■")},
        {QStringLiteral("audio-headphones"), QStringLiteral("♫")},
        {QStringLiteral("preferences-system-notifications"), QStringLiteral("!")},
        {QStringLiteral("starred"), QStringLiteral("✦")},
        {QStringLiteral("view-more"), QStringLiteral("…")},
        // Media
        {QStringLiteral("audio-x-generic"), QStringLiteral("♪")},
        {QStringLiteral("view-media-playlist"), QStringLiteral("♫")},
        {QStringLiteral("media-playback-start"), QStringLiteral("▶")},
        {QStringLiteral("media-playback-pause"), QStringLiteral("❚❚")},
        {QStringLiteral("media-skip-backward"), QStringLiteral("◀◀")},
        {QStringLiteral("media-skip-forward"), QStringLiteral("▶▶")},
        {QStringLiteral("media-playlist-shuffle"), QStringLiteral("⇄")},
        {QStringLiteral("view-list"), QStringLiteral("≡")},
        {QStringLiteral("computer-laptop"), QStringLiteral("▭")},
        {QStringLiteral("audio-speakers"), QStringLiteral("♪")},
        {QStringLiteral("object-select"), QStringLiteral("✓")},
        // Monitor
        {QStringLiteral("utilities-system-monitor"), QStringLiteral("∿")},
        {QStringLiteral("cpu"), QStringLiteral("▦")},
        {QStringLiteral("memory"), QStringLiteral("▤")},
        {QStringLiteral("battery-full"), QStringLiteral("▮")},
        {QStringLiteral("drive-harddisk"), QStringLiteral("▬")},
        {QStringLiteral("network-wired"), QStringLiteral("⇅")},
        {QStringLiteral("sensors-temperature"), QStringLiteral("°")},
        // Focus, calendar, tasks
        {QStringLiteral("chronometer"), QStringLiteral("◷")},
        {QStringLiteral("x-office-calendar"), QStringLiteral("▦")},
        {QStringLiteral("checkbox"), QStringLiteral("☑")},
    };
    return names;
}

} // namespace

QStringList iconNames()
{
    // QHash returns its keys in no defined order.
    return fallbacks().keys();
}

QString fallbackText(const QString &iconName)
{
    // A name missing from the table gives an empty string.
    return fallbacks().value(iconName);
}

QIcon icon(const QString &iconName, const QColor &color, int size)
{
    return Icons::tinted(iconName, color, size);
}

void decorate(QAbstractButton *button, const QString &iconName, const QColor &color, int size)
{
    const QIcon tinted = icon(iconName, color, size);
    button->setIcon(tinted);
    button->setIconSize(QSize(size, size));
    // The text is set only when there is no icon and cleared otherwise, so a button that moves
    // from glyph to icon keeps no stale text.
    button->setText(tinted.isNull() ? fallbackText(iconName) : QString());
}

QColor color(double red, double green, double blue, double alpha)
{
    // Each component is clamped to 0…1 before conversion, so 1.2 becomes 1 and −0.1 becomes 0.
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(red)), float(unit(green)), float(unit(blue)),
                            float(unit(alpha)));
}

} // namespace norv::IslandSymbols
