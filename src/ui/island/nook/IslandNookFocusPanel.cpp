/*
 * Builds the focus-timer panel from standard Qt widgets and keeps it in step with IslandNookStore,
 * which holds the mode, duration, remaining seconds and running state. User input is written to
 * the store. Each of the store's four focus signals calls refresh, which rewrites every text,
 * check state, the progress bar and the dial from the store, so the widgets keep no state of their
 * own. applyStyle sets the look (colours, icons, and the time font sized from the content metrics)
 * and runs again when the chrome or metrics change. refresh runs again on locale changes to
 * retranslate the texts.
 */
#include "ui/island/nook/IslandNookFocusPanel.h"

#include "core/common/L10n.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/presentation/IslandNookChoices.h"
#include "ui/island/nook/IslandFocusMinuteDial.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace norv {

namespace {

QColor rgba(const ColorComponents &c, double alpha = 1)
{
    return IslandSymbols::color(c.red, c.green, c.blue, alpha);
}

// Formats a colour as an rgba() string for the style sheet, with alpha as a fraction to three
// decimals, matching the fixed rgba values written in applyStyle.
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

} // namespace

IslandNookFocusPanel::IslandNookFocusPanel(IslandNookStore &store, IslandNookActions actions,
                                           QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_actions(std::move(actions))
    , m_concentration(new QPushButton(this))
    , m_break(new QPushButton(this))
    , m_time(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_dial(new IslandFocusMinuteDial(this))
    , m_startStop(new QPushButton(this))
    , m_sound(new QToolButton(this))
    , m_stopwatch(new QToolButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Top to bottom: the mode pills, the time, the progress bar, the dial and the button row, with
    // a stretch that keeps them at the top. refresh shows only one of the progress bar and the
    // dial at a time.
    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    // The pills are checkable, so a click toggles them by itself. The click handlers therefore
    // call refresh afterwards.
    for (QPushButton *pill : {m_concentration, m_break}) {
        pill->setCheckable(true);
        pill->setCursor(Qt::PointingHandCursor);
        pills->addWidget(pill);
    }
    pills->addStretch();

    m_time->setAlignment(Qt::AlignCenter);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_startStop, 1);
    buttons->addWidget(m_sound);
    buttons->addWidget(m_stopwatch);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(pills);
    column->addWidget(m_time);
    column->addWidget(m_progress);
    column->addWidget(m_dial);
    column->addLayout(buttons);
    column->addStretch();

    // Taps act only with actions enabled; disabled controls receive no taps at all, and the
    // checks below keep a programmatic click() just as inert.
    connect(m_concentration, &QPushButton::clicked, this, [this] {
        // refresh runs even when disabled or when the pill was already active. It resets both
        // check states from the store, undoing the toggle the button applied on its own.
        if (m_actionsEnabled)
            m_store.setFocusMode(IslandFocusMode::concentration);
        refresh();
    });
    connect(m_break, &QPushButton::clicked, this, [this] {
        if (m_actionsEnabled)
            m_store.setFocusMode(IslandFocusMode::breakTime);
        refresh();
    });
    connect(m_startStop, &QPushButton::clicked, this, [this] {
        if (!m_actionsEnabled)
            return;
        IslandNookActions::run(m_actions.bringForward);
        // The button toggles on the store's running state, not on its own label. bringForward runs
        // first.
        if (m_store.focusRunning())
            m_store.stopFocusTimer();
        else
            m_store.startFocusTimer();
    });
    connect(m_sound, &QToolButton::clicked, this, [this] {
        if (!m_actionsEnabled)
            return;
        IslandNookActions::run(m_actions.bringForward);
        IslandNookActions::run(m_actions.openSoundSettings);
    });
    connect(m_stopwatch, &QToolButton::clicked, this, [this] {
        if (!m_actionsEnabled)
            return;
        IslandNookActions::run(m_actions.bringForward);
        // Resets the duration to 25 minutes, and only while the timer is stopped, so a running
        // session keeps its length.
        if (!m_store.focusRunning())
            m_store.setFocusDurationMinutes(25);
    });
    connect(m_dial, &IslandFocusMinuteDial::minutesChanged, this, [this](int minutes) {
        // The dial has already moved when this fires, so a disabled panel must redraw it from the
        // store.
        if (m_actionsEnabled)
            m_store.setFocusDurationMinutes(minutes);
        else
            refresh(); // put the dial back on the stored minutes
    });

    // Any of the four focus signals triggers a full refresh, so it does not matter which value
    // changed.
    for (auto signal :
         {&IslandNookStore::focusModeChanged, &IslandNookStore::focusDurationMinutesChanged,
          &IslandNookStore::focusRemainingSecondsChanged, &IslandNookStore::focusRunningChanged})
        connect(&m_store, signal, this, &IslandNookFocusPanel::refresh);

    // Both run once so the panel shows the store's current state before any store signal arrives.
    applyStyle();
    refresh();
}

QPushButton *IslandNookFocusPanel::modeButton(IslandFocusMode mode) const
{
    // Any mode other than concentration maps to the break pill.
    return mode == IslandFocusMode::concentration ? m_concentration : m_break;
}

void IslandNookFocusPanel::setChrome(const IslandChromeColors &chrome)
{
    if (chrome == m_chrome)
        return;
    m_chrome = chrome;
    applyStyle();
}

void IslandNookFocusPanel::setActionsEnabled(bool enabled)
{
    m_actionsEnabled = enabled;
    // Disables all six interactive controls; the time label and progress bar stay as they are.
    for (QWidget *control : std::initializer_list<QWidget *>{m_concentration, m_break, m_dial,
                                                             m_startStop, m_sound, m_stopwatch})
        control->setEnabled(enabled);
}

void IslandNookFocusPanel::setContentMetrics(const IslandContentMetrics &metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    // The metrics only affect the time font size, so only the style is reapplied.
    applyStyle();
}

void IslandNookFocusPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QWidget::changeEvent(event);
}

void IslandNookFocusPanel::applyStyle()
{
    const QColor fg = rgba(m_chrome.foreground);
    const QColor accent = rgba(m_chrome.accent);
    QFont timeFont = font();
    // The pixel size for the time comes from IslandNookChoices, based on the body height.
    timeFont.setPixelSize(int(IslandNookChoices::focusTimeFontSize(m_metrics.bodyHeight)));
    timeFont.setWeight(QFont::DemiBold);
    timeFont.setStyleHint(QFont::SansSerif);
    m_time->setFont(timeFont);
    // %3, the full accent, is used both for the checked pill's text and for the progress chunk.
    setStyleSheet(QStringLiteral("QLabel { color: %1; }"
                                 "QPushButton { color: %2; background: rgba(255,255,255,0.08);"
                                 " border: none; border-radius: 12px; padding: 4px 12px; }"
                                 "QPushButton:checked { color: %3; background: %4; }"
                                 "QToolButton { background: rgba(255,255,255,0.08); border: none;"
                                 " border-radius: 12px; padding: 4px; }"
                                 "QProgressBar { background: rgba(255,255,255,0.12); border: none;"
                                 " border-radius: 3px; }"
                                 "QProgressBar::chunk { background: %3; border-radius: 3px; }")
                      .arg(css(fg), css(rgba(m_chrome.foreground, 0.82)), css(accent),
                           css(rgba(m_chrome.accent, 0.18))));
    m_dial->setAccent(accent);
    // The sound and stopwatch icons are tinted with the foreground, so a chrome change recolours
    // them too.
    IslandSymbols::decorate(m_sound, QStringLiteral("audio-speakers"), fg);
    IslandSymbols::decorate(m_stopwatch, QStringLiteral("chronometer"), fg);
}

void IslandNookFocusPanel::refresh()
{
    const QLocale lang = locale();
    const bool running = m_store.focusRunning();
    const qint64 minutes = m_store.focusDurationMinutes();
    const auto remaining = m_store.focusRemainingSeconds();

    m_concentration->setText(L10n::tr(QStringLiteral("island.nook.focus.concentration"), lang));
    m_break->setText(L10n::tr(QStringLiteral("island.nook.focus.break"), lang));
    m_concentration->setChecked(m_store.focusMode() == IslandFocusMode::concentration);
    m_break->setChecked(m_store.focusMode() == IslandFocusMode::breakTime);

    m_time->setText(IslandNookChoices::focusTimeText(remaining, minutes));

    // QProgressBar takes int. A total of 3e9, for example, gives a scale of about 0.716, so the
    // range becomes 0 to INT_MAX and the value is scaled alike, keeping the proportion.
    const qint64 total = IslandNookChoices::focusProgressTotal(minutes);
    // QProgressBar counts in int: a session beyond its range is shown in proportion.
    const double scale = total > std::numeric_limits<int>::max()
                             ? double(std::numeric_limits<int>::max()) / double(total)
                             : 1.0;
    m_progress->setRange(0, int(double(total) * scale));
    m_progress->setValue(
        int(double(IslandNookChoices::focusProgressValue(remaining, minutes)) * scale));
    // The progress bar shows only while running and the dial only while stopped.
    m_progress->setVisible(running);
    m_dial->setVisible(!running);
    {
        // Blocking signals keeps setMinutes from emitting minutesChanged, which would otherwise
        // write back to the store or refresh again. The minutes are clamped into int before the
        // cast.
        const QSignalBlocker block(m_dial);
        m_dial->setMinutes(int(std::clamp<qint64>(minutes, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max())));
    }

    // The label follows the running state, and the language comes from the same locale as the
    // other texts.
    m_startStop->setText(L10n::tr(running ? QStringLiteral("island.nook.focus.stop")
                                          : QStringLiteral("island.nook.focus.start"),
                                  lang));
}

} // namespace norv
