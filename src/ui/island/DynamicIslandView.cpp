/*
 * Draws the island's content inside the chrome that IslandHostView supplies: the compact pill, the
 * nook's widget panel and dock, a device or notification card, or the activity list. The
 * constructor connects the change signal of each service that is present to a redraw. Mode changes
 * go through modeMaybeChanged and settings changes through settingsChanged; both refresh the nook
 * widgets, place the chrome unless the host sizes it, and re-evaluate the waveform timer, and a
 * mode change also starts the content fade. m_shownMode and m_shownKind hold the mode last acted
 * on, and painting, layout and tap handling read them rather than the live mode. The nook widgets
 * are created the first time a nook kind is shown; after that they are only hidden and shown.
 */
#include "ui/island/DynamicIslandView.h"

#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandContentMetrics.h"
#include "core/island/IslandPanelPlacement.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/presentation/CompactFocus.h"
#include "core/island/presentation/IslandChromeColors.h"
#include "core/island/presentation/IslandClock.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "ui/island/IslandSpringEasing.h"
#include "ui/island/nook/IslandNookBinding.h"
#include "ui/island/nook/IslandNookDockView.h"
#include "ui/island/nook/IslandNookPanelHost.h"
#include "ui/island/presentation/IslandArtworkProcessor.h"
#include "ui/island/presentation/IslandPillPainter.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

/** The dock and the gap above it, below the card in the nook modes. */
constexpr double kDockReserve =
    IslandLayoutMetrics::nookDockHeight + IslandLayoutMetrics::nookDockSpacing;
// Horizontal inset of the card's content from the card's edges; paintContent also uses 10 px at
// the top (below any notch band) and at the bottom.
constexpr double kCardInset = 16;
// Side of the square symbol on device and notification cards, vertically centred in the inset
// area.
constexpr int kCardSymbolSide = 22;
// Height of one row in the activity list: a title alone fills it, or a title takes the upper 19 px
// and the subtitle the lower 15 px.
constexpr double kRowHeight = 34;
/** The waveform's frame interval while it moves. */
constexpr int kWaveIntervalMs = 50;

// Converts ColorComponents to a QColor through IslandSymbols; an alpha of 1 gives an opaque
// colour.
QColor toColor(const ColorComponents &c, double alpha = 1)
{
    return IslandSymbols::color(c.red, c.green, c.blue, alpha);
}

// Draws the named symbol scaled to the box. When the icon yields no pixmap, it draws the symbol's
// fallback text at 80% of the box height with an 8 px minimum: an 18 px box gives int(14.4) = 14
// px.
void paintSymbol(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &color)
{
    const QIcon icon = IslandSymbols::icon(symbol, color, int(box.height()));
    const QPixmap pixmap = icon.pixmap(box.size().toSize());
    if (!pixmap.isNull()) {
        painter.drawPixmap(box.toAlignedRect(), pixmap);
        return;
    }
    // No icon theme: a glyph of the icon's size stands in.
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(std::max(8, int(box.height() * 0.8)));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, IslandSymbols::fallbackText(symbol));
    painter.restore();
}

} // namespace

// Order matters here: m_shownMode and m_shownKind are set before updateNook, so a view that starts
// in a nook mode builds its nook at once. The first chrome placement is never animated.
DynamicIslandView::DynamicIslandView(DynamicIslandViewServices services, QWidget *parent)
    : IslandHostView(parent)
    , m_services(std::move(services))
{
    // The nook's controls take the pointer; presses elsewhere go on to the window.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setLocale(m_services.locale);
    // Each tick advances the phase by 0.05 modulo 1, so one waveform cycle takes 20 ticks, which
    // is 1 s at 50 ms. Only the card rectangle is repainted.
    m_waveTimer = new QTimer(this);
    m_waveTimer->setInterval(kWaveIntervalMs);
    connect(m_waveTimer, &QTimer::timeout, this, [this] {
        m_wavePhase = std::fmod(m_wavePhase + 0.05, 1.0);
        update(cardRect().toAlignedRect());
    });
    // Keeps the nook's clip widgets and dock tracking the chrome while it animates or is resized
    // by the host.
    connect(this, &IslandHostView::chromeRectChanged, this, [this] { layoutNook(); });
    // The shown mode is taken directly with no fade; modeMaybeChanged would otherwise compare
    // against the default idle.
    m_shownMode = presentationMode();
    m_shownKind = modeContent().kind;
    connectServices();
    updateNook();
    if (!m_services.sizedByHost)
        placeOwnChrome(false);
}

DynamicIslandView::~DynamicIslandView() = default;

// Connects only the services that are non-null. The shared redraw re-evaluates the wave timer
// before repainting, because whether the waveform moves depends on now playing, activities and the
// other inputs read by pillContent.
void DynamicIslandView::connectServices()
{
    const auto redraw = [this] {
        updateWaveTimer();
        update();
    };
    if (IslandClock *clock = m_services.clock) {
        connect(clock, &IslandClock::timeStringChanged, this, redraw);
        connect(clock, &IslandClock::dateStringChanged, this, redraw);
    }
    if (SystemMonitorService *monitor = m_services.monitor)
        connect(monitor, &SystemMonitorService::dashboardChanged, this, redraw);
    if (NowPlayingSource *nowPlaying = m_services.nowPlaying) {
        // The nook panel receives now-playing text only after ensureNook has created it;
        // ensureNook copies the values once at creation, and this forwards later changes. Artwork
        // is pushed only when the source is a NowPlayingMonitor.
        connect(nowPlaying, &NowPlayingSource::islandNowPlayingDidChange, this, [this, redraw] {
            if (m_panelHost)
                m_panelHost->setNowPlaying(m_services.nowPlaying->title(),
                                           m_services.nowPlaying->artist(),
                                           m_services.nowPlaying->isPlaying());
            auto *monitor = qobject_cast<NowPlayingMonitor *>(m_services.nowPlaying);
            if (monitor && m_services.artwork)
                m_services.artwork->setArtwork(monitor->artwork());
            redraw();
        });
        // Pushes the current artwork once at connection time, so artwork already known before the
        // first change signal is shown.
        auto *monitor = qobject_cast<NowPlayingMonitor *>(nowPlaying);
        if (monitor && m_services.artwork)
            m_services.artwork->setArtwork(monitor->artwork());
    }
    if (IslandArtworkProcessor *artwork = m_services.artwork)
        connect(artwork, &IslandArtworkProcessor::artworkChanged, this, redraw);
    if (DynamicIslandConfiguration *config = m_services.islandConfig) {
        // An applied change counts only in the interactive view and a draft change only in the
        // preview, which matches the snapshot that settings() reads for each.
        connect(config, &DynamicIslandConfiguration::appliedDidChange, this, [this] {
            if (m_services.interactive && m_services.loadLiveData && m_services.nowPlaying)
                m_services.nowPlaying->refresh();
            if (m_services.interactive)
                settingsChanged();
        });
        connect(config, &DynamicIslandConfiguration::draftDidChange, this, [this] {
            if (!m_services.interactive)
                settingsChanged();
        });
    }
    if (IslandSystemEventViewModel *events = m_services.systemEvents)
        connect(events, &IslandSystemEventViewModel::snapshotChanged, this, redraw);
    // Both activity signals emit contentChanged, because the list rows and the banner texts in
    // modeContent come from them.
    if (DynamicIslandStateManager *activities = m_services.activityState) {
        connect(activities, &DynamicIslandStateManager::persistentActivitiesChanged, this,
                [this, redraw] {
                    emit contentChanged();
                    redraw();
                });
        connect(activities, &DynamicIslandStateManager::transientBannerChanged, this,
                [this, redraw] {
                    emit contentChanged();
                    redraw();
                });
    }
    if (IslandNookStore *store = m_services.nookStore) {
        connect(store, &IslandNookStore::focusRunningChanged, this, redraw);
        connect(store, &IslandNookStore::focusRemainingSecondsChanged, this, redraw);
        connect(store, &IslandNookStore::focusSessionTotalSecondsChanged, this, redraw);
        // A section change within the nook keeps the mode and layout and only re-fades the
        // content.
        connect(store, &IslandNookStore::selectedSectionChanged, this, [this] {
            // A new section is a new panel: fade it in like a mode change.
            startContentFade();
        });
    }
    // Only the interactive view follows the state machine; the preview's mode changes arrive
    // through setMode.
    if (IslandStateManager *interaction = m_services.interaction)
        connect(interaction, &IslandStateManager::presentationModeChanged, this, [this] {
            if (m_services.interactive)
                modeMaybeChanged();
        });
}

// Without a configuration, a default-constructed snapshot is returned.
DynamicIslandSettingsSnapshot DynamicIslandView::settings() const
{
    if (!m_services.islandConfig)
        return {};
    return m_services.interactive ? m_services.islandConfig->appliedSnapshot()
                                  : m_services.islandConfig->draftSnapshot();
}

// An interactive view with no state machine falls back to m_services.mode, the same as the
// preview.
IslandPresentationMode DynamicIslandView::presentationMode() const
{
    if (m_services.interactive && m_services.interaction)
        return m_services.interaction->presentationMode();
    return m_services.mode;
}

// Uses the host-supplied metrics when given, else the preview metrics computed from the current
// settings.
IslandLayoutMetrics DynamicIslandView::metrics() const
{
    if (m_services.metrics)
        return m_services.metrics();
    return IslandLayoutMetrics::preview(settings());
}

// Builds a fresh snapshot on every call. A null service leaves its fields at IslandCompactInput's
// defaults. hasMediaActivity is true when any persistent activity is of the media kind.
IslandCompactInput DynamicIslandView::compactInput() const
{
    IslandCompactInput input;
    input.settings = settings();
    if (const NowPlayingSource *nowPlaying = m_services.nowPlaying) {
        input.isPlaying = nowPlaying->isPlaying();
        input.title = nowPlaying->title();
    }
    if (const DynamicIslandStateManager *activities = m_services.activityState) {
        const QList<IslandActivity> persistent = activities->persistentActivities();
        input.hasMediaActivity =
            std::any_of(persistent.begin(), persistent.end(), [](const IslandActivity &a) {
                return a.kind == IslandActivityKind::media;
            });
        input.dominantActivity = activities->dominantCompactActivity(true);
    }
    if (const IslandNookStore *store = m_services.nookStore) {
        input.focusRunning = store->focusRunning();
        input.focusRemainingSeconds = store->focusRemainingSeconds();
        input.focusSessionTotalSeconds = store->focusSessionTotalSeconds();
        input.focusDurationMinutes = store->focusDurationMinutes();
    }
    if (const SystemMonitorService *monitor = m_services.monitor)
        input.dashboard = monitor->dashboard();
    if (const IslandClock *clock = m_services.clock) {
        input.timeString = clock->timeString();
        input.dateString = clock->dateString();
    }
    input.integratesNotch = metrics().integratesNotch;
    return input;
}

// Reads the live presentationMode(), not m_shownMode; modeMaybeChanged uses this to derive
// m_shownKind after it updates m_shownMode.
IslandModeContent DynamicIslandView::modeContent() const
{
    QList<IslandActivity> persistent;
    std::optional<IslandActivity> banner;
    if (const DynamicIslandStateManager *activities = m_services.activityState) {
        persistent = activities->persistentActivities();
        banner = activities->transientBanner();
    }
    // The live island names the notification that caused the card; the preview keeps its
    // fixed sample texts.
    return IslandModeContent::of(presentationMode(), viewLocale(), metrics().integratesNotch,
                                 persistent, banner, m_services.interactive);
}

IslandPillContent DynamicIslandView::pillContent() const
{
    return IslandPillContent::of(compactInput(), viewLocale());
}

// Stores the mode even when interactive, but acts on it only in the preview. Setting the same mode
// again does nothing.
void DynamicIslandView::setMode(IslandPresentationMode mode)
{
    if (mode == m_services.mode)
        return;
    m_services.mode = mode;
    if (!m_services.interactive)
        modeMaybeChanged();
}

// modeMaybeChanged returns early when the mode has not changed, so this repeats the nook update
// and an unanimated placement unconditionally, picking up new metrics or settings.
void DynamicIslandView::refresh()
{
    modeMaybeChanged();
    updateNook();
    if (!m_services.sizedByHost)
        placeOwnChrome(false);
    updateWaveTimer();
    update();
}

// In nook modes the card is the chrome minus the dock reserve, but it never drops below the
// smaller of the chrome height and the pill height. For example, with a reserve of 50 and a pill
// 36 high, a 70-high chrome gives max(20, 36) = 36 and a 300-high chrome gives 250.
QRectF DynamicIslandView::cardRect() const
{
    const QRectF chrome = chromeRect();
    if (!usesNookDock(m_shownMode) || chrome.isEmpty())
        return chrome;
    // The dock sits under the card; while the chrome grows from the pill the card keeps at
    // least the pill's height.
    const double floor = std::min(chrome.height(), metrics().compactSize.height);
    return QRectF(chrome.topLeft(),
                  QSizeF(chrome.width(), std::max(chrome.height() - kDockReserve, floor)));
}

// The dock's geometry is in its clip's coordinates; this translates it into view coordinates and
// crops it to the clip, so it returns only the part that is visible. m_dockClip exists whenever
// m_dock does, because ensureNook creates them together.
QRectF DynamicIslandView::dockRect() const
{
    if (!m_dock || m_shownKind != IslandModeContent::Kind::nook)
        return {};
    const QRectF clip = m_dockClip->geometry();
    return QRectF(m_dock->geometry()).translated(clip.topLeft()).intersected(clip);
}

QLocale DynamicIslandView::viewLocale() const
{
    return locale();
}

// The cached mode and kind are updated first because updateNook, placeOwnChrome, cardRect and the
// fade all read them.
void DynamicIslandView::modeMaybeChanged()
{
    const IslandPresentationMode mode = presentationMode();
    if (mode == m_shownMode)
        return;
    m_shownMode = mode;
    m_shownKind = modeContent().kind;
    updateNook();
    if (!m_services.sizedByHost)
        placeOwnChrome(m_services.animatesSizeChanges);
    startContentFade();
    updateWaveTimer();
    emit contentChanged();
    update();
}

// Unlike a mode change, this starts no content fade; only the chrome may animate, when
// animatesSizeChanges is set.
void DynamicIslandView::settingsChanged()
{
    updateNook();
    if (!m_services.sizedByHost)
        placeOwnChrome(m_services.animatesSizeChanges);
    updateWaveTimer();
    update();
}

// The target rectangle has the shown mode's size, placed within the view's size by
// IslandPanelPlacement. An animation is used only when asked for, when a spring is allowed, when a
// chrome is already placed (so the first placement snaps) and when the target differs from the
// current animation's target. Otherwise the chrome is set directly, if the rectangle differs or no
// animation is running.
void DynamicIslandView::placeOwnChrome(bool animated)
{
    const IslandLayoutMetrics m = metrics();
    const IslandSize size = m.size(m_shownMode);
    const QRectF target =
        IslandPanelPlacement::chromeRect(QSizeF(size.width, size.height), QSizeF(this->size()));
    const IslandChromeStyle style = IslandChromeStyle::from(settings(), m, m_shownMode);
    // An empty reduceMotion callback counts as motion allowed.
    const bool reduce = m_services.reduceMotion && m_services.reduceMotion();
    const std::optional<IslandSpring> spring =
        IslandAnimationPolicy::viewAnimation(settings(), reduce);
    if (animated && spring && !chromeRect().isEmpty() && target != targetChromeRect())
        animateChrome(target, style, IslandSpringEasing::durationMs(*spring));
    else if (target != chromeRect() || !isAnimating())
        setChrome(target, style);
}

// Any earlier fade is disconnected before it is stopped, so its finished handler cannot run and
// reset state for the new fade. Replacing the graphics effect with null also removes any panel
// fade left in place.
void DynamicIslandView::startContentFade()
{
    if (m_contentAnimation) {
        m_contentAnimation->disconnect(this);
        m_contentAnimation->stop();
        m_contentAnimation->deleteLater();
        m_contentAnimation = nullptr;
    }
    const bool reduce = m_services.reduceMotion && m_services.reduceMotion();
    const std::optional<IslandSpring> spring =
        IslandAnimationPolicy::viewAnimation(settings(), reduce);
    if (m_panelClip)
        m_panelClip->setGraphicsEffect(nullptr);
    // No spring (reduce motion, or too short a duration) means the new content appears at full
    // opacity immediately.
    if (!spring) {
        m_contentOpacity = 1;
        update();
        return;
    }
    m_contentOpacity = 0;
    // The nook's panels are widgets: they fade through an opacity effect that lives only as
    // long as the fade, so a resting nook paints without it.
    QGraphicsOpacityEffect *panelFade = nullptr;
    // Only nook content gets the widget effect; the other kinds fade through the painter's opacity
    // in paintContent. The effect is parented to the clip, which deletes it when the effect is
    // replaced.
    if (m_panelClip && m_shownKind == IslandModeContent::Kind::nook) {
        panelFade = new QGraphicsOpacityEffect(m_panelClip);
        panelFade->setOpacity(0);
        m_panelClip->setGraphicsEffect(panelFade);
    }
    m_contentAnimation = new QVariantAnimation(this);
    m_contentAnimation->setStartValue(0.0);
    m_contentAnimation->setEndValue(1.0);
    m_contentAnimation->setDuration(IslandSpringEasing::durationMs(*spring));
    m_contentAnimation->setEasingCurve(IslandSpringEasing::curve());
    connect(m_contentAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) {
                m_contentOpacity = std::clamp(value.toDouble(), 0.0, 1.0);
                // Reads the effect back from the clip instead of capturing panelFade, because the
                // effect may have been removed since the fade started; only an opacity effect is
                // updated.
                if (auto *fade = m_panelClip ? qobject_cast<QGraphicsOpacityEffect *>(
                                                   m_panelClip->graphicsEffect())
                                             : nullptr)
                    fade->setOpacity(m_contentOpacity);
                update();
            });
    // Ends at full opacity and drops the effect, so a resting nook paints without it.
    connect(m_contentAnimation, &QVariantAnimation::finished, this, [this] {
        m_contentOpacity = 1;
        if (m_panelClip)
            m_panelClip->setGraphicsEffect(nullptr);
        m_contentAnimation->deleteLater();
        m_contentAnimation = nullptr;
        update();
    });
    m_contentAnimation->start();
}

// Does nothing once created, and also when the nook store or the wall clock is missing; in that
// case updateNook leaves the nook out. The panel host and the dock each sit in their own
// translucent clip widget, whose geometry crops them.
void DynamicIslandView::ensureNook()
{
    if (m_panelHost || !m_services.nookStore || !m_services.wallClock)
        return;
    m_panelClip = new QWidget(this);
    m_panelClip->setAttribute(Qt::WA_TranslucentBackground);
    m_dockClip = new QWidget(this);
    m_dockClip->setAttribute(Qt::WA_TranslucentBackground);
    m_panelHost = new IslandNookPanelHost(
        *m_services.nookStore, *m_services.wallClock, m_services.actions,
        IslandNookBinding::musicControls(m_services.transport, m_services.outputs), m_panelClip);
    m_dock = new IslandNookDockView(*m_services.nookStore, m_services.actions, m_dockClip);
    IslandNookServices nook;
    nook.monitor = m_services.monitor;
    nook.clock = m_services.clock;
    // Null when the now-playing source is not a NowPlayingMonitor.
    nook.nowPlaying = qobject_cast<NowPlayingMonitor *>(m_services.nowPlaying);
    nook.artwork = m_services.artwork;
    nook.outputs = m_services.outputs;
    nook.calendar = m_services.calendar;
    IslandNookBinding::bind(*m_panelHost, nook);
    // Seeds the panel with current now-playing values, since the connected signal forwards only
    // later changes.
    if (m_services.nowPlaying)
        m_panelHost->setNowPlaying(m_services.nowPlaying->title(), m_services.nowPlaying->artist(),
                                   m_services.nowPlaying->isPlaying());
}

// While a nook kind is shown, every call re-pushes the settings, colours, enabled state and
// content metrics, then re-lays out. Outside the nook, widgets created earlier are only hidden.
void DynamicIslandView::updateNook()
{
    const bool nook = m_shownKind == IslandModeContent::Kind::nook;
    if (nook)
        ensureNook();
    if (!m_panelHost)
        return;
    if (nook) {
        const DynamicIslandSettingsSnapshot snapshot = settings();
        const IslandChromeColors colors = IslandChromeColors::from(snapshot);
        m_panelHost->setSettings(snapshot);
        m_panelHost->setChrome(colors);
        m_panelHost->setActionsEnabled(m_services.nookControlsEnabled);
        m_panelHost->setContentMetrics(IslandContentMetrics::forMode(metrics(), m_shownMode));
        m_dock->setSettings(snapshot);
        m_dock->setChrome(colors);
        m_dock->setActionsEnabled(m_services.nookControlsEnabled);
        layoutNook();
    }
    m_panelClip->setVisible(nook);
    m_dockClip->setVisible(nook);
}

// The panel host keeps the expanded body's size inside a clip that follows the card. Its top is
// max(expanded height minus body height, 0) + 9, so an expanded height of 200 with a body of 160
// gives 49, and it is centred horizontally on the expanded width.
void DynamicIslandView::layoutNook()
{
    if (!m_panelHost || m_shownKind != IslandModeContent::Kind::nook)
        return;
    const IslandLayoutMetrics m = metrics();
    const IslandContentMetrics body = IslandContentMetrics::forMode(m, m_shownMode);
    const QRectF card = cardRect();
    // The panel keeps its final size and is clipped by the card while the card grows.
    m_panelClip->setGeometry(card.toAlignedRect());
    const double top = std::max(m.expandedSize.height - m.expandedBodyHeight, 0.0) + 9;
    m_panelHost->setGeometry(
        QRectF((m.expandedSize.width - body.bodyWidth) / 2, top, body.bodyWidth, body.bodyHeight)
            .toAlignedRect());
    const QRectF chrome = chromeRect();
    // The dock's clip runs from the card's bottom plus the spacing down to the chrome's bottom,
    // and has zero height while the card fills the chrome, which hides the dock as the chrome
    // grows.
    const double dockTop = card.bottom() + IslandLayoutMetrics::nookDockSpacing;
    const QRectF dockBox(chrome.left(), dockTop, chrome.width(),
                         std::max(chrome.bottom() - dockTop, 0.0));
    m_dockClip->setGeometry(dockBox.toAlignedRect());
    // The dock's width is its size hint capped at the chrome width, and it is centred within the
    // clip.
    const double dockWidth = std::min<double>(m_dock->sizeHint().width(), chrome.width());
    m_dock->setGeometry(
        QRectF((chrome.width() - dockWidth) / 2, 0, dockWidth, IslandNookDockView::kHeight)
            .toAlignedRect());
}

// The waveform animates only while the view is visible, the pill is shown, and the pill's waveform
// is both shown and active. The lambda means pillContent is built only when the first two
// conditions hold. A timer that is already running is left alone rather than restarted.
void DynamicIslandView::updateWaveTimer()
{
    const bool moving =
        isVisible() && m_shownKind == IslandModeContent::Kind::compactPill && [this] {
            const IslandPillContent content = pillContent();
            return content.showsWaveform && content.waveformActive;
        }();
    if (moving && !m_waveTimer->isActive())
        m_waveTimer->start();
    else if (!moving)
        m_waveTimer->stop();
}

// Taps need an onTap callback, and the nook is excluded because its own controls take the pointer.
bool DynamicIslandView::takesTaps() const
{
    return m_services.onTap && m_shownKind != IslandModeContent::Kind::nook;
}

// An empty card and the nook (whose widgets draw themselves) paint nothing here. Every other path
// restores the painter before returning. The clip and opacity apply the content fade to everything
// drawn.
void DynamicIslandView::paintContent(QPainter &painter, const QRectF &card)
{
    if (card.isEmpty() || m_shownKind == IslandModeContent::Kind::nook)
        return;
    const DynamicIslandSettingsSnapshot snapshot = settings();
    const IslandChromeColors colors = IslandChromeColors::from(snapshot);
    const QColor foreground = toColor(colors.foreground);
    painter.save();
    painter.setClipRect(card);
    painter.setOpacity(m_contentOpacity);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (m_shownKind == IslandModeContent::Kind::compactPill) {
        IslandPillStyle style;
        style.foreground = foreground;
        style.font = font();
        style.wavePhase = m_wavePhase;
        if (m_services.artwork) {
            style.palette = m_services.artwork->palette(colors.accent);
            style.artwork = m_services.artwork->thumbnail();
        } else {
            style.palette = IslandArtworkPalette::from(std::nullopt, colors.accent);
        }
        QRectF pill = card;
        const IslandLayoutMetrics m = metrics();
        // With a notch, the pill's content is confined to a bottom strip of the floating pill's
        // height, limited to the card's height.
        if (m.integratesNotch) {
            // The floating pill hangs below the notch: its content sits in the bottom strip.
            const double height =
                std::min(IslandLayoutMetrics::compactFloatingPillHeight, card.height());
            pill.setTop(card.bottom() - height);
        }
        IslandPillPainter::paint(painter, pill, pillContent(), style);
        painter.restore();
        return;
    }

    const IslandModeContent content = modeContent();
    const IslandLayoutMetrics m = metrics();
    // On a notch the content starts below the notch band.
    const double bandTop = m.integratesNotch ? std::min(m.notchBandHeight, card.height() / 2) : 0;
    const QRectF inner = card.adjusted(kCardInset, bandTop + 10, -kCardInset, -10);
    QFont titleFont = font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    QFont bodyFont = font();
    bodyFont.setPixelSize(12);
    const QColor secondary = toColor(colors.foreground, 0.7);

    if (m_shownKind == IslandModeContent::Kind::activityList) {
        double y = inner.top();
        // Rows stack downward and stop when the next row would overrun the inner bottom by more
        // than 1 px. An inner area 100 high holds rows at 0 and 34; the row at 68 would end at
        // 102, which exceeds 101, so it is dropped.
        for (const IslandActivity &row : content.rows) {
            if (y + kRowHeight > inner.bottom() + 1)
                break;
            // The 18 px symbol is centred in the 34 px row, (34 − 18) / 2 = 8 px from the row's
            // top.
            const QRectF symbolBox(inner.left(), y + (kRowHeight - 18) / 2, 18, 18);
            paintSymbol(painter, symbolBox, row.iconName, foreground);
            const double textLeft = symbolBox.right() + 10;
            const double textWidth = inner.right() - textLeft;
            painter.setFont(titleFont);
            painter.setPen(foreground);
            const bool hasSubtitle = row.subtitle && !row.subtitle->isEmpty();
            // With a subtitle, the title is bottom-aligned in the upper 19 px; without one, it is
            // centred in the full row.
            const QRectF titleBox(textLeft, y, textWidth,
                                  hasSubtitle ? kRowHeight / 2 + 2 : kRowHeight);
            painter.drawText(
                titleBox, Qt::AlignLeft | (hasSubtitle ? Qt::AlignBottom : Qt::AlignVCenter),
                QFontMetricsF(titleFont).elidedText(row.title, Qt::ElideRight, textWidth));
            if (hasSubtitle) {
                painter.setFont(bodyFont);
                painter.setPen(secondary);
                painter.drawText(
                    QRectF(textLeft, y + kRowHeight / 2 + 2, textWidth, kRowHeight / 2 - 2),
                    Qt::AlignLeft | Qt::AlignTop,
                    QFontMetricsF(bodyFont).elidedText(*row.subtitle, Qt::ElideRight, textWidth));
            }
            y += kRowHeight;
        }
        painter.restore();
        return;
    }

    // Device and notification cards: the symbol, then the title and (notification) the body.
    const QRectF symbolBox(inner.left(), inner.center().y() - kCardSymbolSide / 2.0,
                           kCardSymbolSide, kCardSymbolSide);
    paintSymbol(painter, symbolBox, content.symbol, toColor(colors.accent));
    const double textLeft = symbolBox.right() + 12;
    const double textWidth = std::max(inner.right() - textLeft, 1.0);
    const QFontMetricsF titleMetrics(titleFont);
    // A card without a body centres its single elided title line in the full inset height.
    if (content.body.isEmpty()) {
        painter.setFont(titleFont);
        painter.setPen(foreground);
        painter.drawText(QRectF(textLeft, inner.top(), textWidth, inner.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(content.title, Qt::ElideRight, textWidth));
    } else {
        // The wrapped body is measured within the height left after the title and a 4 px gap, and
        // capped to that height. The title, gap and body are then centred as one block, clamped to
        // the inset top. For example, an inset 80 high with a title of 18 and a body of 30 puts
        // the block (80 − 18 − 4 − 30) / 2 = 14 px down.
        const double titleHeight = titleMetrics.height();
        const QRectF bodyBox(textLeft, 0, textWidth,
                             std::max(inner.height() - titleHeight - 4, 1.0));
        const QRectF bodyBounds = QFontMetricsF(bodyFont).boundingRect(
            bodyBox, Qt::TextWordWrap | Qt::AlignLeft, content.body);
        const double bodyHeight = std::min(bodyBounds.height(), bodyBox.height());
        const double blockTop =
            inner.top() + std::max((inner.height() - titleHeight - 4 - bodyHeight) / 2, 0.0);
        painter.setFont(titleFont);
        painter.setPen(foreground);
        painter.drawText(QRectF(textLeft, blockTop, textWidth, titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(content.title, Qt::ElideRight, textWidth));
        painter.setFont(bodyFont);
        painter.setPen(secondary);
        painter.drawText(QRectF(textLeft, blockTop + titleHeight + 4, textWidth, bodyHeight),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, content.body);
    }
    painter.restore();
}

// The system monitor is started only when it is not already running. The wave timer is re-checked
// because isVisible now holds.
void DynamicIslandView::showEvent(QShowEvent *event)
{
    IslandHostView::showEvent(event);
    if (m_services.loadLiveData) {
        if (m_services.monitor && !m_services.monitor->isRunning())
            m_services.monitor->start();
        if (m_services.nowPlaying)
            m_services.nowPlaying->refresh();
    }
    updateWaveTimer();
}

// Stops the waveform while hidden; showEvent restarts it if it is still needed.
void DynamicIslandView::hideEvent(QHideEvent *event)
{
    IslandHostView::hideEvent(event);
    m_waveTimer->stop();
}

// Placement depends on the view's size, so the chrome is re-placed without animation.
void DynamicIslandView::resizeEvent(QResizeEvent *event)
{
    IslandHostView::resizeEvent(event);
    if (!m_services.sizedByHost)
        placeOwnChrome(false);
}

// Hover is reported only in the non-interactive preview.
void DynamicIslandView::enterEvent(QEnterEvent *event)
{
    IslandHostView::enterEvent(event);
    if (!m_services.interactive && m_services.onHoverChanged)
        m_services.onHoverChanged(true);
}

void DynamicIslandView::leaveEvent(QEvent *event)
{
    IslandHostView::leaveEvent(event);
    if (!m_services.interactive && m_services.onHoverChanged)
        m_services.onHoverChanged(false);
}

void DynamicIslandView::mousePressEvent(QMouseEvent *event)
{
    // Taken here only when this card handles taps itself; otherwise the hosting window sees it.
    if (event->button() == Qt::LeftButton && takesTaps() &&
        cardRect().contains(event->position())) {
        // Records the press so that the matching release can complete the tap.
        m_pressed = true;
        event->accept();
        return;
    }
    event->ignore();
}

// A tap needs a recorded press plus a left-button release inside the card while taps are still
// taken; the mode may have turned into the nook in between. Any release after a recorded press is
// accepted and clears the flag even when it is not a tap, while releases with no recorded press
// are ignored so the window receives them.
void DynamicIslandView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && takesTaps() &&
                     cardRect().contains(event->position());
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    if (tap)
        m_services.onTap();
}

// A locale change alters the texts built with viewLocale, so listeners are told the content
// changed and the view repaints.
void DynamicIslandView::changeEvent(QEvent *event)
{
    IslandHostView::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        emit contentChanged();
        update();
    }
}

} // namespace norv
