/*
 * Builds the island settings screen: a scrolling column of cards for applying, preview, event
 * sources, calendars, behaviour, widgets, appearance, placement, and the action buttons. Each
 * control writes straight into DynamicIslandConfiguration through setter lambdas. The
 * configuration's draftDidChange and apply-state signals then call syncFromDraft or
 * syncApplyState, which rewrite every control under QSignalBlocker so the writes are not echoed
 * back. Toggles, sliders, colour buttons and source rows are kept in maps keyed by localization
 * key, ColorTarget or source id for those sync passes. The running status and provider statuses
 * come from optional service callbacks, first queried once the event loop runs and again whenever
 * the screen is shown.
 */
#include "ui/islandsettings/DynamicIslandSettingsView.h"

#include "core/common/L10n.h"
#include "core/island/presentation/IslandWidgetID.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"
#include "ui/islandsettings/IslandSettingSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace norv {

namespace {

// The preview canvas is never lower than this (the island's idle size plus margins is less).
constexpr int kPreviewMinimumHeight = 260;
// syncSources draws the rows of sources that are not implemented at this opacity.
constexpr double kUnsupportedOpacity = 0.45;

/** A section: a card with a bold heading and, when given, a hint below it. */
QFrame *section(QWidget *parent, const QString &name, const QString &heading,
                const std::optional<QString> &hint, QVBoxLayout **content)
{
    // The card's object name is set before the layout, so it can be found by name.
    QFrame *card = ScreenParts::card(parent);
    card->setObjectName(name);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    // An empty heading adds no title row; the apply-mode and preview cards pass one.
    if (!heading.isEmpty())
        layout->addWidget(ScreenParts::title(heading, card, 1.15));
    if (hint)
        layout->addWidget(ScreenParts::caption(*hint, card, 0.85));
    *content = layout;
    return card;
}

// Recolours only WindowText in a copy of the label's palette, leaving its other roles alone.
void colorText(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QString chipStyle(bool selected)
{
    QColor fill = NorvTheme::accent();
    // The selected chip gets a stronger accent wash (0.18 alpha) than the others (0.05).
    fill.setAlphaF(selected ? 0.18f : 0.05f);
    // The alpha is written as a 0–1 fraction with two decimals, for example "0.18".
    return QStringLiteral("QPushButton { background-color: rgba(%1, %2, %3, %4); border: none;"
                          " border-radius: 10px; padding: 4px 10px; }")
        .arg(fill.red())
        .arg(fill.green())
        .arg(fill.blue())
        .arg(fill.alphaF(), 0, 'f', 2);
}

QIcon swatch(const QColor &color)
{
    // 28×16 matches the icon size addColorPicker gives its buttons, so the swatch is shown
    // unscaled.
    QPixmap pixmap(28, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

double component(double value)
{
    // Clamps stored components into the range QColor accepts: 1.4 becomes 1, -0.2 becomes 0, and
    // NaN becomes 0.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

} // namespace

DynamicIslandSettingsView::DynamicIslandSettingsView(Services services, const QLocale &locale,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_locale(locale)
{
    setObjectName(QStringLiteral("dynamicIslandSettingsView"));
    Q_ASSERT(m_services.island);

    // Every card is a child of the scrolling page, not of this widget directly.
    auto *page = ScreenParts::scrollingPage(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // The order of these calls is the visual order from top to bottom.
    column->addWidget(buildHeader(page));
    column->addWidget(buildApplyMode(page));
    column->addWidget(buildPreview(page));
    column->addWidget(buildEventSources(page));
    column->addWidget(buildCalendars(page));
    column->addWidget(buildBehavior(page));
    column->addWidget(buildWidgets(page));
    column->addWidget(buildAppearance(page));
    column->addWidget(buildPlacement(page));
    column->addWidget(buildButtons(page));
    // The stretch keeps the cards packed at the top when the window is taller than they are.
    column->addStretch(1);

    DynamicIslandConfiguration &island = *m_services.island;
    // Every draft edit, including those made through this screen, rewrites all controls from the
    // configuration.
    connect(&island, &DynamicIslandConfiguration::draftDidChange, this,
            &DynamicIslandSettingsView::syncFromDraft);
    connect(&island, &DynamicIslandConfiguration::pendingChangesChanged, this,
            &DynamicIslandSettingsView::syncApplyState);
    connect(&island, &DynamicIslandConfiguration::liveApplyEnabledChanged, this,
            &DynamicIslandSettingsView::syncApplyState);
    // Without an app configuration, the autostart toggle stays disabled and reads as off.
    if (m_services.appConfig) {
        connect(m_services.appConfig, &AppConfiguration::dynamicIslandAutostartChanged, this,
                &DynamicIslandSettingsView::syncFromDraft);
    }
    // This runs after every builder because it touches member widgets created by all of them.
    syncFromDraft();
    // The pill shows "inactive" until the queued refreshRunning below asks the real state.
    setRunning(false);
    // The screen may be built while the application is still launching: the controller and
    // the event sources are asked only once the event loop runs (still before the first paint).
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshStatuses();
            if (m_services.watchProviderStatuses)
                m_services.watchProviderStatuses(this, [this] { refreshStatuses(); });
            refreshRunning();
        },
        Qt::QueuedConnection);
}

void DynamicIslandSettingsView::refreshStatuses()
{
    // With no provider function, the list is empty and syncSources judges each source against that
    // empty list.
    m_statuses = m_services.providerStatuses ? m_services.providerStatuses()
                                             : QList<SystemEventProviderStatus>{};
    syncSources();
}

QString DynamicIslandSettingsView::tr(const QString &key) const
{
    return L10n::tr(key, m_locale);
}

QString DynamicIslandSettingsView::hoverDelayText(double seconds, const QLocale &locale)
{
    // A NaN or infinite delay is shown as 0 seconds, not passed to the formatter.
    return L10n::format(L10n::tr(QStringLiteral("island.duration.seconds"), locale),
                        {std::isfinite(seconds) ? seconds : 0.0}, locale);
}

QString DynamicIslandSettingsView::autoCollapseText(double seconds, const QLocale &locale)
{
    // Zero, a negative value or a non-finite value means no auto collapse and shows the "off"
    // text. Example: 0 gives "off", and 7.9 gives the seconds text for 7.
    if (!std::isfinite(seconds) || seconds <= 0)
        return L10n::tr(QStringLiteral("island.autoCollapse.off"), locale);
    return secondsText(seconds, locale);
}

QString DynamicIslandSettingsView::secondsText(double seconds, const QLocale &locale)
{
    // Whole seconds of a stored value that may be anything: saturate instead of converting an
    // out-of-range double to an integer.
    double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0.0;
    // Example: 1e12 saturates to INT_MAX, and -3.7 truncates to -3 before the conversion.
    whole = std::clamp(whole, double(std::numeric_limits<int>::min()),
                       double(std::numeric_limits<int>::max()));
    return L10n::format(L10n::tr(QStringLiteral("island.autoCollapse.seconds"), locale),
                        {int(whole)}, locale);
}

QColor DynamicIslandSettingsView::colorFrom(double red, double green, double blue)
{
    // Each component is sanitized separately, so one bad stored value does not discard the others.
    return QColor::fromRgbF(float(component(red)), float(component(green)), float(component(blue)));
}

QString DynamicIslandSettingsView::screenTitle(const ScreenListEntry &entry, const QLocale &locale)
{
    // Only built-in screens get the localized built-in suffix after a middle dot.
    if (!entry.builtIn)
        return entry.name;
    return entry.name + QStringLiteral(" · ") +
           L10n::tr(QStringLiteral("island.display.builtIn"), locale);
}

QWidget *DynamicIslandSettingsView::buildHeader(QWidget *page)
{
    auto *header = new QWidget(page);
    header->setObjectName(QStringLiteral("islandHeader"));
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The detail area already heads every screen with its navigation title
    // ("nav.dynamicIsland"), so the header starts with the subtitle.
    layout->addWidget(ScreenParts::caption(tr(QStringLiteral("island.subtitle")), header, 1.0));

    auto *row = new QHBoxLayout;
    m_enable = new QCheckBox(tr(QStringLiteral("island.enable")), header);
    m_enable->setObjectName(QStringLiteral("islandEnable"));
    // switchIsland both writes the flag and applies it, unlike the other toggles.
    connect(m_enable, &QCheckBox::toggled, this, &DynamicIslandSettingsView::switchIsland);
    m_statusPill = new QLabel(header);
    m_statusPill->setObjectName(QStringLiteral("islandStatusPill"));
    // The inactive pill takes the theme's secondary colour: taken again after a theme switch.
    NorvTheme::followPalette(m_statusPill, [this](QWidget *, const QPalette &palette) {
        colorText(m_statusPill,
                  m_running ? NorvTheme::success() : NorvTheme::secondaryText(palette));
    });
    row->addWidget(m_enable);
    row->addSpacing(12);
    row->addWidget(m_statusPill);
    row->addStretch(1);
    layout->addLayout(row);
    return header;
}

QWidget *DynamicIslandSettingsView::buildApplyMode(QWidget *page)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card =
        section(page, QStringLiteral("islandApplyMode"), QString(), std::nullopt, &layout);
    m_liveApply = new QCheckBox(tr(QStringLiteral("island.liveApply")), card);
    m_liveApply->setObjectName(QStringLiteral("islandLiveApply"));
    // liveApplyEnabledChanged then calls syncApplyState, which sets this box again with its
    // signals blocked.
    connect(m_liveApply, &QCheckBox::toggled, this,
            [this](bool on) { m_services.island->setLiveApplyEnabled(on); });
    layout->addWidget(m_liveApply);
    m_manualHint = ScreenParts::caption(tr(QStringLiteral("island.manualApply.hint")), card, 0.85);
    m_manualHint->setObjectName(QStringLiteral("islandManualApplyHint"));
    layout->addWidget(m_manualHint);
    m_pendingLine =
        ScreenParts::caption(tr(QStringLiteral("island.pendingChanges")), card, 0.85, false);
    m_pendingLine->setObjectName(QStringLiteral("islandPendingChanges"));
    // Accent colour makes the pending-changes line stand out from the gray hint above it.
    colorText(m_pendingLine, NorvTheme::accent());
    layout->addWidget(m_pendingLine);
    return card;
}

QWidget *DynamicIslandSettingsView::buildPreview(QWidget *page)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card = section(page, QStringLiteral("islandPreview"), QString(), std::nullopt, &layout);
    // The frame keeps the preview canvas's least height, also for a screen built without it.
    m_previewSlot = new QFrame(card);
    m_previewSlot->setObjectName(QStringLiteral("islandPreviewSlot"));
    m_previewSlot->setMinimumHeight(kPreviewMinimumHeight);
    m_previewSlot->setFrameShape(QFrame::NoFrame);
    // The preview exists only when preview services are injected. Its configuration is always
    // replaced with this screen's own.
    if (m_services.preview) {
        DynamicIslandPreview::Services preview = *m_services.preview;
        preview.island = m_services.island;
        auto *slotLayout = new QVBoxLayout(m_previewSlot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_preview = new DynamicIslandPreview(std::move(preview), m_locale, m_previewSlot);
        slotLayout->addWidget(m_preview);
        // Demo steps change the preview's mode, and this connection moves the chip highlight with
        // them.
        connect(m_preview, &DynamicIslandPreview::modeChanged, this,
                &DynamicIslandSettingsView::setPreviewMode);
        // The preview runs a demo only when the generation number differs from the last one it
        // saw.
        connect(this, &DynamicIslandSettingsView::previewAnimationRequested, m_preview,
                &DynamicIslandPreview::setAnimationGeneration);
    }
    layout->addWidget(m_previewSlot);

    auto *chipsHost = new QWidget(card);
    auto *chips = new QHBoxLayout(chipsHost);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // One flat chip per presentation mode. Its label and object name both derive from the mode's
    // string.
    for (IslandPresentationMode mode : kAllIslandPresentationModes) {
        auto *chip =
            new QPushButton(tr(QStringLiteral("island.preview.mode.") + toString(mode)), chipsHost);
        chip->setObjectName(QStringLiteral("islandPreviewChip.") + toString(mode));
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, mode] { setPreviewMode(mode); });
        m_chips.insert(mode, chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    auto *chipScroll = new QScrollArea(card);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    // A scroll bar appears only when the window is too narrow for every chip: without it the
    // last chips could not be reached with a mouse wheel.
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidget(chipsHost);
    // The height reserves room for the horizontal scroll bar plus 4 px, so a bar that appears
    // never covers the chips.
    chipScroll->setFixedHeight(chipsHost->sizeHint().height() +
                               chipScroll->horizontalScrollBar()->sizeHint().height() + 4);
    layout->addWidget(chipScroll);

    m_play = new QPushButton(tr(QStringLiteral("island.preview.playAnimation")), card);
    m_play->setObjectName(QStringLiteral("islandPreviewPlay"));
    connect(m_play, &QPushButton::clicked, this, [this] {
        // Each click raises the number, so every click gets past the preview's equality check and
        // starts a demo.
        ++m_previewGeneration;
        emit previewAnimationRequested(m_previewGeneration);
    });
    auto *playRow = new QHBoxLayout;
    playRow->addWidget(m_play);
    playRow->addStretch(1);
    layout->addLayout(playRow);
    // Applies the chip styles once at build time; a mode change is emitted only if the stored mode
    // was not idle.
    setPreviewMode(IslandPresentationMode::idle);
    return card;
}

void DynamicIslandSettingsView::setPreviewMode(IslandPresentationMode mode)
{
    // Trace of a chip click for music: this stores music and calls the preview's setMode, which
    // emits modeChanged(music). That re-enters here with changed false, so the chips are restyled
    // and the preview returns early. The outer call then emits previewModeChanged exactly once.
    const bool changed = mode != m_previewMode;
    m_previewMode = mode;
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setStyleSheet(chipStyle(it.key() == mode));
    if (m_preview)
        m_preview->setMode(mode);
    if (changed)
        emit previewModeChanged(mode);
}

QWidget *DynamicIslandSettingsView::buildEventSources(QWidget *page)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card = section(page, QStringLiteral("islandEventSources"),
                           tr(QStringLiteral("island.eventSources")),
                           tr(QStringLiteral("island.eventSources.hint")), &layout);
    // One row per event source: a name, a note filled by syncSources, a warning caption, and a
    // switch.
    for (IslandEventSourceID id : kAllIslandEventSourceIDs) {
        const QString raw = toString(id);
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("islandSource.") + raw);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new QLabel(tr(islandEventSource::localizationKey(id)), row));
        auto *note = ScreenParts::caption(QString(), row, 0.8);
        note->setObjectName(QStringLiteral("islandSourceNote.") + raw);
        texts->addWidget(note);
        auto *unavailable =
            ScreenParts::caption(tr(QStringLiteral("island.event.unavailable")), row, 0.8, false);
        unavailable->setObjectName(QStringLiteral("islandSourceUnavailable.") + raw);
        colorText(unavailable, NorvTheme::warning());
        texts->addWidget(unavailable);
        line->addLayout(texts, 1);
        auto *toggle = new QCheckBox(row);
        toggle->setObjectName(QStringLiteral("islandSourceSwitch.") + raw);
        connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) {
            DynamicIslandConfiguration &island = *m_services.island;
            // With an activities service, the shared routine decides how the source is enabled.
            // Without one, only implemented sources are written, each through its own
            // configuration setter.
            if (m_services.activities) {
                islandEventSource::setEnabled(id, on, m_statuses, island, *m_services.activities);
                return;
            }
            if (!islandEventSource::isImplemented(id, m_statuses))
                return;
            switch (id) {
            case IslandEventSourceID::systemMetrics:
                island.setIslandEventSystemMetricsEnabled(on);
                break;
            case IslandEventSourceID::microphone:
                island.setIslandEventMicrophoneEnabled(on);
                break;
            case IslandEventSourceID::camera:
                island.setIslandEventCameraEnabled(on);
                break;
            case IslandEventSourceID::audioDevice:
                island.setIslandEventAudioDeviceEnabled(on);
                break;
            case IslandEventSourceID::media:
                island.setIslandEventMediaEnabled(on);
                break;
            case IslandEventSourceID::notification:
                island.setIslandEventNotificationsEnabled(on);
                break;
            }
        });
        line->addWidget(toggle, 0, Qt::AlignTop);
        // syncSources casts this effect back to QGraphicsOpacityEffect, so it must remain the
        // row's graphics effect.
        row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
        // These maps keyed by source id are what syncSources walks to update each row.
        m_sourceRows.insert(id, row);
        m_sourceSwitches.insert(id, toggle);
        m_sourceNotes.insert(id, note);
        m_sourceUnavailable.insert(id, unavailable);
        layout->addWidget(row);
    }
    return card;
}

QWidget *DynamicIslandSettingsView::buildCalendars(QWidget *page)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card =
        section(page, QStringLiteral("islandCalendars"), tr(QStringLiteral("island.calendars")),
                tr(QStringLiteral("island.calendars.hint")), &layout);
    // Calendar sources are handled entirely by their own section widget with the injected calendar
    // services.
    m_calendars = new IslandCalendarSourcesSection(m_services.calendars, m_locale, card);
    layout->addWidget(m_calendars);
    return card;
}

QCheckBox *DynamicIslandSettingsView::addToggle(QVBoxLayout *layout, QWidget *parent,
                                                const QString &key, std::function<bool()> read,
                                                std::function<void(bool)> write,
                                                const std::optional<QString> &note,
                                                const std::optional<QString> &subtitle)
{
    auto *toggle = new QCheckBox(tr(key), parent);
    toggle->setObjectName(QStringLiteral("islandToggle.") + key);
    // The initial state comes from the reader; the toggle's own signal connection is made only
    // afterwards.
    toggle->setChecked(read());
    connect(toggle, &QCheckBox::toggled, this, [write](bool on) { write(on); });
    layout->addWidget(toggle);
    // The subtitle goes before the note, and each is indented 24 px so it lines up under the
    // checkbox text.
    for (const std::optional<QString> &line : {subtitle, note}) {
        if (!line)
            continue;
        QLabel *caption = ScreenParts::caption(*line, parent, 0.8);
        caption->setContentsMargins(24, 0, 0, 0);
        layout->addWidget(caption);
    }
    // Keyed by localization key so syncFromDraft can re-read each toggle; a repeated key replaces
    // the earlier entry in both maps.
    m_toggles.insert(key, toggle);
    m_toggleReaders.insert(key, std::move(read));
    return toggle;
}

IslandSettingSlider *DynamicIslandSettingsView::addSlider(
    QVBoxLayout *layout, QWidget *parent, const QString &key, const std::optional<QString> &noteKey,
    double minimum, double step, int steps, std::function<double()> read,
    std::function<void(double)> write, std::function<QString(double)> format)
{
    std::optional<QString> note;
    if (noteKey)
        note = tr(*noteKey);
    // Only the note's key is translated here; the label key is translated too, and the value text
    // comes from the format callback.
    auto *row = new IslandSettingSlider(tr(key), note, {minimum, step, steps}, std::move(read),
                                        std::move(write), std::move(format), parent);
    row->setObjectName(QStringLiteral("islandSlider.") + key);
    layout->addWidget(row);
    // syncFromDraft calls refresh on every slider kept here.
    m_sliders.insert(key, row);
    return row;
}

QWidget *DynamicIslandSettingsView::buildBehavior(QWidget *page)
{
    DynamicIslandConfiguration *island = m_services.island;
    AppConfiguration *app = m_services.appConfig;
    // The format lambdas capture this locale copy by value, not the view.
    const QLocale locale = m_locale;
    QVBoxLayout *layout = nullptr;
    QFrame *card = section(page, QStringLiteral("islandBehavior"),
                           tr(QStringLiteral("island.behavior")), std::nullopt, &layout);
    addToggle(
        layout, card, QStringLiteral("island.hoverExpands"),
        [island] { return island->islandHoverExpands(); },
        [island](bool on) { island->setIslandHoverExpands(on); });
    addToggle(
        layout, card, QStringLiteral("island.clickExpands"),
        [island] { return island->islandClickExpands(); },
        [island](bool on) { island->setIslandClickExpands(on); });
    addToggle(
        layout, card, QStringLiteral("island.media.expandOnTrack"),
        [island] { return island->islandMediaExpandOnTrackChange(); },
        [island](bool on) { island->setIslandMediaExpandOnTrackChange(on); },
        tr(QStringLiteral("island.media.expandOnTrack.note")));
    QCheckBox *autostart = addToggle(
        layout, card, QStringLiteral("island.autostart"),
        [app] { return app && app->dynamicIslandAutostart(); },
        [app](bool on) {
            if (app)
                app->setDynamicIslandAutostart(on);
        });
    autostart->setEnabled(app != nullptr);

    addSlider(
        layout, card, QStringLiteral("island.hoverDelay"), std::nullopt, 0.0, 0.05, 30,
        [island] { return island->islandHoverDelaySeconds(); },
        [island](double value) { island->setIslandHoverDelaySeconds(value); },
        [locale](double value) { return hoverDelayText(value, locale); });
    // Zero on this slider shows as "off" through autoCollapseText, not as a duration.
    addSlider(
        layout, card, QStringLiteral("island.autoCollapse"), std::nullopt, 0.0, 1.0, 30,
        [island] { return island->islandAutoCollapseSeconds(); },
        [island](double value) { island->setIslandAutoCollapseSeconds(value); },
        [locale](double value) { return autoCollapseText(value, locale); });
    // Notification duration shows whole seconds only, through secondsText truncation.
    addSlider(
        layout, card, QStringLiteral("island.notificationDuration"), std::nullopt, 2.0, 1.0, 13,
        [island] { return island->islandNotificationDurationSeconds(); },
        [island](double value) { island->setIslandNotificationDurationSeconds(value); },
        [locale](double value) { return secondsText(value, locale); });
    addToggle(
        layout, card, QStringLiteral("island.multiActivity"),
        [island] { return island->islandMultiActivityEnabled(); },
        [island](bool on) { island->setIslandMultiActivityEnabled(on); });

    m_maxIconsRow = new QWidget(card);
    m_maxIconsRow->setObjectName(QStringLiteral("islandMaxIconsRow"));
    auto *stepperRow = new QHBoxLayout(m_maxIconsRow);
    stepperRow->setContentsMargins(0, 0, 0, 0);
    stepperRow->addWidget(new QLabel(tr(QStringLiteral("island.maxCompactIcons")), m_maxIconsRow),
                          1);
    m_maxIcons = new QSpinBox(m_maxIconsRow);
    m_maxIcons->setObjectName(QStringLiteral("islandMaxIcons"));
    // 1–5 is the same range syncFromDraft clamps the stored value into.
    m_maxIcons->setRange(1, 5);
    m_maxIcons->setSingleStep(1);
    // Writes every change straight to the draft; syncFromDraft sets the value with signals
    // blocked, so it does not write back.
    connect(m_maxIcons, &QSpinBox::valueChanged, this,
            [island](int value) { island->setIslandMaxCompactActivityIcons(value); });
    stepperRow->addWidget(m_maxIcons);
    layout->addWidget(m_maxIconsRow);
    return card;
}

QWidget *DynamicIslandSettingsView::buildWidgets(QWidget *page)
{
    DynamicIslandConfiguration *island = m_services.island;
    QVBoxLayout *layout = nullptr;
    QFrame *card =
        section(page, QStringLiteral("islandWidgets"), tr(QStringLiteral("island.widgets")),
                tr(QStringLiteral("island.widgets.hint")), &layout);
    // A getter and setter pair, as member-function pointers, lets a single loop bind every widget
    // toggle.
    struct Accessor
    {
        bool (DynamicIslandConfiguration::*get)() const;
        void (DynamicIslandConfiguration::*set)(bool);
    };
    const auto accessor = [](IslandWidgetID widget) -> Accessor {
        switch (widget) {
        case IslandWidgetID::time:
            return {&DynamicIslandConfiguration::islandWidgetShowsTime,
                    &DynamicIslandConfiguration::setIslandWidgetShowsTime};
        case IslandWidgetID::date:
            return {&DynamicIslandConfiguration::islandWidgetShowsDate,
                    &DynamicIslandConfiguration::setIslandWidgetShowsDate};
        case IslandWidgetID::cpu:
            return {&DynamicIslandConfiguration::islandWidgetShowsCPU,
                    &DynamicIslandConfiguration::setIslandWidgetShowsCPU};
        case IslandWidgetID::ram:
            return {&DynamicIslandConfiguration::islandWidgetShowsRAM,
                    &DynamicIslandConfiguration::setIslandWidgetShowsRAM};
        case IslandWidgetID::disk:
            return {&DynamicIslandConfiguration::islandWidgetShowsDisk,
                    &DynamicIslandConfiguration::setIslandWidgetShowsDisk};
        case IslandWidgetID::battery:
            return {&DynamicIslandConfiguration::islandWidgetShowsBattery,
                    &DynamicIslandConfiguration::setIslandWidgetShowsBattery};
        case IslandWidgetID::network:
            return {&DynamicIslandConfiguration::islandWidgetShowsNetwork,
                    &DynamicIslandConfiguration::setIslandWidgetShowsNetwork};
        case IslandWidgetID::temp:
            return {&DynamicIslandConfiguration::islandWidgetShowsTemperature,
                    &DynamicIslandConfiguration::setIslandWidgetShowsTemperature};
        case IslandWidgetID::music:
            // Music breaks out of the switch and is served by the return after it.
            break;
        }
        return {&DynamicIslandConfiguration::islandWidgetShowsMusic,
                &DynamicIslandConfiguration::setIslandWidgetShowsMusic};
    };
    for (IslandWidgetID widget : kAllIslandWidgetIDs) {
        const Accessor access = accessor(widget);
        // The temperature widget gets an explanatory note; the others show their raw identifier in
        // capitals as a subtitle.
        const QString subtitle = widget == IslandWidgetID::temp
                                     ? tr(QStringLiteral("island.widget.temp.note"))
                                     : toString(widget).toUpper();
        addToggle(
            layout, card, islandWidget::localizationKey(widget),
            [island, access] { return (island->*access.get)(); },
            [island, access](bool on) { (island->*access.set)(on); }, std::nullopt, subtitle);
    }
    return card;
}

QPushButton *DynamicIslandSettingsView::addColorPicker(QVBoxLayout *layout, QWidget *parent,
                                                       const QString &key, ColorTarget target)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr(key), parent), 1);
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("islandColor.") + key);
    // Matches the 28×16 pixmaps that swatch produces.
    button->setIconSize(QSize(28, 16));
    connect(button, &QPushButton::clicked, this, [this, target] { pickColor(target); });
    row->addWidget(button);
    layout->addLayout(row);
    // syncColors finds each button here by its target to set its swatch.
    m_colorButtons.insert(target, button);
    return button;
}

QWidget *DynamicIslandSettingsView::buildAppearance(QWidget *page)
{
    DynamicIslandConfiguration *island = m_services.island;
    const QLocale locale = m_locale;
    QVBoxLayout *layout = nullptr;
    QFrame *card = section(page, QStringLiteral("islandAppearance"),
                           tr(QStringLiteral("island.appearance")), std::nullopt, &layout);
    // The opacity values show two decimals and the pixel values none. A non-finite value is shown
    // as 0.
    const auto decimals = [locale](double value) {
        return L10n::format(QStringLiteral("%.2f"), {std::isfinite(value) ? value : 0.0}, locale);
    };
    const auto points = [locale](double value) {
        return L10n::format(QStringLiteral("%.0f"), {std::isfinite(value) ? value : 0.0}, locale);
    };

    addToggle(
        layout, card, QStringLiteral("island.style.liquidGlass"),
        [island] { return island->islandLiquidGlassEnabled(); },
        [island](bool on) { island->setIslandLiquidGlassEnabled(on); },
        tr(QStringLiteral("island.style.liquidGlass.note")));
    // The glass tint and the opacity are continuous settings: a hundredth per position.
    m_tintRow = addSlider(
        layout, card, QStringLiteral("island.style.liquidGlass.tint"),
        QStringLiteral("island.style.liquidGlass.tint.note"), 0.06, 0.01, 66,
        [island] { return island->islandLiquidGlassTintOpacity(); },
        [island](double value) { island->setIslandLiquidGlassTintOpacity(value); }, decimals);
    addColorPicker(layout, card, QStringLiteral("island.style.chromeColor"), ColorTarget::chrome);
    addColorPicker(layout, card, QStringLiteral("island.style.accentColor"), ColorTarget::accent);
    addColorPicker(layout, card, QStringLiteral("island.style.textColor"), ColorTarget::foreground);
    addSlider(
        layout, card, QStringLiteral("island.style.opacity"),
        QStringLiteral("island.style.opacity.note"), 0.15, 0.01, 85,
        [island] { return island->islandBackgroundOpacity(); },
        [island](double value) { island->setIslandBackgroundOpacity(value); }, decimals);
    addSlider(
        layout, card, QStringLiteral("island.style.radius"),
        QStringLiteral("island.style.compactAuto"), 12.0, 1.0, 20,
        [island] { return island->islandCornerRadius(); },
        [island](double value) { island->setIslandCornerRadius(value); }, points);
    addSlider(
        layout, card, QStringLiteral("island.style.expandedWidth"), std::nullopt, 280.0, 4.0, 110,
        [island] { return island->islandExpandedWidth(); },
        [island](double value) { island->setIslandExpandedWidth(value); }, points);
    addSlider(
        layout, card, QStringLiteral("island.style.expandedHeight"), std::nullopt, 160.0, 4.0, 50,
        [island] { return island->islandExpandedHeight(); },
        [island](double value) { island->setIslandExpandedHeight(value); }, points);
    addSlider(
        layout, card, QStringLiteral("island.style.animation"), std::nullopt, 0.15, 0.05, 13,
        [island] { return island->islandAnimationDuration(); },
        [island](double value) { island->setIslandAnimationDuration(value); },
        [locale](double value) { return hoverDelayText(value, locale); });
    return card;
}

QWidget *DynamicIslandSettingsView::buildPlacement(QWidget *page)
{
    DynamicIslandConfiguration *island = m_services.island;
    QVBoxLayout *layout = nullptr;
    QFrame *card = section(page, QStringLiteral("islandPlacement"),
                           tr(QStringLiteral("island.placement")), std::nullopt, &layout);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(tr(QStringLiteral("island.display")), card), 1);
    m_displayMode = new QComboBox(card);
    m_displayMode->setObjectName(QStringLiteral("islandDisplayMode"));
    // Each item stores the mode's string form, which is what syncFromDraft looks up with findData.
    m_displayMode->addItem(tr(QStringLiteral("island.display.builtIn")),
                           toString(IslandDisplayMode::builtIn));
    m_displayMode->addItem(tr(QStringLiteral("island.display.main")),
                           toString(IslandDisplayMode::mainDisplay));
    m_displayMode->addItem(tr(QStringLiteral("island.display.specific")),
                           toString(IslandDisplayMode::specific));
    // Decodes the selected item's stored string back into a mode and writes it to the draft.
    connect(m_displayMode, &QComboBox::currentIndexChanged, this, [this, island](int) {
        island->setIslandDisplayMode(
            islandDisplayModeFromString(m_displayMode->currentData().toString()));
    });
    modeRow->addWidget(m_displayMode);
    layout->addLayout(modeRow);

    m_screenRow = new QWidget(card);
    m_screenRow->setObjectName(QStringLiteral("islandScreenRow"));
    auto *screenRow = new QHBoxLayout(m_screenRow);
    screenRow->setContentsMargins(0, 0, 0, 0);
    screenRow->addWidget(new QLabel(tr(QStringLiteral("island.display.pick")), m_screenRow), 1);
    m_screenPicker = new QComboBox(m_screenRow);
    m_screenPicker->setObjectName(QStringLiteral("islandScreenPicker"));
    // Screens are listed in the order the services give them, each with its id as item data.
    for (const ScreenListEntry &entry : m_services.screens)
        m_screenPicker->addItem(screenTitle(entry, m_locale), QVariant::fromValue(entry.id));
    connect(m_screenPicker, &QComboBox::currentIndexChanged, this, [this, island](int index) {
        // Index -1 means nothing is selected, and it writes no display id.
        if (index < 0)
            return;
        island->setIslandDisplayID(m_screenPicker->itemData(index).value<quint32>());
    });
    screenRow->addWidget(m_screenPicker);
    layout->addWidget(m_screenRow);
    auto *note = ScreenParts::caption(tr(QStringLiteral("island.placement.notchNote")), card, 0.8);
    note->setObjectName(QStringLiteral("islandNotchNote"));
    layout->addWidget(note);
    return card;
}

QWidget *DynamicIslandSettingsView::buildButtons(QWidget *page)
{
    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("islandButtons"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_reset = new QPushButton(tr(QStringLiteral("island.reset")), bar);
    m_reset->setObjectName(QStringLiteral("islandReset"));
    connect(m_reset, &QPushButton::clicked, this, [this] {
        DynamicIslandConfiguration &island = *m_services.island;
        // Without live apply, the reset stays in the draft as pending changes until Apply. With
        // it, the change is pushed on and the status re-read.
        island.resetAppearanceToDefaults();
        if (island.liveApplyEnabled()) {
            if (m_services.applySettingsChange)
                m_services.applySettingsChange();
            refreshRunning();
        }
    });
    m_revert = new QPushButton(tr(QStringLiteral("island.revert")), bar);
    m_revert->setObjectName(QStringLiteral("islandRevert"));
    connect(m_revert, &QPushButton::clicked, this,
            [this] { m_services.island->revertPendingChanges(); });
    m_apply = new QPushButton(tr(QStringLiteral("island.apply")), bar);
    m_apply->setObjectName(QStringLiteral("islandApply"));
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_services.island->applyPendingChanges();
        // Applying can start or stop the island, so the status pill is refreshed right after.
        refreshRunning();
    });
    row->addWidget(m_reset);
    row->addStretch(1);
    row->addWidget(m_revert);
    row->addWidget(m_apply);
    return bar;
}

void DynamicIslandSettingsView::syncFromDraft()
{
    DynamicIslandConfiguration &island = *m_services.island;
    {
        // Blocking signals stops these programmatic updates from firing the write-back lambdas,
        // which would edit the draft again and emit draftDidChange.
        const QSignalBlocker quiet(m_enable);
        m_enable->setChecked(island.dynamicIslandEnabled());
    }
    for (auto it = m_toggles.cbegin(); it != m_toggles.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        // The reader stored next to the toggle gives its current draft value.
        it.value()->setChecked(m_toggleReaders.value(it.key())());
    }
    for (IslandSettingSlider *row : std::as_const(m_sliders))
        row->refresh();
    {
        const QSignalBlocker quiet(m_maxIcons);
        const qint64 icons = island.islandMaxCompactActivityIcons();
        // A stored count outside 1–5 is shown clamped. Example: 9 shows as 5. The draft keeps its
        // value until the user changes the box.
        m_maxIcons->setValue(int(std::clamp<qint64>(icons, 1, 5)));
    }
    // The icon limit only matters with multiple activities, and the tint only with liquid glass.
    m_maxIconsRow->setVisible(island.islandMultiActivityEnabled());
    m_tintRow->setVisible(island.islandLiquidGlassEnabled());
    {
        const QSignalBlocker quiet(m_displayMode);
        // An unknown stored mode makes findData return -1 and leaves no item selected.
        m_displayMode->setCurrentIndex(
            m_displayMode->findData(toString(island.islandDisplayMode())));
    }
    m_screenRow->setVisible(island.islandDisplayMode() == IslandDisplayMode::specific);
    {
        const QSignalBlocker quiet(m_screenPicker);
        const std::optional<quint32> id = island.islandDisplayID();
        // With no stored display id, or an id not in the list, the picker shows no selection.
        m_screenPicker->setCurrentIndex(id ? m_screenPicker->findData(QVariant::fromValue(*id))
                                           : -1);
    }
    syncColors();
    syncSources();
    syncApplyState();
}

void DynamicIslandSettingsView::syncSources()
{
    for (IslandEventSourceID id : kAllIslandEventSourceIDs) {
        // Availability comes from the latest provider statuses, so a source can turn unsupported
        // without any draft change.
        const bool supported = islandEventSource::isImplemented(id, m_statuses);
        m_sourceNotes.value(id)->setText(
            islandEventSource::limitationText(id, m_statuses, m_locale));
        m_sourceUnavailable.value(id)->setVisible(!supported);
        QCheckBox *toggle = m_sourceSwitches.value(id);
        {
            const QSignalBlocker quiet(toggle);
            // An unsupported source still shows its stored state, but its switch is disabled and
            // the row is dimmed.
            toggle->setChecked(islandEventSource::isEnabled(id, m_statuses, *m_services.island));
        }
        toggle->setEnabled(supported);
        auto *effect =
            static_cast<QGraphicsOpacityEffect *>(m_sourceRows.value(id)->graphicsEffect());
        effect->setOpacity(supported ? 1.0 : kUnsupportedOpacity);
    }
}

void DynamicIslandSettingsView::syncApplyState()
{
    const DynamicIslandConfiguration &island = *m_services.island;
    const bool live = island.liveApplyEnabled();
    const bool pending = island.pendingChanges();
    {
        const QSignalBlocker quiet(m_liveApply);
        m_liveApply->setChecked(live);
    }
    // With live apply, every edit takes effect at once, so the manual hint and the Revert and
    // Apply buttons are hidden. Example: live off with pending edits shows the hint and the
    // pending line, and enables both buttons.
    m_manualHint->setVisible(!live);
    m_pendingLine->setVisible(pending);
    m_revert->setVisible(!live);
    m_apply->setVisible(!live);
    m_revert->setEnabled(pending);
    m_apply->setEnabled(pending);
}

void DynamicIslandSettingsView::syncColors()
{
    const DynamicIslandConfiguration &island = *m_services.island;
    const auto show = [this](ColorTarget target, const ColorComponents &color) {
        // Each swatch is built from the sanitized components, so a bad stored colour shows
        // clamped, not invalid.
        m_colorButtons.value(target)->setIcon(
            swatch(colorFrom(color.red, color.green, color.blue)));
    };
    show(ColorTarget::chrome, island.islandChromeColor());
    show(ColorTarget::accent, island.islandAccentColor());
    show(ColorTarget::foreground, island.islandForegroundColor());
}

void DynamicIslandSettingsView::pickColor(ColorTarget target)
{
    DynamicIslandConfiguration &island = *m_services.island;
    ColorComponents current;
    QString key;
    switch (target) {
    case ColorTarget::chrome:
        current = island.islandChromeColor();
        key = QStringLiteral("island.style.chromeColor");
        break;
    case ColorTarget::accent:
        current = island.islandAccentColor();
        key = QStringLiteral("island.style.accentColor");
        break;
    case ColorTarget::foreground:
        current = island.islandForegroundColor();
        key = QStringLiteral("island.style.textColor");
        break;
    }
    const QColor initial = colorFrom(current.red, current.green, current.blue);
    std::optional<QColor> picked;
    // An injected picker replaces the modal QColorDialog; a cancelled dialog returns an invalid
    // colour, which leaves picked empty.
    if (m_services.pickColor) {
        picked = m_services.pickColor(initial, tr(key), this);
    } else {
        const QColor chosen = QColorDialog::getColor(initial, this, tr(key));
        if (chosen.isValid())
            picked = chosen;
    }
    if (!picked || !picked->isValid())
        return;
    // Whatever model the dialog answered in (HSV, CMYK, extended RGB), store sRGB components:
    // that is the colour space the island draws in.
    const QColor rgb = picked->toRgb();
    // Stored as the 0–1 float components of the RGB conversion.
    const ColorComponents stored{rgb.redF(), rgb.greenF(), rgb.blueF()};
    switch (target) {
    case ColorTarget::chrome:
        island.setIslandChromeColor(stored);
        break;
    case ColorTarget::accent:
        island.setIslandAccentColor(stored);
        break;
    case ColorTarget::foreground:
        island.setIslandForegroundColor(stored);
        break;
    }
}

void DynamicIslandSettingsView::switchIsland(bool on)
{
    DynamicIslandConfiguration &island = *m_services.island;
    // The setter writes only the draft, which is why the apply step below follows.
    island.setDynamicIslandEnabled(on);
    // Without live apply the switch would only reach the draft: apply it, and with it every
    // other pending edit, so the switch takes effect at once.
    if (!island.liveApplyEnabled())
        island.applyPendingChanges();
    // The app-level hook runs even with live apply, so the island can start or stop in response.
    if (m_services.applySettingsChange)
        m_services.applySettingsChange();
    refreshRunning();
}

void DynamicIslandSettingsView::setRunning(bool running)
{
    m_running = running;
    m_statusPill->setText(
        tr(running ? QStringLiteral("status.active") : QStringLiteral("status.inactive")));
    if (running)
        colorText(m_statusPill, NorvTheme::success());
    else
        colorText(m_statusPill, NorvTheme::secondaryText(QApplication::palette(m_statusPill)));
}

void DynamicIslandSettingsView::refreshRunning()
{
    // The watcher is registered once, on the first refresh, and m_watchingRunning keeps later
    // refreshes from registering it again.
    if (!m_watchingRunning && m_services.watchRunning) {
        m_watchingRunning = true;
        m_services.watchRunning(this, [this] { refreshRunning(); });
    }
    // With no isRunning callback the island counts as not running.
    setRunning(m_services.isRunning && m_services.isRunning());
    emit runningRefreshed();
}

void DynamicIslandSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the screen is shown the status is queried again, in case the island started or
    // stopped while it was hidden.
    refreshRunning();
}

} // namespace norv
