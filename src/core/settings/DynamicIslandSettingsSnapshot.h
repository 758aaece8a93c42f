#pragma once

#include "core/settings/ColorComponents.h"
#include "core/settings/SettingsEnums.h"

#include <QStringList>

#include <optional>

namespace norv {

class PreferencesStore;

/**
 * Every setting of the island as one value, compared field by field. Lengths are in points,
 * times in seconds, opacities and colour components 0 to 1; nothing is clamped here.
 *
 * Each field lives under its own "island." key of the preferences store. load() takes the
 * field's default when its key is absent or holds a value of another kind; persist() writes
 * every key.
 */
struct DynamicIslandSettingsSnapshot
{
    bool dynamicIslandEnabled = false;
    IslandDisplayMode displayMode = IslandDisplayMode::builtIn;
    std::optional<quint32> displayID;
    double verticalOffset = 0;
    double compactHeight = 32;
    double expandedHeight = 292;
    double expandedWidth = 620;
    double backgroundOpacity = 0.92;
    bool liquidGlassEnabled = true;
    double liquidGlassTintOpacity = 0.24;
    double cornerRadius = 20;
    double chromeRed = 0;
    double chromeGreen = 0;
    double chromeBlue = 0;
    double accentRed = 0.55;
    double accentGreen = 0.45;
    double accentBlue = 1.0;
    double foregroundRed = 1.0;
    double foregroundGreen = 1.0;
    double foregroundBlue = 1.0;
    double compactWidth = 240;
    double animationDuration = 0.32;
    /** 0 means never. */
    double autoCollapseSeconds = 0;
    bool hoverExpands = true;
    bool clickExpands = true;
    double hoverDelaySeconds = 0.18;
    double notificationDurationSeconds = 4.0;
    bool multiActivityEnabled = true;
    qint64 maxCompactActivityIcons = 3;
    bool eventSystemMetricsEnabled = true;
    bool eventMicrophoneEnabled = true;
    bool eventCameraEnabled = false;
    bool eventAudioDeviceEnabled = true;
    bool eventMediaEnabled = true;
    bool mediaExpandOnTrackChange = false;
    bool eventNotificationsEnabled = false;
    bool widgetShowsCPU = true;
    bool widgetShowsRAM = true;
    bool widgetShowsDisk = false;
    bool widgetShowsBattery = true;
    bool widgetShowsTime = true;
    bool widgetShowsDate = true;
    bool widgetShowsNetwork = false;
    bool widgetShowsTemperature = false;
    bool widgetShowsMusic = true;
    /** Widget names of the compact island, stored joined with ",". */
    QStringList widgetOrder = defaultWidgetOrder();

    /** "cpu", "ram", "temp", "disk", "battery", "time", "date", "network", "music". */
    static QStringList defaultWidgetOrder();

    /** Reads every field's key; an "island.widget.order" string is split at "," with empty
     *  pieces dropped (so "" gives an empty order), untrimmed and unchecked. */
    static DynamicIslandSettingsSnapshot load(const PreferencesStore &store);
    /** Writes every field's key, each kind as loaded; a displayID of none removes its key. */
    void persist(PreferencesStore &store) const;

    /** A copy whose appearance (sizes, opacities, glass, corner radius, the three colours,
     *  compact width, animation duration) has the defaults; everything else is kept. */
    DynamicIslandSettingsSnapshot withDefaultAppearance() const;

    ColorComponents chromeColor() const { return {chromeRed, chromeGreen, chromeBlue}; }
    ColorComponents accentColor() const { return {accentRed, accentGreen, accentBlue}; }
    ColorComponents foregroundColor() const
    {
        return {foregroundRed, foregroundGreen, foregroundBlue};
    }
    void setChromeColor(const ColorComponents &color);
    void setAccentColor(const ColorComponents &color);
    void setForegroundColor(const ColorComponents &color);

    bool operator==(const DynamicIslandSettingsSnapshot &) const = default;
};

/**
 * A display id read from a stored integer: ids are unsigned 32-bit, so a negative or larger
 * value (which no screen can have) gives none, like any other unusable value.
 */
std::optional<quint32> displayIdFromStoredInteger(std::optional<qint64> stored);

} // namespace norv
