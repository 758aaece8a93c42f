/*
 * Draws the nook's metric panel: an optional clock header over a grid of rounded tiles, painted
 * with QPainter. The tiles come from IslandNookChoices::monitorTiles, built from the settings,
 * dashboard and locale. The only child widgets are two LineCharts, one for the CPU card and one
 * for the RAM card. placeCharts moves each into the lower strip of its tile, or hides it when no
 * tile asks for it. Setters that change the tiles call rebuild, which recomputes m_tiles, the size
 * hint and the chart positions, while setters that only change colours or texts just repaint.
 * tileRects is the single layout source for placeCharts, sizeHint and paintEvent, so the charts
 * line up with the painted tiles.
 */
#include "ui/island/nook/IslandNookMonitorPanel.h"

#include "core/island/presentation/IslandFocusCompactCapsule.h"
#include "ui/common/charts/LineChart.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

// Fixed heights of each tile's title line and value line, and the vertical gap between title,
// value and sparkline. tileHeight, placeCharts and paintEvent all stack them in this same order.
constexpr double kTitleHeight = 16;
constexpr double kValueHeight = 24;
constexpr double kGap = 4;

// Chrome foreground at the given opacity, used for the header, tile titles, icons and values.
QColor foreground(const IslandChromeColors &chrome, double alpha = 1)
{
    return IslandSymbols::color(chrome.foreground.red, chrome.foreground.green,
                                chrome.foreground.blue, alpha);
}

} // namespace

IslandNookMonitorPanel::IslandNookMonitorPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Never squeezed below the drawn content: the host's scroll area scrolls instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Both charts exist for the widget's whole life and start hidden; placeCharts shows only those
    // whose tile is present.
    for (const auto which :
         {IslandNookMetricTile::Sparkline::cpu, IslandNookMetricTile::Sparkline::ram}) {
        // Scaled to their own series, from 1 % up, like the side panel's lines.
        auto *chart = new LineChart(LineChart::Style::compact, this);
        chart->setScale(0, 1, LineChart::Overflow::grow);
        chart->setLineWidth(2);
        chart->setColor(sparklineColor(which));
        chart->hide();
        (which == IslandNookMetricTile::Sparkline::cpu ? m_cpuChart : m_ramChart) = chart;
    }
    // Charts take the chrome and locale before the first rebuild, which may already place and show
    // them.
    applyChromeToCharts();
    rebuild();
}

void IslandNookMonitorPanel::setSettings(const DynamicIslandSettingsSnapshot &settings)
{
    // Equal settings skip the rebuild, so repeated feeds from the host do not recompute tiles.
    if (settings == m_settings)
        return;
    m_settings = settings;
    rebuild();
}

void IslandNookMonitorPanel::setDashboard(const MonitorDashboard &dashboard)
{
    if (dashboard == m_dashboard)
        return;
    m_dashboard = dashboard;
    rebuild();
}

void IslandNookMonitorPanel::setClockTexts(const QString &time, const QString &date)
{
    // The clock texts appear only in the painted header, whose height is fixed, so a repaint is
    // enough and no relayout is needed.
    if (time == m_time && date == m_date)
        return;
    m_time = time;
    m_date = date;
    update();
}

void IslandNookMonitorPanel::setHistories(const QList<double> &cpu, const QList<double> &ram)
{
    // No equality check: every history the host passes goes straight to the charts.
    m_cpuChart->setValues(cpu);
    m_ramChart->setValues(ram);
}

void IslandNookMonitorPanel::setChrome(const IslandChromeColors &chrome)
{
    if (chrome == m_chrome)
        return;
    m_chrome = chrome;
    applyChromeToCharts();
    update();
}

void IslandNookMonitorPanel::applyChromeToCharts()
{
    // The island is a dark surface of its own: the readings under the pointer take its colours,
    // not the application's theme.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, foreground(m_chrome));
    colours.setColor(QPalette::Window,
                     IslandSymbols::color(m_chrome.background.red, m_chrome.background.green,
                                          m_chrome.background.blue));
    for (LineChart *chart : {m_cpuChart, m_ramChart}) {
        chart->setPalette(colours);
        // Each chart also gets the panel's locale, and changeEvent reruns this on a locale change.
        chart->setLocale(locale());
    }
}

void IslandNookMonitorPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCharts();
}

void IslandNookMonitorPanel::placeCharts()
{
    // Both flags start false, so a chart whose tile is no longer in m_tiles is hidden by the final
    // setVisible calls.
    const QList<QRectF> rects = tileRects();
    bool cpuShown = false;
    bool ramShown = false;
    for (qsizetype i = 0; i < m_tiles.size() && i < rects.size(); ++i) {
        const IslandNookMetricTile::Sparkline which = m_tiles[i].sparkline;
        if (which == IslandNookMetricTile::Sparkline::none)
            continue;
        const QRectF inner = rects[i].adjusted(kPadding, kPadding, -kPadding, -kPadding);
        // The chart starts below the title, the value and two gaps, 16 + 4 + 24 + 4 = 48 under the
        // padded top, and is 26 high. In a 94-high card (74 of content plus 2 × 10 padding) it
        // therefore ends exactly at the bottom padding.
        const double top = inner.top() + kTitleHeight + kGap + kValueHeight + kGap;
        LineChart *chart = which == IslandNookMetricTile::Sparkline::cpu ? m_cpuChart : m_ramChart;
        chart->setGeometry(
            QRectF(inner.left(), top, inner.width(), kSparklineHeight).toAlignedRect());
        chart->show();
        (which == IslandNookMetricTile::Sparkline::cpu ? cpuShown : ramShown) = true;
    }
    m_cpuChart->setVisible(cpuShown);
    m_ramChart->setVisible(ramShown);
}

void IslandNookMonitorPanel::setContentMetrics(const IslandContentMetrics &metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    // bodyWidth sets both the column count and the size hint's width, so the layout is asked again
    // and the charts move to the new columns.
    updateGeometry();
    placeCharts();
    update();
}

void IslandNookMonitorPanel::changeEvent(QEvent *event)
{
    // Tile titles and values are built with the locale, so a locale change rebuilds them and
    // passes the new locale to the charts.
    if (event->type() == QEvent::LocaleChange) {
        applyChromeToCharts();
        rebuild();
    }
    QWidget::changeEvent(event);
}

void IslandNookMonitorPanel::rebuild()
{
    m_tiles = IslandNookChoices::monitorTiles(m_settings, m_dashboard, locale());
    updateGeometry();
    // placeCharts dereferences both charts, so it is skipped while m_cpuChart is still null.
    if (m_cpuChart)
        placeCharts();
    update();
}

int IslandNookMonitorPanel::columnCount() const
{
    // Columns follow the host-given body width, not the widget's current width.
    return IslandNookChoices::monitorColumns(m_metrics.bodyWidth);
}

bool IslandNookMonitorPanel::showsHeader() const
{
    return m_settings.widgetShowsTime || m_settings.widgetShowsDate;
}

double IslandNookMonitorPanel::tileHeight(const IslandNookMetricTile &tile) const
{
    double content = kTitleHeight + kGap + kValueHeight;
    if (tile.sparkline != IslandNookMetricTile::Sparkline::none)
        content += kGap + kSparklineHeight;
    // A compact tile needs 16 + 4 + 24 + 20 = 64 and is raised to 88; a sparkline card needs 94
    // and keeps it.
    return std::max(kMinTileHeight, content + 2 * kPadding);
}

QList<QRectF> IslandNookMonitorPanel::tileRects() const
{
    const int columns = columnCount();
    const double width = std::max(double(this->width()), 1.0);
    // Columns share the width left after the gaps, with at least 10 each. For a 400-wide panel
    // with 3 columns: (400 − 2 × 10) / 3 ≈ 126.7.
    const double columnWidth = std::max((width - (columns - 1) * kSpacing) / columns, 10.0);
    QList<QRectF> rects;
    // When time or date is shown the grid starts below the header and one spacing, at 26 + 10 =
    // 36.
    double y = showsHeader() ? kHeaderHeight + kSpacing : 0;
    // Tiles fill rows left to right, and every tile in a row takes the row's tallest height. A row
    // mixing a card (94) and a compact tile (88) is therefore 94 high.
    for (qsizetype start = 0; start < m_tiles.size(); start += columns) {
        double rowHeight = 0;
        const qsizetype end = std::min<qsizetype>(start + columns, m_tiles.size());
        for (qsizetype i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, tileHeight(m_tiles[i]));
        for (qsizetype i = start; i < end; ++i)
            rects.append(
                QRectF((columnWidth + kSpacing) * double(i - start), y, columnWidth, rowHeight));
        y += rowHeight + kSpacing;
    }
    return rects;
}

QColor IslandNookMonitorPanel::sparklineColor(IslandNookMetricTile::Sparkline which) const
{
    if (which == IslandNookMetricTile::Sparkline::cpu)
        return IslandSymbols::color(0.2, 0.78, 0.45); // the theme's success green
    const ColorComponents orange = IslandFocusCompactCapsule::kOrange;
    return IslandSymbols::color(orange.red, orange.green, orange.blue);
}

QSize IslandNookMonitorPanel::sizeHint() const
{
    const QList<QRectF> rects = tileRects();
    // The height is the lowest tile bottom, without the spacing added after the last row, or just
    // the header when there are no tiles. The width is the body width, not the current width.
    double height = showsHeader() ? kHeaderHeight : 0;
    for (const QRectF &r : rects)
        height = std::max(height, r.bottom());
    return QSize(int(m_metrics.bodyWidth), int(std::ceil(height)));
}

void IslandNookMonitorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (showsHeader()) {
        QFont timeFont = font();
        timeFont.setPixelSize(18);
        timeFont.setBold(true);
        painter.setFont(timeFont);
        painter.setPen(foreground(m_chrome));
        QRectF header(0, 0, width(), kHeaderHeight);
        if (m_settings.widgetShowsTime) {
            painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, m_time);
            // The date starts 10 past the time's advance, measured while the bold 18-pixel time
            // font is still set; without the time it starts at the left edge.
            header.setLeft(header.left() + painter.fontMetrics().horizontalAdvance(m_time) + 10);
        }
        if (m_settings.widgetShowsDate) {
            QFont dateFont = font();
            dateFont.setPixelSize(13);
            painter.setFont(dateFont);
            painter.setPen(foreground(m_chrome, 0.7));
            painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, m_date);
        }
    }

    const QList<QRectF> rects = tileRects();
    QFont titleFont = font();
    titleFont.setPixelSize(11);
    titleFont.setWeight(QFont::DemiBold);
    for (qsizetype i = 0; i < m_tiles.size() && i < rects.size(); ++i) {
        const IslandNookMetricTile &tile = m_tiles[i];
        const QRectF box = rects[i];
        QPainterPath background;
        background.addRoundedRect(box, 12, 12);
        // Each tile is a rounded rectangle of white at 6 % opacity over the translucent panel.
        painter.fillPath(background, QColor(255, 255, 255, qRound(0.06 * 255)));

        const QRectF inner = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        const QIcon icon = IslandSymbols::icon(tile.symbol, foreground(m_chrome, 0.8), 14);
        double textLeft = inner.left();
        // When the symbol has no icon the title starts at the tile's inner left; otherwise it
        // moves past the 14-pixel icon and a 4-pixel gap.
        if (!icon.isNull()) {
            icon.paint(&painter, QRect(int(inner.left()), int(inner.top() + 1), 14, 14));
            textLeft += 18;
        }
        painter.setFont(titleFont);
        painter.setPen(foreground(m_chrome, 0.8));
        painter.drawText(QRectF(textLeft, inner.top(), inner.right() - textLeft, kTitleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, tile.title);

        QFont valueFont = font();
        const bool card = tile.sparkline != IslandNookMetricTile::Sparkline::none;
        // Cards with a chart get a 20-pixel value, and compact tiles a 15-pixel value with a
        // monospace hint.
        valueFont.setPixelSize(card ? 20 : 15);
        valueFont.setBold(true);
        if (!card)
            valueFont.setStyleHint(QFont::Monospace);
        painter.setFont(valueFont);
        painter.setPen(foreground(m_chrome));
        const QRectF valueBox(inner.left(), inner.top() + kTitleHeight + kGap, inner.width(),
                              kValueHeight);
        painter.drawText(
            valueBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(valueFont).elidedText(tile.value, Qt::ElideRight, int(inner.width())));
    }
}

} // namespace norv
