#include "ui/island/presentation/IslandSymbols.h"

#include "ui/common/Icons.h"

#include <QAbstractButton>
#include <QHash>

#include <algorithm>

namespace norv::IslandSymbols {

namespace {

struct Entry
{
    QString iconName;
    /** Drawn when the desktop has no icon of that name. */
    QString fallback;
};

const QHash<QString, Entry> &table()
{
    static const QHash<QString, Entry> names{
        // Activities and cards
        {QStringLiteral("mic.fill"),
         {QStringLiteral("audio-input-microphone"), QStringLiteral("●")}},
        {QStringLiteral("video.fill"), {QStringLiteral("camera-web"), QStringLiteral("■")}},
        {QStringLiteral("headphones"), {QStringLiteral("audio-headphones"), QStringLiteral("♫")}},
        {QStringLiteral("bell.badge.fill"),
         {QStringLiteral("preferences-system-notifications"), QStringLiteral("!")}},
        {QStringLiteral("bell"),
         {QStringLiteral("preferences-system-notifications"), QStringLiteral("!")}},
        {QStringLiteral("sparkles"), {QStringLiteral("starred"), QStringLiteral("✦")}},
        {QStringLiteral("ellipsis"), {QStringLiteral("view-more"), QStringLiteral("…")}},
        // Media
        {QStringLiteral("music.note"), {QStringLiteral("audio-x-generic"), QStringLiteral("♪")}},
        {QStringLiteral("music.note.list"),
         {QStringLiteral("view-media-playlist"), QStringLiteral("♫")}},
        {QStringLiteral("play.fill"),
         {QStringLiteral("media-playback-start"), QStringLiteral("▶")}},
        {QStringLiteral("pause.fill"),
         {QStringLiteral("media-playback-pause"), QStringLiteral("❚❚")}},
        {QStringLiteral("backward.fill"),
         {QStringLiteral("media-skip-backward"), QStringLiteral("◀◀")}},
        {QStringLiteral("forward.fill"),
         {QStringLiteral("media-skip-forward"), QStringLiteral("▶▶")}},
        {QStringLiteral("shuffle"),
         {QStringLiteral("media-playlist-shuffle"), QStringLiteral("⇄")}},
        {QStringLiteral("list.bullet"), {QStringLiteral("view-list"), QStringLiteral("≡")}},
        {QStringLiteral("macbook"), {QStringLiteral("computer-laptop"), QStringLiteral("▭")}},
        {QStringLiteral("speaker.wave.2.fill"),
         {QStringLiteral("audio-speakers"), QStringLiteral("♪")}},
        {QStringLiteral("checkmark"), {QStringLiteral("object-select"), QStringLiteral("✓")}},
        // Monitor
        {QStringLiteral("waveform.path.ecg"),
         {QStringLiteral("utilities-system-monitor"), QStringLiteral("∿")}},
        {QStringLiteral("cpu"), {QStringLiteral("cpu"), QStringLiteral("▦")}},
        {QStringLiteral("memorychip"), {QStringLiteral("memory"), QStringLiteral("▤")}},
        {QStringLiteral("battery.100"), {QStringLiteral("battery-full"), QStringLiteral("▮")}},
        {QStringLiteral("internaldrive"), {QStringLiteral("drive-harddisk"), QStringLiteral("▬")}},
        {QStringLiteral("network"), {QStringLiteral("network-wired"), QStringLiteral("⇅")}},
        {QStringLiteral("thermometer.medium"),
         {QStringLiteral("sensors-temperature"), QStringLiteral("°")}},
        // Focus, calendar, tasks
        {QStringLiteral("timer"), {QStringLiteral("chronometer"), QStringLiteral("◷")}},
        {QStringLiteral("stopwatch"), {QStringLiteral("chronometer"), QStringLiteral("25")}},
        {QStringLiteral("calendar"), {QStringLiteral("x-office-calendar"), QStringLiteral("▦")}},
        {QStringLiteral("checklist"), {QStringLiteral("checkbox"), QStringLiteral("☑")}},
    };
    return names;
}

} // namespace

QString iconName(const QString &symbol)
{
    const auto it = table().constFind(symbol);
    return it == table().constEnd() ? symbol : it->iconName;
}

QStringList symbols()
{
    return table().keys();
}

QString fallbackText(const QString &symbol)
{
    const auto it = table().constFind(symbol);
    return it == table().constEnd() ? QString() : it->fallback;
}

QIcon icon(const QString &symbol, const QColor &color, int size)
{
    return Icons::tinted(iconName(symbol), color, size);
}

void decorate(QAbstractButton *button, const QString &symbol, const QColor &color, int size)
{
    const QIcon tinted = icon(symbol, color, size);
    button->setIcon(tinted);
    button->setIconSize(QSize(size, size));
    button->setText(tinted.isNull() ? fallbackText(symbol) : QString());
}

QColor color(double red, double green, double blue, double alpha)
{
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(red)), float(unit(green)), float(unit(blue)),
                            float(unit(alpha)));
}

} // namespace norv::IslandSymbols
