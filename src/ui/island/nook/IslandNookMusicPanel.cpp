/*
 * Builds the nook's music panel from child widgets: a cover label, title and artist labels, a row
 * of tool buttons named after their symbols, and a hidden extras area with output and applications
 * tabs. Setters cache the now-playing state, cover, outputs, chrome and metrics, and act only when
 * something changed. They call refresh to redraw the cover and relabel every widget,
 * rebuildOutputs to recreate the device rows, or applyStyle to set fonts and the style sheet.
 * Button clicks go through the act lambda, which checks m_actionsEnabled and uses the button's
 * objectName to pick an IslandMusicControls or IslandNookActions call. Panel-local state (extras
 * shown, selected tab) changes only through clicks and is applied by refresh.
 */
#include "ui/island/nook/IslandNookMusicPanel.h"

#include "core/common/L10n.h"
#include "core/island/presentation/IslandNookChoices.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace norv {

namespace {

// Turns chrome colour components into a QColor with the given opacity.
QColor rgba(const ColorComponents &c, double alpha = 1)
{
    return IslandSymbols::color(c.red, c.green, c.blue, alpha);
}

// The control row's symbols in display order. Each becomes a button's objectName, which both act
// and controlButton use as the button's identity.
const QStringList &controlSymbols()
{
    static const QStringList symbols{
        QStringLiteral("view-list"),           QStringLiteral("media-playlist-shuffle"),
        QStringLiteral("media-skip-backward"), QStringLiteral("media-playback-start"),
        QStringLiteral("media-skip-forward"),  QStringLiteral("computer-laptop")};
    return symbols;
}

} // namespace

IslandNookMusicPanel::IslandNookMusicPanel(IslandMusicControls controls, IslandNookActions actions,
                                           QWidget *parent)
    : QWidget(parent)
    , m_controls(std::move(controls))
    , m_actions(std::move(actions))
    , m_art(new QLabel(this))
    , m_titleLabel(new QLabel(this))
    , m_artistLabel(new QLabel(this))
    , m_extras(new QWidget(this))
    , m_outputTab(new QPushButton(m_extras))
    , m_applicationsTab(new QPushButton(m_extras))
    , m_outputBody(new QWidget(m_extras))
    , m_outputLayout(new QVBoxLayout(m_outputBody))
    , m_applicationsBody(new QWidget(m_extras))
    , m_applicationsIcon(new QLabel(m_applicationsBody))
    , m_applicationsTitle(new QLabel(m_applicationsBody))
    , m_applicationsDetail(new QLabel(m_applicationsBody))
{
    setAttribute(Qt::WA_TranslucentBackground);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Stretches above and below centre the title and artist vertically beside the cover.
    texts->addStretch();
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_artistLabel);
    texts->addStretch();
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(m_art);
    header->addLayout(texts, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (const QString &symbol : controlSymbols()) {
        auto *button = new QToolButton(this);
        button->setObjectName(symbol);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(18, 18));
        m_controlButtons.append(button);
        row->addWidget(button);
        // The play button is remembered so refresh can swap its shown symbol between play and
        // pause while its objectName stays media-playback-start.
        if (symbol == QStringLiteral("media-playback-start"))
            m_play = button;
    }

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    for (QPushButton *tab : {m_outputTab, m_applicationsTab}) {
        // Tabs are checkable for the checked style; refresh sets their checked state back from
        // m_tab after each click.
        tab->setCheckable(true);
        tabs->addWidget(tab);
    }
    tabs->addStretch();
    m_outputLayout->setContentsMargins(0, 0, 0, 0);
    m_outputLayout->setSpacing(2);
    auto *applications = new QHBoxLayout(m_applicationsBody);
    applications->setContentsMargins(0, 0, 0, 0);
    auto *applicationsTexts = new QVBoxLayout;
    applicationsTexts->addWidget(m_applicationsTitle);
    applicationsTexts->addWidget(m_applicationsDetail);
    applications->addWidget(m_applicationsIcon, 0, Qt::AlignTop);
    applications->addLayout(applicationsTexts, 1);
    auto *extras = new QVBoxLayout(m_extras);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->setSpacing(6);
    extras->addLayout(tabs);
    extras->addWidget(m_outputBody);
    extras->addWidget(m_applicationsBody);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(header);
    column->addLayout(row);
    column->addWidget(m_extras);
    column->addStretch();

    // Every control checks m_actionsEnabled as well as being disabled, so a programmatic
    // click() is as inert as a tap.
    const auto act = [this](const QString &symbol) {
        if (!m_actionsEnabled)
            return;
        // Play/pause toggles without bringForward; every other symbol first runs bringForward and
        // then its own call, if it has one.
        if (symbol == QStringLiteral("media-playback-start")) {
            IslandNookActions::run(m_controls.togglePlayPause);
            return;
        }
        IslandNookActions::run(m_actions.bringForward);
        if (symbol == QStringLiteral("view-list")) {
            IslandNookActions::run(m_actions.openMusicPlayer);
        } else if (symbol == QStringLiteral("media-skip-backward")) {
            IslandNookActions::run(m_controls.skipBackward);
        } else if (symbol == QStringLiteral("media-skip-forward")) {
            IslandNookActions::run(m_controls.skipForward);
        } else if (symbol == QStringLiteral("computer-laptop")) {
            // The laptop button toggles the extras, and refresh shows or hides them. Outputs are
            // refreshed only when the extras open.
            m_showExtras = !m_showExtras;
            if (m_showExtras)
                IslandNookActions::run(m_controls.refreshOutputs);
            refresh();
        }
    };
    for (QToolButton *button : std::as_const(m_controlButtons)) {
        const QString symbol = button->objectName();
        // Each lambda keeps a copy of act and of the button's symbol, so the dispatch does not
        // depend on the loop variable.
        connect(button, &QToolButton::clicked, this, [act, symbol] { act(symbol); });
    }
    // A click toggles the checkable tab by itself. refresh then resets both tabs from m_tab, so
    // with actions disabled the old tab stays checked, and clicking the current tab does not
    // uncheck it.
    connect(m_outputTab, &QPushButton::clicked, this, [this] {
        if (m_actionsEnabled)
            m_tab = IslandMusicPanelTab::output;
        refresh();
    });
    connect(m_applicationsTab, &QPushButton::clicked, this, [this] {
        if (m_actionsEnabled)
            m_tab = IslandMusicPanelTab::applications;
        refresh();
    });

    // Gives the child widgets their first fonts, colours, texts and icons before any setter runs.
    applyStyle();
    refresh();
}

void IslandNookMusicPanel::setNowPlaying(const std::optional<QString> &title,
                                         const std::optional<QString> &artist, bool isPlaying)
{
    // Unchanged now-playing data skips the refresh, which would otherwise redraw the cover pixmap.
    if (title == m_title && artist == m_artist && isPlaying == m_playing)
        return;
    m_title = title;
    m_artist = artist;
    m_playing = isPlaying;
    refresh();
}

void IslandNookMusicPanel::setArtwork(const QImage &artwork)
{
    // Images are compared by cacheKey, so handing over the same image again is skipped without
    // comparing pixels, while a different or modified image refreshes.
    if (artwork.cacheKey() == m_artwork.cacheKey())
        return;
    m_artwork = artwork;
    refresh();
}

void IslandNookMusicPanel::setOutputs(const QList<AudioOutputDevice> &devices,
                                      std::optional<quint32> defaultID)
{
    // Rows are recreated only when the device list or the default changes.
    if (devices == m_devices && defaultID == m_defaultID)
        return;
    m_devices = devices;
    m_defaultID = defaultID;
    rebuildOutputs();
}

void IslandNookMusicPanel::setChrome(const IslandChromeColors &chrome)
{
    if (chrome == m_chrome)
        return;
    m_chrome = chrome;
    // Chrome colours reach the style sheet, the device row icons, and the cover placeholder and
    // control icons, so all three passes run.
    applyStyle();
    rebuildOutputs();
    refresh();
}

void IslandNookMusicPanel::setActionsEnabled(bool enabled)
{
    // No equality check: the flag and every control are set on each call. Output rows created
    // later read the flag in rebuildOutputs.
    m_actionsEnabled = enabled;
    for (QToolButton *button : std::as_const(m_controlButtons))
        button->setEnabled(enabled);
    m_outputTab->setEnabled(enabled);
    m_applicationsTab->setEnabled(enabled);
    for (QPushButton *row : std::as_const(m_outputRows))
        row->setEnabled(enabled);
}

void IslandNookMusicPanel::setContentMetrics(const IslandContentMetrics &metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    // The body width decides the narrow fonts in applyStyle and the cover side in refresh.
    applyStyle();
    refresh();
}

double IslandNookMusicPanel::artSide() const
{
    return IslandNookChoices::musicArtSide(m_metrics.bodyWidth);
}

QString IslandNookMusicPanel::titleText() const
{
    // A present but empty title shows the untitled text, and an absent title shows the preview
    // title. A present but empty artist stays empty.
    if (m_title && m_title->isEmpty())
        return L10n::tr(QStringLiteral("island.activity.media.untitled"), locale());
    return m_title ? *m_title : L10n::tr(QStringLiteral("island.preview.music.title"), locale());
}

QString IslandNookMusicPanel::artistText() const
{
    return m_artist ? *m_artist : L10n::tr(QStringLiteral("island.preview.music.artist"), locale());
}

QToolButton *IslandNookMusicPanel::controlButton(const QString &symbol) const
{
    // Linear search over the row by objectName. A symbol not in controlSymbols returns null,
    // including media-playback-pause, because the play button keeps its start name.
    for (QToolButton *button : m_controlButtons) {
        if (button->objectName() == symbol)
            return button;
    }
    return nullptr;
}

QString IslandNookMusicPanel::playSymbol() const
{
    return m_playing ? QStringLiteral("media-playback-pause")
                     : QStringLiteral("media-playback-start");
}

QPushButton *IslandNookMusicPanel::tabButton(IslandMusicPanelTab tab) const
{
    return tab == IslandMusicPanelTab::output ? m_outputTab : m_applicationsTab;
}

QString IslandNookMusicPanel::applicationsText() const
{
    // Shows the current title even when it is empty; the system player text appears only when no
    // title is known.
    return m_title ? *m_title
                   : L10n::tr(QStringLiteral("island.nook.music.systemPlayer"), locale());
}

void IslandNookMusicPanel::changeEvent(QEvent *event)
{
    // A locale change re-reads every L10n text through refresh and recreates the device rows.
    if (event->type() == QEvent::LocaleChange) {
        rebuildOutputs();
        refresh();
    }
    QWidget::changeEvent(event);
}

void IslandNookMusicPanel::applyStyle()
{
    const QColor fg = rgba(m_chrome.foreground);
    const QColor accent = rgba(m_chrome.accent);
    // Below a body width of 360 the title and artist fonts shrink from 15 and 13 to 12 and 11
    // pixels.
    const bool narrow = m_metrics.bodyWidth < 360;
    QFont titleFont = font();
    titleFont.setPixelSize(narrow ? 12 : 15);
    titleFont.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(titleFont);
    QFont artistFont = font();
    artistFont.setPixelSize(narrow ? 11 : 13);
    m_artistLabel->setFont(artistFont);
    // One sheet for the whole panel gives labels, tool buttons and push buttons the foreground
    // colour. Checked push buttons, which are the selected tab, take the accent with an 18 %
    // accent background.
    setStyleSheet(
        QStringLiteral("QLabel { color: rgb(%1,%2,%3); }"
                       "QToolButton { border: none; color: rgb(%1,%2,%3); font-size: 15px; }"
                       "QPushButton { color: rgb(%1,%2,%3); border: none;"
                       " text-align: left; padding: 3px 8px; border-radius: 10px; }"
                       "QPushButton:checked { color: rgb(%4,%5,%6);"
                       " background: rgba(%4,%5,%6,0.18); }")
            .arg(fg.red())
            .arg(fg.green())
            .arg(fg.blue())
            .arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue()));
    // The artist label's own sheet dims it to 85 % opacity over the panel's QLabel colour.
    m_artistLabel->setStyleSheet(
        QStringLiteral("color: rgba(%1,%2,%3,0.85);").arg(fg.red()).arg(fg.green()).arg(fg.blue()));
}

void IslandNookMusicPanel::refresh()
{
    const QLocale lang = locale();
    const QColor fg = rgba(m_chrome.foreground);

    // The cover is redrawn on each refresh into a pixmap sized by the device pixel ratio, so it
    // stays sharp on high-density screens; its side follows the body width.
    const int side = qRound(artSide());
    m_art->setFixedSize(side, side);
    const qreal ratio = devicePixelRatioF();
    QPixmap art(QSize(side, side) * ratio);
    art.setDevicePixelRatio(ratio);
    art.fill(Qt::transparent);
    {
        QPainter painter(&art);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, side, side), 10, 10);
        // Everything drawn below, cover or placeholder, is clipped to a square with 10-pixel
        // rounded corners.
        painter.setClipPath(clip);
        if (!m_artwork.isNull()) {
            // Fill the square: scale by the larger factor and centre the overflow.
            const QSizeF scaled =
                QSizeF(m_artwork.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatioByExpanding);
            // Example: a 640 × 480 cover in a 64 side scales to about 85.3 × 64 and starts at x ≈
            // −10.7, so the clip trims equal slices left and right.
            const QRectF target((side - scaled.width()) / 2, (side - scaled.height()) / 2,
                                scaled.width(), scaled.height());
            painter.drawImage(target, m_artwork);
        } else {
            painter.fillRect(QRectF(0, 0, side, side), QColor(255, 255, 255, 24));
            const QString note = QStringLiteral("audio-x-generic");
            const QIcon placeholder = IslandSymbols::icon(note, fg, side / 2);
            // The placeholder mark takes the middle half of the square, 16 to 48 for a side of 64.
            // Without a themed icon, the symbol's fallback text is drawn there instead.
            const QRect mark(side / 4, side / 4, side / 2, side / 2);
            if (placeholder.isNull()) {
                QFont glyph = font();
                glyph.setPixelSize(side / 2);
                painter.setFont(glyph);
                painter.setPen(fg);
                painter.drawText(mark, Qt::AlignCenter, IslandSymbols::fallbackText(note));
            } else {
                placeholder.paint(&painter, mark);
            }
        }
    }
    m_art->setPixmap(art);

    m_titleLabel->setText(titleText());
    m_artistLabel->setText(artistText());

    for (QToolButton *button : std::as_const(m_controlButtons)) {
        // The play button shows pause while playing, and the other buttons show their own symbol.
        // The laptop button takes the accent colour while the extras are open.
        const QString symbol = button == m_play ? playSymbol() : button->objectName();
        const bool selected =
            button->objectName() == QStringLiteral("computer-laptop") && m_showExtras;
        IslandSymbols::decorate(button, symbol, selected ? rgba(m_chrome.accent) : fg, 18);
        // The tooltip is the symbol shown, so the play button's tooltip follows the playing state.
        button->setToolTip(symbol);
    }

    m_extras->setVisible(m_showExtras);
    m_outputTab->setText(L10n::tr(QStringLiteral("island.nook.music.output"), lang));
    m_applicationsTab->setText(L10n::tr(QStringLiteral("island.nook.music.applications"), lang));
    // The tab states and bodies always follow m_tab, which undoes the automatic toggle of a
    // clicked checkable tab.
    m_outputTab->setChecked(m_tab == IslandMusicPanelTab::output);
    m_applicationsTab->setChecked(m_tab == IslandMusicPanelTab::applications);
    m_outputBody->setVisible(m_tab == IslandMusicPanelTab::output);
    m_applicationsBody->setVisible(m_tab == IslandMusicPanelTab::applications);
    m_applicationsIcon->setPixmap(
        IslandSymbols::icon(QStringLiteral("view-media-playlist"), fg, 16).pixmap(16, 16));
    m_applicationsTitle->setText(L10n::tr(QStringLiteral("island.nook.music.nowPlayingApp"), lang));
    m_applicationsDetail->setText(applicationsText());
}

void IslandNookMusicPanel::rebuildOutputs()
{
    // A row's own tap can lead here (the service announces the new default at once), so the
    // old rows go later, not while one of them is still emitting clicked().
    for (QPushButton *row : std::as_const(m_outputRows)) {
        row->hide();
        // Each old row is hidden and taken out of the layout now, so it disappears at once even
        // though its deletion waits.
        m_outputLayout->removeWidget(row);
        row->deleteLater();
    }
    m_outputRows.clear();
    const QColor fg = rgba(m_chrome.foreground);
    for (const AudioOutputDevice &device : std::as_const(m_devices)) {
        auto *row = new QPushButton(m_outputBody);
        // A default of none marks no row; the device matching it gets the object-select marker
        // after its name.
        const bool isDefault = m_defaultID == device.id;
        const QIcon icon = IslandSymbols::icon(device.iconName(), fg, 16);
        row->setIcon(icon);
        // Without an icon, the row's text starts with the icon's fallback text and two spaces
        // instead.
        row->setText((icon.isNull()
                          ? IslandSymbols::fallbackText(device.iconName()) + QStringLiteral("  ")
                          : QString()) +
                     device.name +
                     (isDefault ? QStringLiteral("  ") +
                                      IslandSymbols::fallbackText(QStringLiteral("object-select"))
                                : QString()));
        // The default flag and the device id are kept as dynamic properties on the row.
        row->setProperty("isDefault", isDefault);
        row->setProperty("outputID", device.id);
        // New rows take the current actions flag, because setActionsEnabled only reaches rows that
        // existed when it ran.
        row->setEnabled(m_actionsEnabled);
        // The id is copied out because the click lambda outlives the loop's device reference.
        const quint32 id = device.id;
        connect(row, &QPushButton::clicked, this, [this, id] {
            if (!m_actionsEnabled)
                return;
            IslandNookActions::run(m_actions.bringForward);
            // setDefaultOutput may be unbound, and an empty function is not called.
            if (m_controls.setDefaultOutput)
                m_controls.setDefaultOutput(id);
        });
        m_outputLayout->addWidget(row);
        m_outputRows.append(row);
    }
}

} // namespace norv
