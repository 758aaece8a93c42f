/*
 * Builds the overview page as one scrolling column of header, metric cards, reclaim card and
 * module card, then keeps it current from three sources. The monitor's dashboardChanged drives
 * refreshFigures, which maps the dashboard through OverviewFigures onto the cards, the chart, the
 * bars and the uptime. ModuleStates::changed and every switch toggle go through
 * scheduleModuleRefresh, which queues a single refreshModules on the event loop. Each show runs
 * the machineSummary reader in the background and hands its result to showSummary. The build
 * methods run in the constructor before any refresh, because the refreshes dereference the labels,
 * cards and rows they create.
 */
#include "ui/overview/OverviewView.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/common/ModuleRuntimeRow.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/overview/ModuleStates.h"
#include "core/overview/OverviewFigures.h"
#include "ui/common/AdaptiveGrid.h"
#include "ui/common/BackgroundWork.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/charts/UsageBar.h"
#include "ui/overview/OverviewMetricCard.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <limits>

namespace norv {

namespace {

// The CPU card's chart: no room for axes without growing the card.
constexpr int kCpuChartHeight = 36;

// The rows exist before the first refresh; their order is the order overviewRows gives.
constexpr NorvModuleID kRowOrder[] = {NorvModuleID::smartCleaner, NorvModuleID::systemMonitor,
                                      NorvModuleID::deviceControl, NorvModuleID::dynamicIsland};

// A caption kept on one line; the header lines, the module status texts and the uptime all use it.
QLabel *secondaryLine(const QString &text, QWidget *parent, double scale)
{
    QLabel *label = ScreenParts::caption(text, parent, scale);
    label->setWordWrap(false);
    return label;
}

} // namespace

OverviewView::OverviewView(Services services, std::function<void(NorvDestination)> navigate,
                           const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_navigate(std::move(navigate))
    , m_locale(locale)
{
    setObjectName(QStringLiteral("overviewView"));

    auto *page = ScreenParts::scrollingPage(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(16);
    // The build order is the vertical order on the page; each build also fills the members that
    // the refreshes dereference.
    column->addWidget(buildHeader(page));
    column->addWidget(buildMetrics(page));
    column->addWidget(buildReclaim(page));
    column->addWidget(buildModules(page));
    column->addStretch(1);

    // Without a monitor or a ModuleStates service the page still builds: the figures then come
    // from an empty dashboard, and the module rows keep their initial empty status, unchecked
    // switch and hidden open button.
    if (m_services.monitor) {
        connect(m_services.monitor, &SystemMonitorService::dashboardChanged, this,
                &OverviewView::refreshFigures);
    }
    if (m_services.states) {
        connect(m_services.states, &ModuleStates::changed, this,
                &OverviewView::scheduleModuleRefresh);
    }
    // The figures are filled at once, but the module rows are only queued, so their states are
    // first asked for from the event loop and not from the constructor.
    refreshFigures();
    scheduleModuleRefresh();
}

QWidget *OverviewView::buildHeader(QWidget *page)
{
    auto *header = new QWidget(page);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The four header lines start empty; showSummary fills them once a background read returns.
    m_model = ScreenParts::title(QString(), header);
    m_model->setObjectName(QStringLiteral("overviewModel"));
    m_os = secondaryLine(QString(), header, 1.0);
    m_chip = secondaryLine(QString(), header, 0.9);
    m_device = secondaryLine(QString(), header, 0.9);
    for (QLabel *line : {m_model, m_os, m_chip, m_device})
        layout->addWidget(line);
    return header;
}

QWidget *OverviewView::buildMetrics(QWidget *page)
{
    // Two cards a row on a wide window, one above the other on a narrow one.
    auto *grid = new AdaptiveGrid(2, page);

    // A quiet machine still shows its ups and downs: the scale follows the peak, from 1 % up.
    m_cpuChart = new LineChart(LineChart::Style::compact);
    m_cpuChart->setLocale(m_locale);
    m_cpuChart->setScale(0, 1, LineChart::Overflow::grow);
    m_cpuChart->setLineWidth(2);
    m_cpuChart->setFixedHeight(kCpuChartHeight);
    m_memoryBar = new UsageBar;
    m_diskBar = new UsageBar;
    m_memoryBar->setColor(NorvTheme::accent());
    m_diskBar->setColor(NorvTheme::accent());
    // Each card is stored under its Metric so that refreshFigures and card() can find it; the grid
    // places the cards in the order they are added: CPU, memory, disk, temperature.
    const auto add = [&](Metric metric, const char *heading, QWidget *chart) {
        auto *card =
            new OverviewMetricCard(L10n::tr(QString::fromLatin1(heading), m_locale), chart, grid);
        m_cards.insert(metric, card);
        grid->addWidget(card);
    };
    add(Metric::cpu, "metric.cpu", m_cpuChart);
    add(Metric::memory, "metric.memory", m_memoryBar);
    add(Metric::disk, "metric.disk", m_diskBar);
    // The temperature card has no chart, which OverviewMetricCard accepts as null.
    add(Metric::temperature, "metric.temperature", nullptr);
    return grid;
}

QWidget *OverviewView::buildReclaim(QWidget *page)
{
    QFrame *card = ScreenParts::card(page);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(
        ScreenParts::title(L10n::tr(QStringLiteral("memory.reclaim.title"), m_locale), card, 1.1));
    layout->addWidget(
        ScreenParts::caption(L10n::tr(QStringLiteral("overview.reclaim.hint"), m_locale), card));
    m_openMonitor =
        new QPushButton(L10n::tr(QStringLiteral("overview.openMonitor"), m_locale), card);
    m_openMonitor->setObjectName(QStringLiteral("overviewOpenMonitor"));
    // The prominent action of the card: filled with the accent colour.
    const QColor accent = NorvTheme::accent();
    // The hover and pressed shades are derived from the accent: lighter(112) is 12% brighter, and
    // darker(115) divides the brightness by 1.15.
    m_openMonitor->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                       " border-radius: 6px; padding: 6px 14px; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:pressed { background-color: %3; }")
            .arg(accent.name(), accent.lighter(112).name(), accent.darker(115).name()));
    // This goes through navigateTo and not m_navigate, so the page may be deleted during the call.
    connect(m_openMonitor, &QPushButton::clicked, this,
            [this] { navigateTo(NorvDestination::systemMonitor); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_openMonitor);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return card;
}

QWidget *OverviewView::buildModules(QWidget *page)
{
    QFrame *card = ScreenParts::card(page);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(
        ScreenParts::title(L10n::tr(QStringLiteral("overview.modules"), m_locale), card, 1.1));

    // One row per module in kRowOrder. refreshModules matches rows by id, so a module that
    // overviewRows returns but that is not in this list is skipped.
    for (NorvModuleID id : kRowOrder) {
        ModuleRow row;
        auto *line = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        const QString title = L10n::tr(localizationKey(id), m_locale);
        auto *titleLabel = new QLabel(title, card);
        texts->addWidget(titleLabel);
        row.status = secondaryLine(QString(), card, 0.9);
        texts->addWidget(row.status);
        line->addLayout(texts, 1);

        // The switch says what it does beside it, and names its module to a screen reader.
        row.toggle =
            new QCheckBox(L10n::tr(QStringLiteral("overview.module.enabled"), m_locale), card);
        // The module id in the object names tells each row's switch and open button apart by name.
        row.toggle->setObjectName(QStringLiteral("overviewSwitch.") + toString(id));
        row.toggle->setAccessibleName(title);
        // The buddy links the title label to the switch, so a mnemonic in the title moves the
        // focus to it.
        titleLabel->setBuddy(row.toggle);
        // Only user changes reach switchModule, because refreshModules sets the check state with
        // the switch's signals blocked.
        connect(row.toggle, &QCheckBox::toggled, this,
                [this, id](bool on) { switchModule(id, on); });
        line->addWidget(row.toggle);

        row.open = new QPushButton(L10n::tr(QStringLiteral("overview.open"), m_locale), card);
        row.open->setObjectName(QStringLiteral("overviewOpen.") + toString(id));
        // The button stays hidden until refreshModules finds that the module has a destination.
        row.open->setVisible(false);
        connect(row.open, &QPushButton::clicked, this, [this, id] {
            // The destination is read from m_rows at click time rather than captured, so it is the
            // one stored by the last refresh; a missing id gives a default row with no
            // destination, and the click then does nothing.
            if (const std::optional<NorvDestination> destination = m_rows.value(id).destination)
                navigateTo(*destination);
        });
        line->addWidget(row.open);
        layout->addLayout(line);
        m_rows.insert(id, row);
    }

    auto *separator = new QFrame(card);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    // The separator is a one-pixel frame filled with its Window colour, which is set here to the
    // inherited palette's secondary text colour at 30% opacity.
    NorvTheme::followPalette(separator, [](QWidget *w, const QPalette &inherited) {
        QPalette faint = w->palette();
        QColor line = NorvTheme::secondaryText(inherited);
        line.setAlphaF(0.3f);
        faint.setColor(QPalette::Window, line);
        w->setPalette(faint);
    });
    layout->addWidget(separator);

    auto *uptimeLine = new QHBoxLayout;
    uptimeLine->addWidget(new QLabel(L10n::tr(QStringLiteral("overview.uptime"), m_locale), card));
    uptimeLine->addStretch(1);
    m_uptime = secondaryLine(QString(), card, 1.0);
    m_uptime->setObjectName(QStringLiteral("overviewUptime"));
    uptimeLine->addWidget(m_uptime);
    layout->addLayout(uptimeLine);
    return card;
}

void OverviewView::showEvent(QShowEvent *event)
{
    // Every show refreshes the figures, queues a module refresh and reads the summary again; with
    // no machineSummary reader the header keeps its old text.
    QWidget::showEvent(event);
    refreshFigures();
    scheduleModuleRefresh();
    if (!m_services.machineSummary)
        return;
    // The reader runs off the UI thread, and its result comes back to showSummary on this page.
    runInBackground(this, m_services.machineSummary,
                    [this](const MachineSummary &summary) { showSummary(summary); });
}

void OverviewView::showSummary(const MachineSummary &summary)
{
    m_summary = summary;
    // Selectable once they hold text: a selectable label keeps a text document of its own,
    // which the first frame (drawn before the summary is read) need not build.
    for (QLabel *line : {m_model, m_os, m_chip, m_device})
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_model->setText(summary.modelName);
    // A version string V and a marketing name M show as "V (M)".
    m_os->setText(summary.osVersionString + QStringLiteral(" (") + summary.osMarketingName +
                  QLatin1Char(')'));
    // The physical memory size is unsigned 64-bit but is passed on as a qint64; a value above the
    // signed maximum is clamped to that maximum and does not wrap to a negative number.
    const qint64 memory = summary.physicalMemoryBytes > quint64(std::numeric_limits<qint64>::max())
                              ? std::numeric_limits<qint64>::max()
                              : qint64(summary.physicalMemoryBytes);
    // Chip and memory share one line, joined by a middle dot, with the byte count formatted for
    // the page's locale.
    m_chip->setText(summary.chipName + QStringLiteral(" \u00B7 ") +
                    ByteCountFormat::string(memory, m_locale));
    m_device->setText(summary.deviceName);
    emit summaryRefreshed();
}

QStringList OverviewView::headerLines() const
{
    return {m_model->text(), m_os->text(), m_chip->text(), m_device->text()};
}

void OverviewView::refreshFigures()
{
    // With no monitor an empty dashboard is formatted, so the cards still get their texts from
    // OverviewFigures.
    const MonitorDashboard dashboard =
        m_services.monitor ? m_services.monitor->dashboard() : MonitorDashboard{};
    const OverviewFigures figures = OverviewFigures::from(dashboard, m_locale);

    // All four cards exist because buildMetrics ran in the constructor; value() on a missing
    // metric would give null.
    OverviewMetricCard *cpu = m_cards.value(Metric::cpu);
    cpu->setValue(figures.cpuValue);
    cpu->setSubtitle(figures.cpuSubtitle);
    m_cpuChart->setValues(figures.cpuHistory);

    OverviewMetricCard *memory = m_cards.value(Metric::memory);
    memory->setValue(figures.memoryValue);
    memory->setSubtitle(figures.memorySubtitle);
    m_memoryBar->setFraction(figures.memoryFraction);

    OverviewMetricCard *disk = m_cards.value(Metric::disk);
    disk->setValue(figures.diskValue);
    disk->setSubtitle(figures.diskSubtitle);
    m_diskBar->setFraction(figures.diskFraction);

    OverviewMetricCard *temperature = m_cards.value(Metric::temperature);
    temperature->setValue(figures.temperatureValue);
    temperature->setSubtitle(figures.temperatureSubtitle);

    m_uptime->setText(figures.uptime);
}

void OverviewView::scheduleModuleRefresh()
{
    // Coalescing: any number of calls made before the queued refresh runs produce a single
    // refreshModules.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // The call is queued, so the ModuleStates query runs on a later turn of the event loop and not
    // inside the signal, toggle, constructor or showEvent that asked for it.
    QMetaObject::invokeMethod(this, &OverviewView::refreshModules, Qt::QueuedConnection);
}

void OverviewView::refreshModules()
{
    // The flag is cleared first, so a change that arrives during this refresh queues another one.
    m_refreshQueued = false;
    if (!m_services.states)
        return;
    // Each entry updates only the row with its id; rows that get no entry keep their previous
    // state.
    const QList<ModuleRuntimeRow> rows = m_services.states->overviewRows();
    for (const ModuleRuntimeRow &entry : rows) {
        auto found = m_rows.find(entry.id);
        if (found == m_rows.end())
            continue;
        ModuleRow &row = *found;
        row.destination = entry.destination;
        row.status->setText(L10n::tr(entry.isActive ? QStringLiteral("status.active")
                                                    : QStringLiteral("status.inactive"),
                                     m_locale));
        {
            // Blocking the switch's signals keeps this setChecked from calling switchModule and
            // writing the state back to ModuleStates.
            const QSignalBlocker quiet(row.toggle);
            row.toggle->setChecked(entry.isEnabled);
        }
        row.open->setVisible(entry.destination.has_value());
    }
    emit modulesRefreshed();
}

void OverviewView::switchModule(NorvModuleID id, bool on)
{
    if (!m_services.states)
        return;
    m_services.states->setEnabled(id, on);
    // A switch that did not move the state (or moves it later) still shows the truth.
    scheduleModuleRefresh();
}

void OverviewView::navigateTo(NorvDestination destination)
{
    // The router deletes this page while the call runs: call a copy, and touch nothing after.
    const std::function<void(NorvDestination)> navigate = m_navigate;
    if (navigate)
        navigate(destination);
}

QCheckBox *OverviewView::moduleSwitch(NorvModuleID id) const
{
    // value() on an unknown id returns a default row, so these accessors give null for a module
    // without a row, and moduleStatus gives an empty string.
    return m_rows.value(id).toggle;
}

QPushButton *OverviewView::openButton(NorvModuleID id) const
{
    return m_rows.value(id).open;
}

QString OverviewView::moduleStatus(NorvModuleID id) const
{
    const QLabel *status = m_rows.value(id).status;
    return status ? status->text() : QString();
}

QString OverviewView::uptimeText() const
{
    return m_uptime->text();
}

} // namespace norv
