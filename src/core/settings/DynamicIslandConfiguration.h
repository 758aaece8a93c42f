#pragma once

#include "core/settings/DynamicIslandSettingsSnapshot.h"

#include <QObject>

namespace norv {

class PreferencesStore;

/**
 * The island's settings in two copies: the applied snapshot, which the running island uses and
 * which is persisted, and the draft, which the island settings screen edits.
 *
 * Setting the draft (whole or through a field accessor) with live apply on commits it at once:
 * the applied snapshot takes the draft's value, every key is written, and appliedDidChange()
 * then draftDidChange() are emitted. With live apply off only the draft changes,
 * pendingChanges() tells whether it differs from the applied snapshot, and only draftDidChange()
 * is emitted. appliedDidChange() and draftDidChange() are emitted on every such operation, also
 * when nothing changed; the other signals only on a real change. Main thread only.
 */
class DynamicIslandConfiguration : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool liveApplyEnabled READ liveApplyEnabled WRITE setLiveApplyEnabled NOTIFY
                   liveApplyEnabledChanged)
    Q_PROPERTY(bool pendingChanges READ pendingChanges NOTIFY pendingChangesChanged)

public:
    /** Reads "island.settings.liveApply" (default true) and one snapshot from store, which
     *  becomes both the applied snapshot and the draft. Writes nothing. */
    explicit DynamicIslandConfiguration(PreferencesStore &store, QObject *parent = nullptr);

    /** What the island uses; changes only by committing the draft. */
    DynamicIslandSettingsSnapshot appliedSnapshot() const { return m_applied; }
    /** Another name for appliedSnapshot(). */
    DynamicIslandSettingsSnapshot runtimeSnapshot() const { return m_applied; }
    /** What the settings screen edits. */
    DynamicIslandSettingsSnapshot draftSnapshot() const { return m_draft; }
    void setDraftSnapshot(DynamicIslandSettingsSnapshot draft);

    /** Stored under "island.settings.liveApply". Setting it writes the key; setting it to true
     *  commits the draft (even when it already was true). */
    bool liveApplyEnabled() const { return m_liveApply; }
    void setLiveApplyEnabled(bool enabled);
    /** Whether the draft differs from the applied snapshot while live apply is off. */
    bool pendingChanges() const { return m_pendingChanges; }

    /** Commits the draft: every key is written and appliedDidChange() is emitted, also when
     *  nothing is pending. */
    void applyPendingChanges();
    /** Sets the draft back to the applied snapshot. */
    void revertPendingChanges();
    /** Sets the draft's appearance fields (sizes, opacities, glass, corner radius, colours,
     *  compact width, animation duration) to their defaults and keeps all others. */
    void resetAppearanceToDefaults();

    // Field accessors: each reads the draft, and each setter sets the draft to a copy with
    // that field changed, exactly as setDraftSnapshot() does.
    bool dynamicIslandEnabled() const { return m_draft.dynamicIslandEnabled; }
    void setDynamicIslandEnabled(bool value);
    IslandDisplayMode islandDisplayMode() const { return m_draft.displayMode; }
    void setIslandDisplayMode(IslandDisplayMode value);
    std::optional<quint32> islandDisplayID() const { return m_draft.displayID; }
    void setIslandDisplayID(std::optional<quint32> value);
    double islandVerticalOffset() const { return m_draft.verticalOffset; }
    void setIslandVerticalOffset(double value);
    double islandCompactHeight() const { return m_draft.compactHeight; }
    void setIslandCompactHeight(double value);
    double islandExpandedHeight() const { return m_draft.expandedHeight; }
    void setIslandExpandedHeight(double value);
    double islandExpandedWidth() const { return m_draft.expandedWidth; }
    void setIslandExpandedWidth(double value);
    double islandBackgroundOpacity() const { return m_draft.backgroundOpacity; }
    void setIslandBackgroundOpacity(double value);
    bool islandLiquidGlassEnabled() const { return m_draft.liquidGlassEnabled; }
    void setIslandLiquidGlassEnabled(bool value);
    double islandLiquidGlassTintOpacity() const { return m_draft.liquidGlassTintOpacity; }
    void setIslandLiquidGlassTintOpacity(double value);
    double islandCornerRadius() const { return m_draft.cornerRadius; }
    void setIslandCornerRadius(double value);
    ColorComponents islandChromeColor() const { return m_draft.chromeColor(); }
    void setIslandChromeColor(const ColorComponents &value);
    ColorComponents islandAccentColor() const { return m_draft.accentColor(); }
    void setIslandAccentColor(const ColorComponents &value);
    ColorComponents islandForegroundColor() const { return m_draft.foregroundColor(); }
    void setIslandForegroundColor(const ColorComponents &value);
    double islandCompactWidth() const { return m_draft.compactWidth; }
    void setIslandCompactWidth(double value);
    double islandAnimationDuration() const { return m_draft.animationDuration; }
    void setIslandAnimationDuration(double value);
    double islandAutoCollapseSeconds() const { return m_draft.autoCollapseSeconds; }
    void setIslandAutoCollapseSeconds(double value);
    bool islandHoverExpands() const { return m_draft.hoverExpands; }
    void setIslandHoverExpands(bool value);
    bool islandClickExpands() const { return m_draft.clickExpands; }
    void setIslandClickExpands(bool value);
    double islandHoverDelaySeconds() const { return m_draft.hoverDelaySeconds; }
    void setIslandHoverDelaySeconds(double value);
    double islandNotificationDurationSeconds() const { return m_draft.notificationDurationSeconds; }
    void setIslandNotificationDurationSeconds(double value);
    /** Another name for islandNotificationDurationSeconds(). */
    double islandNotificationDuration() const { return islandNotificationDurationSeconds(); }
    void setIslandNotificationDuration(double value)
    {
        setIslandNotificationDurationSeconds(value);
    }
    bool islandMultiActivityEnabled() const { return m_draft.multiActivityEnabled; }
    void setIslandMultiActivityEnabled(bool value);
    qint64 islandMaxCompactActivityIcons() const { return m_draft.maxCompactActivityIcons; }
    void setIslandMaxCompactActivityIcons(qint64 value);
    bool islandEventSystemMetricsEnabled() const { return m_draft.eventSystemMetricsEnabled; }
    void setIslandEventSystemMetricsEnabled(bool value);
    bool islandEventMicrophoneEnabled() const { return m_draft.eventMicrophoneEnabled; }
    void setIslandEventMicrophoneEnabled(bool value);
    bool islandEventCameraEnabled() const { return m_draft.eventCameraEnabled; }
    void setIslandEventCameraEnabled(bool value);
    bool islandEventAudioDeviceEnabled() const { return m_draft.eventAudioDeviceEnabled; }
    void setIslandEventAudioDeviceEnabled(bool value);
    bool islandEventMediaEnabled() const { return m_draft.eventMediaEnabled; }
    void setIslandEventMediaEnabled(bool value);
    bool islandMediaExpandOnTrackChange() const { return m_draft.mediaExpandOnTrackChange; }
    void setIslandMediaExpandOnTrackChange(bool value);
    bool islandEventNotificationsEnabled() const { return m_draft.eventNotificationsEnabled; }
    void setIslandEventNotificationsEnabled(bool value);
    bool islandWidgetShowsCPU() const { return m_draft.widgetShowsCPU; }
    void setIslandWidgetShowsCPU(bool value);
    bool islandWidgetShowsRAM() const { return m_draft.widgetShowsRAM; }
    void setIslandWidgetShowsRAM(bool value);
    bool islandWidgetShowsDisk() const { return m_draft.widgetShowsDisk; }
    void setIslandWidgetShowsDisk(bool value);
    bool islandWidgetShowsBattery() const { return m_draft.widgetShowsBattery; }
    void setIslandWidgetShowsBattery(bool value);
    bool islandWidgetShowsTime() const { return m_draft.widgetShowsTime; }
    void setIslandWidgetShowsTime(bool value);
    bool islandWidgetShowsDate() const { return m_draft.widgetShowsDate; }
    void setIslandWidgetShowsDate(bool value);
    bool islandWidgetShowsNetwork() const { return m_draft.widgetShowsNetwork; }
    void setIslandWidgetShowsNetwork(bool value);
    bool islandWidgetShowsTemperature() const { return m_draft.widgetShowsTemperature; }
    void setIslandWidgetShowsTemperature(bool value);
    bool islandWidgetShowsMusic() const { return m_draft.widgetShowsMusic; }
    void setIslandWidgetShowsMusic(bool value);
    QStringList islandWidgetOrder() const { return m_draft.widgetOrder; }
    void setIslandWidgetOrder(const QStringList &value);

signals:
    /** After every commit, changed or not. */
    void appliedDidChange();
    /** After every setting of the draft, changed or not; with live apply on, after
     *  appliedDidChange(). */
    void draftDidChange();
    /** The applied snapshot's value changed. */
    void appliedSnapshotChanged();
    /** The draft's value changed. */
    void draftSnapshotChanged();
    void pendingChangesChanged();
    void liveApplyEnabledChanged();

private:
    template <typename T> void setDraftField(T DynamicIslandSettingsSnapshot::*field, T value);
    void commit();
    void setPendingChanges(bool pending);

    PreferencesStore &m_store;
    DynamicIslandSettingsSnapshot m_applied;
    DynamicIslandSettingsSnapshot m_draft;
    bool m_liveApply = true;
    bool m_pendingChanges = false;
};

} // namespace norv
