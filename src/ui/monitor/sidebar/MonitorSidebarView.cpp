/*
 * Builds the side panel's content: a column of four captioned readouts (CPU, RAM, disk,
 * temperature), where CPU and RAM also get a sparkline of their history. Each dashboardChanged
 * from the monitor service triggers refresh(), which reads one dashboard snapshot and writes its
 * figures into the rows by position. Rows are also looked up by their title string for the
 * caption, value and sparkline accessors. When shown, the view starts the monitor service, and it
 * paints its own translucent rounded background.
 */
#include "ui/monitor/sidebar/MonitorSidebarView.h"

#include "core/common/L10n.h"

#include "core/monitor/SystemMonitorService.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/tray/TrayReadout.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace norv {

MonitorSidebarView::MonitorSidebarView(SystemMonitorService &monitor, const QLocale &locale,
                                       QWidget *parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_locale(locale)
{
    setObjectName(QStringLiteral("MonitorSidebarView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    // The order here matters: refresh() addresses rows by index 0 to 3, and only rows 0 and 1 get
    // a sparkline, which refresh() uses without a null check.
    addRow(QStringLiteral("cpu"), QStringLiteral("monitor.abbr.cpu"), true);
    addRow(QStringLiteral("ram"), QStringLiteral("monitor.abbr.ram"), true);
    addRow(QStringLiteral("disk"), QStringLiteral("monitor.abbr.disk"), false);
    addRow(QStringLiteral("temperature"), QStringLiteral("monitor.abbr.temperature"), false);
    layout->addStretch(1);

    // The initial refresh() comes after all four rows exist, so the panel shows the current
    // dashboard at once rather than empty values until the next sample.
    connect(&m_monitor, &SystemMonitorService::dashboardChanged, this,
            &MonitorSidebarView::refresh);
    refresh();
}

void MonitorSidebarView::setLocale(const QLocale &locale)
{
    // Only the captions are translated again; the values keep their text until the next refresh().
    m_locale = locale;
    for (const Row &row : std::as_const(m_rows))
        row.caption->setText(L10n::tr(row.captionKey, m_locale));
}

QString MonitorSidebarView::captionText(const QString &title) const
{
    // An unknown title gives an empty string, just as valueText() does; sparkline() gives null
    // instead.
    const Row *row = findRow(title);
    return row ? row->caption->text() : QString();
}

void MonitorSidebarView::addRow(const QString &title, const QString &captionKey, bool withHistory)
{
    Row row;
    row.title = title;
    row.captionKey = captionKey;
    row.container = new QWidget(this);
    auto *column = new QVBoxLayout(row.container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto *caption = row.caption = new QLabel(L10n::tr(captionKey, m_locale), row.container);
    QFont small = caption->font();
    // The caption is drawn at 0.85 of the default size and the value at 1.25, so with a 10-point
    // default they come out as 8.5 and 12.5 points.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption->setFont(small);
    NorvTheme::useSecondaryText(caption);
    row.value = new QLabel(row.container);
    row.value->setObjectName(title + QStringLiteral(".value"));
    QFont bold = row.value->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    row.value->setFont(bold);
    column->addWidget(caption);
    column->addWidget(row.value);
    if (withHistory) {
        // Scaled to its own series, from 1 % up, so a quiet machine still shows its ups and
        // downs.
        row.sparkline = new LineChart(LineChart::Style::compact, row.container);
        row.sparkline->setScale(0, 1, LineChart::Overflow::grow);
        row.sparkline->setFixedHeight(sparklineHeight);
        column->addWidget(row.sparkline);
    }
    // This cast relies on the constructor having installed a QVBoxLayout before any addRow() call.
    static_cast<QVBoxLayout *>(layout())->addWidget(row.container);
    // The stored Row keeps only raw pointers; the widgets belong to the container through Qt
    // parenting.
    m_rows.append(row);
}

void MonitorSidebarView::refresh()
{
    const MonitorDashboard d = m_monitor.dashboard();
    // CPU and RAM show one decimal; disk shows a whole percent.
    m_rows[0].value->setText(TrayReadout::percentText(d.cpu.totalUsage, 1));
    m_rows[0].sparkline->setValues(d.cpu.history);
    m_rows[1].value->setText(TrayReadout::percentText(TrayReadout::memoryPercent(d.memory), 1));
    m_rows[1].sparkline->setValues(d.memory.history);
    m_rows[2].value->setText(TrayReadout::percentText(TrayReadout::diskPercent(d.disk), 0));
    const auto celsius = d.temperature.cpuCelsius;
    // Without a CPU temperature reading the whole row is hidden and its value cleared, so
    // valueText("temperature") returns an empty string.
    m_rows[3].container->setVisible(celsius.has_value());
    m_rows[3].value->setText(celsius ? TrayReadout::degreesText(*celsius) : QString());
}

QStringList MonitorSidebarView::visibleRowTitles() const
{
    QStringList titles;
    for (const Row &row : m_rows) {
        // isHidden() tests only the row's own hidden flag, so the list is correct even while the
        // panel window itself is not shown.
        if (!row.container->isHidden())
            titles.append(row.title);
    }
    return titles;
}

const MonitorSidebarView::Row *MonitorSidebarView::findRow(const QString &title) const
{
    for (const Row &row : m_rows) {
        if (row.title == title)
            return &row;
    }
    return nullptr;
}

QString MonitorSidebarView::valueText(const QString &title) const
{
    const Row *row = findRow(title);
    return row ? row->value->text() : QString();
}

LineChart *MonitorSidebarView::sparkline(const QString &title) const
{
    const Row *row = findRow(title);
    return row ? row->sparkline : nullptr;
}

void MonitorSidebarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_monitor.start();
}

void MonitorSidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the 1-pixel border inside the widget; the 16 radius matches the
    // rounded mask the controller sets on the panel window.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.88);
    painter.fillPath(path, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(path);
}

} // namespace norv
