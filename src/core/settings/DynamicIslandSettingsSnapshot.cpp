/*
 * Ties each island setting to its preferences key through one table of member pointers, each held
 * in a variant whose alternative gives the field's type. Loading, persisting and resetting the
 * appearance are all loops over that table. loadField and persistField pick the store getter or
 * setter that matches the alternative, and copyField copies whichever member it holds. The table's
 * order is the load and write order, and withDefaultAppearance reaches into it by fixed positions,
 * so inserting or moving an entry changes which fields it resets.
 */
#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include "core/settings/PreferencesStore.h"

#include <limits>
#include <variant>

namespace norv {

namespace {

using Snapshot = DynamicIslandSettingsSnapshot;

using FieldMember = std::variant<bool Snapshot::*, double Snapshot::*, qint64 Snapshot::*,
                                 IslandDisplayMode Snapshot::*, std::optional<quint32> Snapshot::*,
                                 QStringList Snapshot::*>;

// One table row: the Latin-1 key and the member it fills, whose variant alternative selects the
// typed store call in loadField and persistField.
struct Field
{
    const char *key;
    FieldMember member;
};

// Every field with its key, in the order fields are loaded and persisted.
const Field kFields[] = {
    {"island.enabled", &Snapshot::dynamicIslandEnabled},
    {"island.displayMode", &Snapshot::displayMode},
    {"island.displayID", &Snapshot::displayID},
    {"island.verticalOffset", &Snapshot::verticalOffset},
    {"island.compactHeight", &Snapshot::compactHeight},
    {"island.expandedHeight", &Snapshot::expandedHeight},
    {"island.expandedWidth", &Snapshot::expandedWidth},
    {"island.backgroundOpacity", &Snapshot::backgroundOpacity},
    {"island.liquidGlass", &Snapshot::liquidGlassEnabled},
    {"island.liquidGlassTint", &Snapshot::liquidGlassTintOpacity},
    {"island.cornerRadius", &Snapshot::cornerRadius},
    {"island.chromeRed", &Snapshot::chromeRed},
    {"island.chromeGreen", &Snapshot::chromeGreen},
    {"island.chromeBlue", &Snapshot::chromeBlue},
    {"island.accentRed", &Snapshot::accentRed},
    {"island.accentGreen", &Snapshot::accentGreen},
    {"island.accentBlue", &Snapshot::accentBlue},
    {"island.foregroundRed", &Snapshot::foregroundRed},
    {"island.foregroundGreen", &Snapshot::foregroundGreen},
    {"island.foregroundBlue", &Snapshot::foregroundBlue},
    {"island.compactWidth", &Snapshot::compactWidth},
    {"island.animationDuration", &Snapshot::animationDuration},
    {"island.autoCollapseSeconds", &Snapshot::autoCollapseSeconds},
    {"island.hoverExpands", &Snapshot::hoverExpands},
    {"island.clickExpands", &Snapshot::clickExpands},
    {"island.hoverDelaySeconds", &Snapshot::hoverDelaySeconds},
    {"island.notificationDurationSeconds", &Snapshot::notificationDurationSeconds},
    {"island.multiActivity", &Snapshot::multiActivityEnabled},
    {"island.maxCompactActivityIcons", &Snapshot::maxCompactActivityIcons},
    {"island.event.systemMetrics", &Snapshot::eventSystemMetricsEnabled},
    {"island.event.microphone", &Snapshot::eventMicrophoneEnabled},
    {"island.event.camera", &Snapshot::eventCameraEnabled},
    {"island.event.audioDevice", &Snapshot::eventAudioDeviceEnabled},
    {"island.event.media", &Snapshot::eventMediaEnabled},
    {"island.media.expandOnTrackChange", &Snapshot::mediaExpandOnTrackChange},
    {"island.event.notifications", &Snapshot::eventNotificationsEnabled},
    {"island.widget.cpu", &Snapshot::widgetShowsCPU},
    {"island.widget.ram", &Snapshot::widgetShowsRAM},
    {"island.widget.disk", &Snapshot::widgetShowsDisk},
    {"island.widget.battery", &Snapshot::widgetShowsBattery},
    {"island.widget.time", &Snapshot::widgetShowsTime},
    {"island.widget.date", &Snapshot::widgetShowsDate},
    {"island.widget.network", &Snapshot::widgetShowsNetwork},
    {"island.widget.temp", &Snapshot::widgetShowsTemperature},
    {"island.widget.music", &Snapshot::widgetShowsMusic},
    {"island.widget.order", &Snapshot::widgetOrder},
};
// Fails the build when an entry is added or removed without updating the count, since
// kAppearanceFirst and kAppearanceEnd are positions in this table.
static_assert(std::size(kFields) == 46);

// The appearance fields, from compactHeight to animationDuration.
constexpr size_t kAppearanceFirst = 4;
// Half-open index range into kFields. Index 4 is compactHeight and index 21 is animationDuration,
// so the 18 entries from 4 up to 22 are reset, while verticalOffset at 3 and autoCollapseSeconds
// at 22 keep their values.
constexpr size_t kAppearanceEnd = 22;

template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};

// Overwrites the snapshot's current value, normally its default, only when the store has a value
// of a usable kind; a missing key, or one of another kind, leaves the field as it is.
void loadField(const PreferencesStore &store, const Field &field, Snapshot &snapshot)
{
    const QString key = QString::fromLatin1(field.key);
    std::visit(
        Overloaded{
            [&](bool Snapshot::*m) { snapshot.*m = store.boolValue(key).value_or(snapshot.*m); },
            [&](double Snapshot::*m) {
                // doubleValue also accepts a stored integer that converts to a double exactly, so
                // a length saved as 32 reads back as 32.0.
                snapshot.*m = store.doubleValue(key).value_or(snapshot.*m);
            },
            [&](qint64 Snapshot::*m) { snapshot.*m = store.intValue(key).value_or(snapshot.*m); },
            [&](IslandDisplayMode Snapshot::*m) {
                // An absent or non-string key keeps the current mode; any string present is handed
                // to islandDisplayModeFromString.
                if (const auto raw = store.stringValue(key))
                    snapshot.*m = islandDisplayModeFromString(*raw);
            },
            [&](std::optional<quint32> Snapshot::*m) {
                // Assigned unconditionally: a missing key, a value intValue cannot read as an
                // integer, or an integer outside 0 to 4294967295 all leave the id empty, whatever
                // it held before.
                snapshot.*m = displayIdFromStoredInteger(store.intValue(key));
            },
            [&](QStringList Snapshot::*m) {
                // Example: "cpu,,ram" gives ["cpu", "ram"]; an absent key keeps the current order.
                if (const auto joined = store.stringValue(key))
                    snapshot.*m = joined->split(QLatin1Char(','), Qt::SkipEmptyParts);
            },
        },
        field.member);
}

// Each setter call is a separate submission to the store, so a snapshot is written as 46
// independent changes, and their return values are not checked.
void persistField(PreferencesStore &store, const Field &field, const Snapshot &snapshot)
{
    const QString key = QString::fromLatin1(field.key);
    std::visit(
        Overloaded{
            [&](bool Snapshot::*m) { store.setBool(key, snapshot.*m); },
            [&](double Snapshot::*m) { store.setDouble(key, snapshot.*m); },
            [&](qint64 Snapshot::*m) { store.setInteger(key, snapshot.*m); },
            [&](IslandDisplayMode Snapshot::*m) { store.setString(key, toString(snapshot.*m)); },
            [&](std::optional<quint32> Snapshot::*m) {
                // Removing the key when there is no id makes a later load read it as absent and
                // produce none again.
                if (const auto id = snapshot.*m)
                    store.setInteger(key, *id);
                else
                    store.remove(key);
            },
            [&](QStringList Snapshot::*m) {
                store.setString(key, (snapshot.*m).join(QLatin1Char(',')));
            },
        },
        field.member);
}

void copyField(const Field &field, const Snapshot &from, Snapshot &to)
{
    std::visit([&](auto member) { to.*member = from.*member; }, field.member);
}

} // namespace

QStringList DynamicIslandSettingsSnapshot::defaultWidgetOrder()
{
    return {QStringLiteral("cpu"),  QStringLiteral("ram"),     QStringLiteral("temp"),
            QStringLiteral("disk"), QStringLiteral("battery"), QStringLiteral("time"),
            QStringLiteral("date"), QStringLiteral("network"), QStringLiteral("music")};
}

// Starts from a default-constructed snapshot, so every field that loadField leaves alone keeps its
// default.
DynamicIslandSettingsSnapshot DynamicIslandSettingsSnapshot::load(const PreferencesStore &store)
{
    DynamicIslandSettingsSnapshot snapshot;
    for (const Field &field : kFields)
        loadField(store, field, snapshot);
    return snapshot;
}

void DynamicIslandSettingsSnapshot::persist(PreferencesStore &store) const
{
    for (const Field &field : kFields)
        persistField(store, field, *this);
}

// A default-constructed snapshot supplies the values; only table entries in the appearance range
// are copied from it into a copy of this one.
DynamicIslandSettingsSnapshot DynamicIslandSettingsSnapshot::withDefaultAppearance() const
{
    const DynamicIslandSettingsSnapshot defaults;
    DynamicIslandSettingsSnapshot copy = *this;
    for (size_t i = kAppearanceFirst; i < kAppearanceEnd; ++i)
        copyField(kFields[i], defaults, copy);
    return copy;
}

void DynamicIslandSettingsSnapshot::setChromeColor(const ColorComponents &color)
{
    chromeRed = color.red;
    chromeGreen = color.green;
    chromeBlue = color.blue;
}

void DynamicIslandSettingsSnapshot::setAccentColor(const ColorComponents &color)
{
    accentRed = color.red;
    accentGreen = color.green;
    accentBlue = color.blue;
}

void DynamicIslandSettingsSnapshot::setForegroundColor(const ColorComponents &color)
{
    foregroundRed = color.red;
    foregroundGreen = color.green;
    foregroundBlue = color.blue;
}

// Examples: 7 gives 7, while -1, 4294967296 and an absent value each give none.
std::optional<quint32> displayIdFromStoredInteger(std::optional<qint64> stored)
{
    if (!stored || *stored < 0 || *stored > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return static_cast<quint32>(*stored);
}

} // namespace norv
