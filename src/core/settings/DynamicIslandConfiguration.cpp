/*
 * Keeps two copies of the island settings, an applied snapshot loaded from and persisted to the
 * store and a draft the settings screen edits, plus the live apply switch. Every setter funnels
 * into setDraftSnapshot(), which either commits the draft at once (live apply on) or only
 * recomputes whether it differs from the applied snapshot. commit() is the only path that changes
 * the applied snapshot and the only one that writes the island keys, besides the live apply key.
 * Change signals fire only on a real change, while appliedDidChange() and draftDidChange() fire on
 * every commit or draft update.
 */
#include "core/settings/DynamicIslandConfiguration.h"

#include "core/settings/PreferencesStore.h"

namespace norv {

namespace {
const QString kLiveApplyKey = QStringLiteral("island.settings.liveApply");
} // namespace

// m_draft is copied from m_applied here, which works only because m_applied is declared before
// m_draft; an absent or non-bool live apply key gives true.
DynamicIslandConfiguration::DynamicIslandConfiguration(PreferencesStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_applied(DynamicIslandSettingsSnapshot::load(store))
    , m_draft(m_applied)
    , m_liveApply(store.boolValue(kLiveApplyKey).value_or(true))
{}

// Comparing before the move is needed: after it draft is moved-from and cannot be compared.
void DynamicIslandConfiguration::setDraftSnapshot(DynamicIslandSettingsSnapshot draft)
{
    const bool changed = draft != m_draft;
    m_draft = std::move(draft);
    if (changed)
        emit draftSnapshotChanged();
    // With live apply on, commit() clears pending changes; off, e.g. applied compact height 30 and
    // draft set to 34 makes pending true, and setting 30 again makes it false, each flip emitting
    // pendingChangesChanged once.
    if (m_liveApply)
        commit();
    else
        setPendingChanges(m_draft != m_applied);
    // Emitted last and unconditionally, so listeners see it after appliedDidChange() and after the
    // pending flag is up to date.
    emit draftDidChange();
}

void DynamicIslandConfiguration::setLiveApplyEnabled(bool enabled)
{
    // The key is written on every call, even when the value is unchanged.
    m_store.setBool(kLiveApplyKey, enabled);
    if (enabled != m_liveApply) {
        m_liveApply = enabled;
        emit liveApplyEnabledChanged();
    }
    // Turning live apply on commits whatever the draft holds, also when it already was on; turning
    // it off leaves the applied snapshot as it is.
    if (enabled)
        commit();
    else
        setPendingChanges(m_draft != m_applied);
}

void DynamicIslandConfiguration::applyPendingChanges()
{
    // Commits and persists even when the draft equals the applied snapshot.
    commit();
}

void DynamicIslandConfiguration::revertPendingChanges()
{
    // setDraftSnapshot takes its argument by value, so m_applied is copied before m_draft is
    // overwritten; with live apply on this commits and writes every key again.
    setDraftSnapshot(m_applied);
    // Already false after the call above in both modes, so this emits nothing.
    setPendingChanges(false);
}

void DynamicIslandConfiguration::resetAppearanceToDefaults()
{
    // The draft is rebuilt from its own copy with appearance reset, then goes through the normal
    // path, so it commits only when live apply is on.
    setDraftSnapshot(m_draft.withDefaultAppearance());
}

void DynamicIslandConfiguration::commit()
{
    // persist() runs whether or not the value changed, so every commit writes every key to the
    // store.
    const bool changed = m_applied != m_draft;
    m_applied = m_draft;
    if (changed)
        emit appliedSnapshotChanged();
    m_applied.persist(m_store);
    // After a commit the draft equals the applied snapshot, so nothing can be pending.
    setPendingChanges(false);
    emit appliedDidChange();
}

void DynamicIslandConfiguration::setPendingChanges(bool pending)
{
    // Guards pendingChangesChanged so it fires only when the flag really flips.
    if (pending == m_pendingChanges)
        return;
    m_pendingChanges = pending;
    emit pendingChangesChanged();
}

// T is deduced from both the member pointer and the value, so each caller must pass exactly the
// field's type, for example qint64 or std::optional<quint32>.
template <typename T>
void DynamicIslandConfiguration::setDraftField(T DynamicIslandSettingsSnapshot::*field, T value)
{
    // Edits a copy and hands it over whole, so single-field setters get the same comparison,
    // signals and commit as a whole-snapshot update.
    DynamicIslandSettingsSnapshot draft = m_draft;
    draft.*field = std::move(value);
    setDraftSnapshot(std::move(draft));
}

using Snapshot = DynamicIslandSettingsSnapshot;

void DynamicIslandConfiguration::setDynamicIslandEnabled(bool value)
{
    setDraftField(&Snapshot::dynamicIslandEnabled, value);
}

void DynamicIslandConfiguration::setIslandDisplayMode(IslandDisplayMode value)
{
    setDraftField(&Snapshot::displayMode, value);
}

void DynamicIslandConfiguration::setIslandDisplayID(std::optional<quint32> value)
{
    setDraftField(&Snapshot::displayID, value);
}

void DynamicIslandConfiguration::setIslandVerticalOffset(double value)
{
    setDraftField(&Snapshot::verticalOffset, value);
}

void DynamicIslandConfiguration::setIslandCompactHeight(double value)
{
    setDraftField(&Snapshot::compactHeight, value);
}

void DynamicIslandConfiguration::setIslandExpandedHeight(double value)
{
    setDraftField(&Snapshot::expandedHeight, value);
}

void DynamicIslandConfiguration::setIslandExpandedWidth(double value)
{
    setDraftField(&Snapshot::expandedWidth, value);
}

void DynamicIslandConfiguration::setIslandBackgroundOpacity(double value)
{
    setDraftField(&Snapshot::backgroundOpacity, value);
}

void DynamicIslandConfiguration::setIslandLiquidGlassEnabled(bool value)
{
    setDraftField(&Snapshot::liquidGlassEnabled, value);
}

void DynamicIslandConfiguration::setIslandLiquidGlassTintOpacity(double value)
{
    setDraftField(&Snapshot::liquidGlassTintOpacity, value);
}

void DynamicIslandConfiguration::setIslandCornerRadius(double value)
{
    setDraftField(&Snapshot::cornerRadius, value);
}

void DynamicIslandConfiguration::setIslandChromeColor(const ColorComponents &value)
{
    // Colours are set through the snapshot's own setter methods rather than a member pointer, then
    // follow the same draft path.
    DynamicIslandSettingsSnapshot draft = m_draft;
    draft.setChromeColor(value);
    setDraftSnapshot(std::move(draft));
}

void DynamicIslandConfiguration::setIslandAccentColor(const ColorComponents &value)
{
    DynamicIslandSettingsSnapshot draft = m_draft;
    draft.setAccentColor(value);
    setDraftSnapshot(std::move(draft));
}

void DynamicIslandConfiguration::setIslandForegroundColor(const ColorComponents &value)
{
    DynamicIslandSettingsSnapshot draft = m_draft;
    draft.setForegroundColor(value);
    setDraftSnapshot(std::move(draft));
}

void DynamicIslandConfiguration::setIslandCompactWidth(double value)
{
    setDraftField(&Snapshot::compactWidth, value);
}

void DynamicIslandConfiguration::setIslandAnimationDuration(double value)
{
    setDraftField(&Snapshot::animationDuration, value);
}

void DynamicIslandConfiguration::setIslandAutoCollapseSeconds(double value)
{
    setDraftField(&Snapshot::autoCollapseSeconds, value);
}

void DynamicIslandConfiguration::setIslandHoverExpands(bool value)
{
    setDraftField(&Snapshot::hoverExpands, value);
}

void DynamicIslandConfiguration::setIslandClickExpands(bool value)
{
    setDraftField(&Snapshot::clickExpands, value);
}

void DynamicIslandConfiguration::setIslandHoverDelaySeconds(double value)
{
    setDraftField(&Snapshot::hoverDelaySeconds, value);
}

void DynamicIslandConfiguration::setIslandNotificationDurationSeconds(double value)
{
    setDraftField(&Snapshot::notificationDurationSeconds, value);
}

void DynamicIslandConfiguration::setIslandMultiActivityEnabled(bool value)
{
    setDraftField(&Snapshot::multiActivityEnabled, value);
}

void DynamicIslandConfiguration::setIslandMaxCompactActivityIcons(qint64 value)
{
    setDraftField(&Snapshot::maxCompactActivityIcons, value);
}

void DynamicIslandConfiguration::setIslandEventSystemMetricsEnabled(bool value)
{
    setDraftField(&Snapshot::eventSystemMetricsEnabled, value);
}

void DynamicIslandConfiguration::setIslandEventMicrophoneEnabled(bool value)
{
    setDraftField(&Snapshot::eventMicrophoneEnabled, value);
}

void DynamicIslandConfiguration::setIslandEventCameraEnabled(bool value)
{
    setDraftField(&Snapshot::eventCameraEnabled, value);
}

void DynamicIslandConfiguration::setIslandEventAudioDeviceEnabled(bool value)
{
    setDraftField(&Snapshot::eventAudioDeviceEnabled, value);
}

void DynamicIslandConfiguration::setIslandEventMediaEnabled(bool value)
{
    setDraftField(&Snapshot::eventMediaEnabled, value);
}

void DynamicIslandConfiguration::setIslandMediaExpandOnTrackChange(bool value)
{
    setDraftField(&Snapshot::mediaExpandOnTrackChange, value);
}

void DynamicIslandConfiguration::setIslandEventNotificationsEnabled(bool value)
{
    setDraftField(&Snapshot::eventNotificationsEnabled, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsCPU(bool value)
{
    setDraftField(&Snapshot::widgetShowsCPU, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsRAM(bool value)
{
    setDraftField(&Snapshot::widgetShowsRAM, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsDisk(bool value)
{
    setDraftField(&Snapshot::widgetShowsDisk, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsBattery(bool value)
{
    setDraftField(&Snapshot::widgetShowsBattery, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsTime(bool value)
{
    setDraftField(&Snapshot::widgetShowsTime, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsDate(bool value)
{
    setDraftField(&Snapshot::widgetShowsDate, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsNetwork(bool value)
{
    setDraftField(&Snapshot::widgetShowsNetwork, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsTemperature(bool value)
{
    setDraftField(&Snapshot::widgetShowsTemperature, value);
}

void DynamicIslandConfiguration::setIslandWidgetShowsMusic(bool value)
{
    setDraftField(&Snapshot::widgetShowsMusic, value);
}

void DynamicIslandConfiguration::setIslandWidgetOrder(const QStringList &value)
{
    setDraftField(&Snapshot::widgetOrder, value);
}

} // namespace norv
