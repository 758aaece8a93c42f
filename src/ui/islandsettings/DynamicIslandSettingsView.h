#pragma once

#include "core/common/NorvDisplayResolver.h"
#include "core/island/IslandPresentationMode.h"
#include "core/island/data/calendar/IslandEventSourceID.h"
#include "core/island/data/events/SystemEventProviderStatus.h"
#include "ui/islandsettings/DynamicIslandPreview.h"
#include "ui/islandsettings/IslandCalendarSourcesSection.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace norv {

class AppConfiguration;
class DynamicIslandConfiguration;
class DynamicIslandStateManager;
class IslandSettingSlider;

/**
 * The island's screen: switches the island on and off, edits the island configuration's draft
 * (event sources, behaviour, widgets, appearance, placement) and applies, reverts or resets it.
 * After the event sources it lists the calendar files the island reads and grants access to
 * more (IslandCalendarSourcesSection).
 *
 * Every control writes through the configuration's field accessors, so with live apply on an
 * edit reaches the island at once and with live apply off it waits for the apply button. The
 * controls follow the draft whenever it changes (revert, reset, another screen).
 *
 * The enable switch keeps switch, applied setting and island in agreement: with live apply off
 * it first applies every pending edit, then asks the controller to follow the applied settings
 * and shows whether the island runs. The running state is read from the controller on the first
 * turn of the event loop after construction, whenever the screen is shown, and whenever the
 * controller reports a start or stop; the event sources' statuses on that first turn and
 * whenever they change. Neither is asked for while the screen is being built, which may happen
 * during launch before the controller and the sources have their backends.
 *
 * The live preview (DynamicIslandPreview, when its services are given) sits in previewSlot(); the
 * mode chips and the play button drive it, and the mode it shows (a demo moves it too) is the
 * highlighted chip and previewMode(). Main thread only.
 */
class DynamicIslandSettingsView : public QWidget
{
    Q_OBJECT

public:
    /** Which colour a colour picker edits. */
    enum class ColorTarget { chrome, accent, foreground };

    struct Services
    {
        DynamicIslandConfiguration *island = nullptr;
        /** For the autostart switch. */
        AppConfiguration *appConfig = nullptr;
        /** Cleared of what a source switched off had shown; null: only the switch is written. */
        DynamicIslandStateManager *activities = nullptr;
        /** One status per platform source (SystemEventManager::providerStatuses()). */
        std::function<QList<SystemEventProviderStatus>()> providerStatuses;
        /** Calls `changed` (in the context of `receiver`) whenever the statuses change. */
        std::function<void(QObject *receiver, std::function<void()> changed)> watchProviderStatuses;
        /** The calendar files found and added, and the chooser that grants access. */
        IslandCalendarSourcesSection::Sources calendars;
        /** The screens the placement picker offers, in order. */
        QList<ScreenListEntry> screens;
        /** Whether the island window exists; unset counts as not running. */
        std::function<bool()> isRunning;
        /** Makes the island follow the applied settings: start, stop or re-place. */
        std::function<void()> applySettingsChange;
        /** Calls `changed` (in the context of `receiver`) whenever the island starts or stops. */
        std::function<void(QObject *receiver, std::function<void()> changed)> watchRunning;
        /** Asks the user for a colour (no opacity); none when cancelled. Unset: QColorDialog. */
        std::function<std::optional<QColor>(const QColor &initial, const QString &title,
                                            QWidget *parent)>
            pickColor;
        /** What the live preview needs (its `island` is set to this screen's); unset: the
         *  preview area stays empty. */
        std::optional<DynamicIslandPreview::Services> preview;
    };

    DynamicIslandSettingsView(Services services, const QLocale &locale, QWidget *parent = nullptr);

    /** "%.2f s" with the locale's decimal separator. */
    static QString hoverDelayText(double seconds, const QLocale &locale);
    /** "island.autoCollapse.off" at 0 or less (or not finite), else secondsText(). */
    static QString autoCollapseText(double seconds, const QLocale &locale);
    /** The "island.autoCollapse.seconds" format applied to the whole seconds. */
    static QString secondsText(double seconds, const QLocale &locale);
    /** The colour the three components stand for, as an sRGB QColor (components clamped). */
    static QColor colorFrom(double red, double green, double blue);

    /** Whether the island window exists, as last read from the controller. */
    bool running() const { return m_running; }
    IslandPresentationMode previewMode() const { return m_previewMode; }
    int previewAnimationGeneration() const { return m_previewGeneration; }
    /** The frame holding the live preview. */
    QFrame *previewSlot() const { return m_previewSlot; }
    /** The live preview, null when the screen was built without one. */
    DynamicIslandPreview *preview() const { return m_preview; }
    /** Highlights the chip of `mode` and shows it in the preview; emits previewModeChanged()
     *  when it differs. */
    void setPreviewMode(IslandPresentationMode mode);

    QCheckBox *enableSwitch() const { return m_enable; }
    QLabel *statusPill() const { return m_statusPill; }
    QCheckBox *liveApplySwitch() const { return m_liveApply; }
    QLabel *manualApplyHint() const { return m_manualHint; }
    QLabel *pendingLine() const { return m_pendingLine; }
    QPushButton *modeChip(IslandPresentationMode mode) const { return m_chips.value(mode); }
    QPushButton *playButton() const { return m_play; }
    /** The row of a source (dimmed when unsupported), its switch and its "unavailable" text. */
    QWidget *sourceRow(IslandEventSourceID id) const { return m_sourceRows.value(id); }
    QCheckBox *sourceSwitch(IslandEventSourceID id) const { return m_sourceSwitches.value(id); }
    QLabel *sourceUnavailable(IslandEventSourceID id) const
    {
        return m_sourceUnavailable.value(id);
    }
    IslandCalendarSourcesSection *calendarSection() const { return m_calendars; }
    /** A slider row by its setting's text key ("island.hoverDelay", "island.style.radius", …). */
    IslandSettingSlider *slider(const QString &key) const { return m_sliders.value(key); }
    /** A switch by its text key ("island.hoverExpands", "island.widget.cpu", …). */
    QCheckBox *toggle(const QString &key) const { return m_toggles.value(key); }
    QSpinBox *maxIconsStepper() const { return m_maxIcons; }
    QWidget *maxIconsRow() const { return m_maxIconsRow; }
    QPushButton *colorButton(ColorTarget target) const { return m_colorButtons.value(target); }
    QComboBox *displayModePicker() const { return m_displayMode; }
    QComboBox *screenPicker() const { return m_screenPicker; }
    QWidget *screenPickerRow() const { return m_screenRow; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *revertButton() const { return m_revert; }
    QPushButton *applyButton() const { return m_apply; }

    /** The screen picker's title for an entry: the name, plus " · " and the built-in text. */
    static QString screenTitle(const ScreenListEntry &entry, const QLocale &locale);

Q_SIGNALS:
    /** `running` was read again (changed or not). */
    void runningRefreshed();
    void previewModeChanged(IslandPresentationMode mode);
    /** The play button was pressed: the preview runs its expand demo. */
    void previewAnimationRequested(int generation);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader(QWidget *page);
    QWidget *buildApplyMode(QWidget *page);
    QWidget *buildPreview(QWidget *page);
    QWidget *buildEventSources(QWidget *page);
    QWidget *buildCalendars(QWidget *page);
    QWidget *buildBehavior(QWidget *page);
    QWidget *buildWidgets(QWidget *page);
    QWidget *buildAppearance(QWidget *page);
    QWidget *buildPlacement(QWidget *page);
    QWidget *buildButtons(QWidget *page);
    QCheckBox *addToggle(QVBoxLayout *layout, QWidget *parent, const QString &key,
                         std::function<bool()> read, std::function<void(bool)> write,
                         const std::optional<QString> &note = std::nullopt,
                         const std::optional<QString> &subtitle = std::nullopt);
    IslandSettingSlider *addSlider(QVBoxLayout *layout, QWidget *parent, const QString &key,
                                   const std::optional<QString> &noteKey, double minimum,
                                   double step, int steps, std::function<double()> read,
                                   std::function<void(double)> write,
                                   std::function<QString(double)> format);
    QPushButton *addColorPicker(QVBoxLayout *layout, QWidget *parent, const QString &key,
                                ColorTarget target);

    void syncFromDraft();
    void syncSources();
    void refreshStatuses();
    void syncApplyState();
    void syncColors();
    void setRunning(bool running);
    void refreshRunning();
    void switchIsland(bool on);
    void pickColor(ColorTarget target);
    QString tr(const QString &key) const;

    Services m_services;
    QLocale m_locale;
    QList<SystemEventProviderStatus> m_statuses;
    bool m_running = false;
    bool m_watchingRunning = false;
    IslandPresentationMode m_previewMode = IslandPresentationMode::idle;
    int m_previewGeneration = 0;

    QCheckBox *m_enable = nullptr;
    QLabel *m_statusPill = nullptr;
    QCheckBox *m_liveApply = nullptr;
    QLabel *m_manualHint = nullptr;
    QLabel *m_pendingLine = nullptr;
    QFrame *m_previewSlot = nullptr;
    DynamicIslandPreview *m_preview = nullptr;
    QMap<IslandPresentationMode, QPushButton *> m_chips;
    QPushButton *m_play = nullptr;
    QMap<IslandEventSourceID, QWidget *> m_sourceRows;
    QMap<IslandEventSourceID, QCheckBox *> m_sourceSwitches;
    QMap<IslandEventSourceID, QLabel *> m_sourceNotes;
    QMap<IslandEventSourceID, QLabel *> m_sourceUnavailable;
    IslandCalendarSourcesSection *m_calendars = nullptr;
    QMap<QString, IslandSettingSlider *> m_sliders;
    QMap<QString, QCheckBox *> m_toggles;
    QMap<QString, std::function<bool()>> m_toggleReaders;
    QSpinBox *m_maxIcons = nullptr;
    QWidget *m_maxIconsRow = nullptr;
    QWidget *m_tintRow = nullptr;
    QMap<ColorTarget, QPushButton *> m_colorButtons;
    QComboBox *m_displayMode = nullptr;
    QComboBox *m_screenPicker = nullptr;
    QWidget *m_screenRow = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_revert = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace norv
