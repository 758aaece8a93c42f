/*
 * Draws the calendar panel for one month: a bold title, a seven-column day grid built once from
 * the month of the date given at construction, then the listed events or an empty label with an
 * authorization hint, and two buttons below. The setters store a value, return early when it is
 * unchanged, and otherwise repaint. setEvents also moves the buttons and asks for new geometry,
 * because the event list sets the panel's height. sizeHint, relayout and paintEvent all stack the
 * same heights from gridTop, gridBottom and listHeight, so the painted content, the size and the
 * button row stay aligned. Calling changeEvent(nullptr) reapplies the button texts and style; the
 * constructor and setChrome use it this way, as do real locale changes.
 */
#include "ui/island/nook/IslandNookCalendarPanel.h"

#include "core/common/L10n.h"
#include "core/island/presentation/IslandNookChoices.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace norv {

namespace {

// Heights of the vertical blocks. The title height plus a 6 px gap puts the grid top at 26.
constexpr double kTitleHeight = 20;
constexpr double kEventHeight = 32;
constexpr double kEmptyLabelHeight = 20;
constexpr double kHintHeight = 32;
constexpr double kButtonHeight = 26;

// Builds a QColor from chrome components through IslandSymbols, fully opaque unless an alpha is
// given.
QColor rgba(const ColorComponents &c, double alpha = 1)
{
    return IslandSymbols::color(c.red, c.green, c.blue, alpha);
}

} // namespace

// An invalid date falls back to January 1970, so monthCells always gets a real year and month.
// m_cells is built from m_year and m_month, which works only because those members are declared
// before it.
IslandNookCalendarPanel::IslandNookCalendarPanel(const QDate &today, IslandNookActions actions,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_today(today)
    , m_month(today.isValid() ? today.month() : 1)
    , m_year(today.isValid() ? today.year() : 1970)
    , m_cells(IslandNookChoices::monthCells(m_year, m_month))
    , m_access(new QPushButton(this))
    , m_newEvent(new QPushButton(this))
{
    // The widget paints no background of its own; only the drawn text, circles and buttons cover
    // what lies behind it.
    setAttribute(Qt::WA_TranslucentBackground);
    // Never squeezed below the drawn content: the host's scroll area scrolls instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Both buttons are flat and get their colour only from the style sheet that changeEvent
    // builds.
    for (QPushButton *button : {m_access, m_newEvent}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    // Each click first runs bringForward and then its own action. While actions are disabled the
    // handler does nothing, whatever the button's own enabled state is.
    connect(m_access, &QPushButton::clicked, this, [this] {
        if (!m_actionsEnabled)
            return;
        IslandNookActions::run(m_actions.bringForward);
        IslandNookActions::run(m_actions.chooseCalendarSources);
    });
    connect(m_newEvent, &QPushButton::clicked, this, [this] {
        if (!m_actionsEnabled)
            return;
        IslandNookActions::run(m_actions.bringForward);
        IslandNookActions::run(m_actions.newCalendarEvent);
    });
    // A null event runs only the text-and-style branch of changeEvent and skips
    // QWidget::changeEvent. The buttons therefore get their labels and accent style before the
    // first paint.
    changeEvent(nullptr);
}

void IslandNookCalendarPanel::setAuthorization(CalendarAuthorization authorization)
{
    // Authorization changes only the hint text, which is drawn in a fixed-height block, so a
    // repaint is enough and the layout does not move.
    if (authorization == m_authorization)
        return;
    m_authorization = authorization;
    update();
}

void IslandNookCalendarPanel::setEvents(const QList<IslandCalendarEvent> &events)
{
    // A new event list changes listHeight. The buttons are moved and the parent layout is told the
    // sizeHint changed before the repaint.
    if (events == m_events)
        return;
    m_events = events;
    relayout();
    updateGeometry();
    update();
}

void IslandNookCalendarPanel::setToday(const QDate &today)
{
    if (today == m_today)
        return;
    m_today = today;
    update();
}

void IslandNookCalendarPanel::setChrome(const IslandChromeColors &chrome)
{
    if (chrome == m_chrome)
        return;
    m_chrome = chrome;
    // The accent colour is part of the button style sheet, so the style is rebuilt here and not
    // only repainted.
    changeEvent(nullptr);
    update();
}

void IslandNookCalendarPanel::setActionsEnabled(bool enabled)
{
    // The flag gates the click handlers. Disabling the buttons also triggers the style's :disabled
    // rule, which draws the accent at 0.45 alpha.
    m_actionsEnabled = enabled;
    m_access->setEnabled(enabled);
    m_newEvent->setEnabled(enabled);
}

QString IslandNookCalendarPanel::monthTitle() const
{
    return IslandNookChoices::monthTitle(m_year, m_month, locale());
}

QList<IslandCalendarEvent> IslandNookCalendarPanel::listedEvents() const
{
    return IslandNookChoices::listedEvents(m_events);
}

QString IslandNookCalendarPanel::hintText() const
{
    // The hint is empty whenever any event exists, and paintEvent draws it only in the empty
    // state.
    if (!m_events.isEmpty())
        return {};
    return L10n::tr(IslandNookChoices::calendarHintKey(m_authorization), locale());
}

double IslandNookCalendarPanel::gridTop() const
{
    return kTitleHeight + 6;
}

double IslandNookCalendarPanel::gridBottom() const
{
    // Cells are rounded up to whole weeks. For example, 35 cells give (35+6)/7 = 5 rows, so the
    // bottom is 26 + 5·20 + 4·4 = 142. An empty cell list leaves the bottom at the grid top.
    const auto rows = (m_cells.size() + 6) / 7;
    if (rows == 0)
        return gridTop();
    return gridTop() + double(rows) * kCell + double(rows - 1) * kRowSpacing;
}

double IslandNookCalendarPanel::listHeight() const
{
    // With no events, the label and the hint block take 20 + 32 = 52 px. Otherwise each listed
    // event takes 32 px, so 3 events take 96 px.
    if (m_events.isEmpty())
        return kEmptyLabelHeight + kHintHeight;
    return double(listedEvents().size()) * kEventHeight;
}

QRectF IslandNookCalendarPanel::cellRect(qsizetype index) const
{
    // The seven columns share the width left after six 2 px gaps, and none is narrower than 10 px.
    // For a width of 320, columns are (320−12)/7 = 44 px. Index 9 is row 1, column 2, so it starts
    // at x = 2·46 = 92 and y = 26 + 24 = 50.
    const double columnWidth = std::max((width() - 6 * kColumnSpacing) / 7.0, 10.0);
    const auto row = index / 7;
    const auto column = index % 7;
    return QRectF(double(column) * (columnWidth + kColumnSpacing),
                  gridTop() + double(row) * (kCell + kRowSpacing), columnWidth, kCell);
}

QSize IslandNookCalendarPanel::sizeHint() const
{
    // The height stacks the grid, a 10 px gap, the list, an 8 px gap and the button row, rounded
    // up. The preferred width is always 320.
    return QSize(320, int(std::ceil(gridBottom() + 10 + listHeight() + 8 + kButtonHeight)));
}

void IslandNookCalendarPanel::relayout()
{
    // Uses the same offsets as sizeHint without the button row. The two buttons split the width
    // around the middle with a 4 px margin on each side. For a width of 320, access spans 0–156
    // and the new-event button spans 164–320.
    const int top = int(gridBottom() + 10 + listHeight() + 8);
    const int half = width() / 2;
    m_access->setGeometry(0, top, half - 4, int(kButtonHeight));
    m_newEvent->setGeometry(half + 4, top, width() - half - 4, int(kButtonHeight));
}

void IslandNookCalendarPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button widths follow the panel width, so they are placed again after every resize.
    relayout();
}

void IslandNookCalendarPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Emitted on every show, not just the first, so a listener can reload the data each time the
    // panel becomes visible.
    emit appeared();
}

void IslandNookCalendarPanel::changeEvent(QEvent *event)
{
    // The null-event path is the forced refresh. A locale change also retranslates the labels and
    // rebuilds the same style.
    if (!event || event->type() == QEvent::LocaleChange) {
        m_access->setText(L10n::tr(QStringLiteral("island.nook.calendar.access"), locale()));
        m_newEvent->setText(L10n::tr(QStringLiteral("island.nook.calendar.new"), locale()));
        const QColor accent = rgba(m_chrome.accent);
        const QString style = QStringLiteral("QPushButton { color: rgb(%1,%2,%3); border: none;"
                                             " text-align: left; }"
                                             "QPushButton:disabled { color: rgba(%1,%2,%3,0.45); }")
                                  .arg(accent.red())
                                  .arg(accent.green())
                                  .arg(accent.blue());
        m_access->setStyleSheet(style);
        m_newEvent->setStyleSheet(style);
        update();
    }
    if (event)
        QWidget::changeEvent(event);
}

void IslandNookCalendarPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fg = rgba(m_chrome.foreground);

    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(fg);
    painter.drawText(QRectF(0, 0, width(), kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     monthTitle());

    QFont dayFont = font();
    dayFont.setPixelSize(11);
    dayFont.setStyleHint(QFont::Monospace);
    painter.setFont(dayFont);
    // Cells holding 0 are blanks. They are not drawn, but they still use their index, so day 1
    // lands in the right weekday column.
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const int day = m_cells[i];
        if (day == 0)
            continue;
        const QRectF cell = cellRect(i);
        // Text and the today circle go in a kCell square centred in the column, so the circle
        // stays round however wide the columns get.
        const QRectF frame(cell.center().x() - kCell / 2, cell.top(), kCell, kCell);
        // Today is circled only when the shown month and year match. After setToday moves into
        // another month, no day is circled.
        const bool today = m_today.isValid() && m_today.year() == m_year &&
                           m_today.month() == m_month && m_today.day() == day;
        if (today) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(rgba(m_chrome.accent));
            painter.drawEllipse(frame);
        }
        painter.setPen(fg);
        painter.drawText(frame, Qt::AlignCenter, QString::number(day));
    }

    // The list starts 10 px under the grid, the same offset that sizeHint and relayout use.
    double y = gridBottom() + 10;
    QFont eventFont = font();
    eventFont.setPixelSize(12);
    eventFont.setWeight(QFont::DemiBold);
    QFont smallFont = font();
    smallFont.setPixelSize(11);
    if (!m_events.isEmpty()) {
        // Each event gets a 16 px title line elided at the panel width. Under it is a 14 px time
        // line at 70% opacity, together filling the 32 px from kEventHeight.
        for (const IslandCalendarEvent &event : listedEvents()) {
            painter.setFont(eventFont);
            painter.setPen(fg);
            painter.drawText(
                QRectF(0, y, width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(eventFont).elidedText(event.title, Qt::ElideRight, width()));
            painter.setFont(smallFont);
            painter.setPen(rgba(m_chrome.foreground, 0.7));
            painter.drawText(QRectF(0, y + 16, width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                             IslandNookChoices::eventTime(event, locale()));
            y += kEventHeight;
        }
        // Returning here skips the empty-state label and hint.
        return;
    }
    // The icon may be null. Then the empty label starts at the left edge instead of 20 px in.
    const QIcon icon = IslandSymbols::icon(QStringLiteral("x-office-calendar"), fg, 14);
    double left = 0;
    if (!icon.isNull()) {
        icon.paint(&painter, QRect(0, int(y + 3), 14, 14));
        left = 20;
    }
    painter.setFont(eventFont);
    painter.setPen(fg);
    painter.drawText(QRectF(left, y, width() - left, kEmptyLabelHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     L10n::tr(QStringLiteral("island.nook.calendar.empty"), locale()));
    painter.setFont(smallFont);
    painter.setPen(rgba(m_chrome.foreground, 0.7));
    // The hint wraps inside the 32 px block that listHeight reserves for it.
    painter.drawText(QRectF(0, y + kEmptyLabelHeight, width(), kHintHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hintText());
}

} // namespace norv
