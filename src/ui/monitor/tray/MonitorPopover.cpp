/*
 * Builds the tray popover: a column of metric lines (caption, bold value, optional history chart)
 * above the navigation rows and a separate quit row, split by faint dividers. The constructor
 * connects refresh to the monitor's dashboardChanged and calls it once, so the figures are filled
 * before the first show. Each row's click runs its action through runAndClose, which closes the
 * popover only if it still exists afterwards. placement is a pure function that popUp feeds with
 * the screen under the anchor; showEvent starts the monitor each time the popup appears.
 */
#include "ui/monitor/tray/MonitorPopover.h"

#include "core/common/L10n.h"
#include "core/monitor/SystemMonitorService.h"
#include "ui/common/Icons.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/tray/TrayReadout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace norv {

namespace {

// A horizontal rule in the inherited window-text colour at 15 % opacity, reapplied through
// followPalette, so it stays faint in both light and dark palettes.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    NorvTheme::followPalette(line, [](QWidget *w, const QPalette &inherited) {
        QPalette palette = w->palette();
        QColor color = inherited.color(QPalette::WindowText);
        color.setAlphaF(0.15);
        palette.setColor(QPalette::WindowText, color);
        w->setPalette(palette);
    });
    return line;
}

} // namespace

MonitorPopover::MonitorPopover(SystemMonitorService &monitor, const QLocale &locale,
                               TrayActions actions, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_monitor(monitor)
    , m_locale(locale)
    , m_actions(std::move(actions))
{
    // Deleting on close makes each popover last for one opening; a QPointer held elsewhere turns
    // null when it goes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MonitorPopover"));
    setWindowTitle(QStringLiteral("Norv Tray"));
    setAutoFillBackground(true);
    setFixedWidth(popoverWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);

    auto *metrics = new QVBoxLayout;
    metrics->setSpacing(8);
    // Only CPU and memory get a chart; refresh calls setValues on m_cpu.chart and m_memory.chart
    // without a null check, so this flag must stay true for both.
    m_cpu = addMetric(metrics, QStringLiteral("metric.cpu"), true);
    m_memory = addMetric(metrics, QStringLiteral("metric.memory"), true);
    m_disk = addMetric(metrics, QStringLiteral("metric.disk"), false);
    m_temperature = addMetric(metrics, QStringLiteral("metric.temperature"), false);
    layout->addLayout(metrics);

    layout->addWidget(divider(this));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(4);
    // open returns one click handler per destination, captured by value; std::nullopt brings the
    // main window forward as it was. With openMainWindow unset, the row only closes the popover.
    auto open = [this](std::optional<NorvDestination> destination) {
        return [this, destination] {
            if (m_actions.openMainWindow)
                m_actions.openMainWindow(destination);
        };
    };
    addRow(rows, QStringLiteral("menubar.open"), QStringLiteral("view-dual"), false,
           open(std::nullopt));
    for (NorvDestination destination : {NorvDestination::overview, NorvDestination::smartCleaner,
                                        NorvDestination::systemMonitor}) {
        addRow(rows, localizationKey(destination), iconName(destination), false, open(destination));
    }
    layout->addLayout(rows);

    layout->addWidget(divider(this));
    auto *quitRows = new QVBoxLayout;
    addRow(quitRows, QStringLiteral("menubar.quit"), QStringLiteral("system-shutdown"), true,
           [this] {
               if (m_actions.quit)
                   m_actions.quit();
           });
    layout->addLayout(quitRows);

    connect(&m_monitor, &SystemMonitorService::dashboardChanged, this, &MonitorPopover::refresh);
    refresh();
}

// Lays out one metric: the localised caption on the left, the value pushed to the right by a
// stretch, and the chart below when withChart is set. The value and the chart take object names
// built from the key, e.g. "metric.cpu.value". A metric without a chart keeps chart null.
MonitorPopover::MetricLine MonitorPopover::addMetric(QVBoxLayout *layout, const QString &key,
                                                     bool withChart)
{
    MetricLine line;
    line.container = new QWidget(this);
    auto *column = new QVBoxLayout(line.container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(L10n::tr(key, m_locale), line.container);
    NorvTheme::useSecondaryText(title);
    line.value = new QLabel(line.container);
    line.value->setObjectName(key + QStringLiteral(".value"));
    QFont bold = line.value->font();
    bold.setBold(true);
    line.value->setFont(bold);
    line.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(line.value);
    column->addLayout(header);
    if (withChart) {
        // A fixed 0-100 % scale, so the CPU and memory lines compare at a glance.
        line.chart = new LineChart(LineChart::Style::compact, line.container);
        line.chart->setLocale(m_locale);
        line.chart->setFilled(true);
        line.chart->setFixedHeight(chartHeight);
        line.chart->setObjectName(key + QStringLiteral(".chart"));
        column->addWidget(line.chart);
    }
    layout->addWidget(line.container);
    return line;
}

QAbstractButton *MonitorPopover::addRow(QVBoxLayout *layout, const QString &key,
                                        const QString &icon, bool destructive,
                                        std::function<void()> action)
{
    auto *button = new QPushButton(this);
    button->setObjectName(key);
    button->setText(L10n::tr(key, m_locale));
    // Tinted with the text colour, again after a theme switch.
    NorvTheme::followPalette(button, [icon](QWidget *w, const QPalette &palette) {
        QIcon symbol = Icons::tinted(icon, palette.color(QPalette::WindowText), 16);
        if (symbol.isNull()) {
            // Desktops without that themed icon: keep the space so every label starts in line.
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            symbol = QIcon(blank);
        }
        static_cast<QPushButton *>(w)->setIcon(symbol);
    });
    button->setIconSize(QSize(16, 16));
    button->setFlat(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    // A light tint for the rows, a stronger red one for quitting.
    const QString tint = destructive ? QStringLiteral("rgba(220, 60, 60, 0.22)")
                                     : QStringLiteral("rgba(127, 127, 127, 0.10)");
    const QString hover = destructive ? QStringLiteral("rgba(220, 60, 60, 0.34)")
                                      : QStringLiteral("rgba(127, 127, 127, 0.22)");
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 10px; "
                                         "border: none; border-radius: 8px; background: %1; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(tint, hover));
    // The action is copied into the lambda, so it stays valid after addRow returns.
    connect(button, &QPushButton::clicked, this, [this, action] { runAndClose(action); });
    layout->addWidget(button);
    return button;
}

QAbstractButton *MonitorPopover::row(const QString &key) const
{
    // Searches every descendant by object name, which addRow set to the text key; an unknown key
    // gives null.
    return findChild<QAbstractButton *>(key);
}

void MonitorPopover::runAndClose(const std::function<void()> &action)
{
    // The action may quit the application or raise another window; the popover goes either way.
    QPointer<MonitorPopover> self(this);
    action();
    // If the action destroyed the popover, for instance by quitting, self is null and close is not
    // called on a dead object.
    if (self)
        close();
}

void MonitorPopover::refresh()
{
    // One dashboard snapshot per update, so all four figures come from the same sample; CPU and
    // memory show one decimal, disk none.
    const MonitorDashboard dashboard = m_monitor.dashboard();
    m_cpu.value->setText(TrayReadout::percentText(dashboard.cpu.totalUsage, 1));
    m_cpu.chart->setValues(dashboard.cpu.history);
    m_memory.value->setText(
        TrayReadout::percentText(TrayReadout::memoryPercent(dashboard.memory), 1));
    m_memory.chart->setValues(dashboard.memory.history);
    m_disk.value->setText(TrayReadout::percentText(TrayReadout::diskPercent(dashboard.disk), 0));
    const auto celsius = dashboard.temperature.cpuCelsius;
    // Without a reading the temperature line is hidden, and its old text stays as it was until a
    // value returns.
    m_temperature.container->setVisible(celsius.has_value());
    if (celsius)
        m_temperature.value->setText(TrayReadout::degreesText(*celsius));
}

QPoint MonitorPopover::placement(const QRect &anchor, const QSize &size, const QRect &available)
{
    // Below the icon when its centre is above the middle of the usable area, as with a top panel;
    // above it for a bottom panel.
    const bool below = anchor.center().y() < available.center().y();
    int x = anchor.center().x() - size.width() / 2;
    // Example: anchor (1000, 0, 24×24), size 300×400, available 1920×1080 at the origin. Then
    // centre x = 1011, so x = 861; the anchor is in the top half, so y = 23 + 1 + 6 = 30. Both
    // values stay inside the limits of 1614 and 674.
    int y = below ? anchor.bottom() + 1 + margin : anchor.top() - margin - size.height();
    const int left = available.left() + margin;
    // right and bottom are the largest top-left coordinates that keep the popover's far edges a
    // margin away from the screen's.
    const int right = available.left() + available.width() - margin - size.width();
    const int top = available.top() + margin;
    const int bottom = available.top() + available.height() - margin - size.height();
    // qBound would assert on a screen narrower than the popover; the left/top edge wins there.
    x = qMax(left, qMin(x, right));
    y = qMax(top, qMin(y, bottom));
    return {x, y};
}

void MonitorPopover::popUp(const QRect &anchor)
{
    // adjustSize first, so size() reflects the laid-out content that placement works from.
    adjustSize();
    // Falls back to the primary screen when no screen contains the anchor's centre; with no screen
    // at all the popover is shown where it already is.
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        setScreen(screen);
        move(placement(anchor, size(), screen->availableGeometry()));
    }
    show();
}

void MonitorPopover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show, so each opening of the popover starts the sampler again.
    m_monitor.start();
}

} // namespace norv
