/*
 * Builds the system monitor screen as one scrolling page of cards: CPU, memory, the reclaim
 * section, disk, temperature, the fan section, the process table and a process detail card.
 * Dashboard figures arrive through the monitor service's dashboardChanged signal. Process rows are
 * read on a repeating timer only while the view is shown, filtered and sorted, then pushed into
 * the table model. The selection is kept as a pid in m_selection, independent of row positions,
 * and is put back after every table rebuild; m_updatingTable makes the view ignore its own
 * selection changes meanwhile. Process actions run from the context menu through confirmSignal,
 * which identifies the process, checks permission and asks for confirmation, to sendSignal, which
 * reports the outcome or schedules a new read.
 */
#include "ui/monitor/screen/SystemMonitorView.h"

#include "core/base/ByteCountFormat.h"
#include "core/base/TimerScheduler.h"
#include "core/common/L10n.h"
#include "core/monitor/FanControlService.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/AppConfiguration.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/charts/UsageBar.h"
#include "ui/monitor/screen/FanControlSection.h"
#include "ui/monitor/screen/MemoryReclaimSection.h"
#include "ui/monitor/screen/ProcessTableModel.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <chrono>

namespace norv {

namespace {

// The font's point size is multiplied by scale, so a 10 pt default at 2.0 becomes 20 pt bold.
QLabel *boldLabel(QWidget *parent, double scale)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(true);
    label->setFont(font);
    return label;
}

/** A card's history of percentages: as many samples as the sampler keeps, with both axes. */
LineChart *historyChart(const QColor &color, bool filled, const QLocale &locale, QWidget *parent)
{
    auto *chart = new LineChart(LineChart::Style::axes, parent);
    chart->setLocale(locale);
    chart->setUnits(LineChartUnits::percent(locale));
    chart->setColor(color);
    chart->setFilled(filled);
    chart->setCapacity(SystemMonitorService::historyLimit);
    return chart;
}

} // namespace

// Without an injected scheduler, the view uses the main-thread scheduler for its refresh timer and
// delayed reads.
SystemMonitorView::SystemMonitorView(Services services, const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_scheduler(m_services.scheduler ? *m_services.scheduler : TimerScheduler::mainThread())
    , m_locale(locale)
{
    // The monitor, fans, reclaim and config services must be present. The signaller may be
    // missing, in which case contextMenuFor and confirmSignal do nothing.
    Q_ASSERT(m_services.monitor && m_services.fans && m_services.reclaim && m_services.config);

    m_content = ScreenParts::scrollingPage(this);
    // The segmented choices (sort, threshold unit) show their chosen segment.
    // Style sheets resolve palette() once: set again after a theme switch.
    NorvTheme::followPalette(m_content, [](QWidget *w, const QPalette &palette) {
        w->setStyleSheet(
            QStringLiteral("QPushButton:checked { background-color: %1; color: %2; border: none;"
                           " border-radius: 4px; padding: 4px 10px; }")
                .arg(palette.color(QPalette::Highlight).name(),
                     palette.color(QPalette::HighlightedText).name()));
    });
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(14);

    // CPU
    QFrame *cpu = addCard("metric.cpu");
    m_cpuValue = boldLabel(cpu, 2.0);
    m_cpuValue->setObjectName(QStringLiteral("cpuValue"));
    cpu->layout()->addWidget(m_cpuValue);
    // The CPU history is drawn as a line; the memory history below is filled.
    m_cpuChart = historyChart(NorvTheme::accent(), false, m_locale, cpu);
    cpu->layout()->addWidget(m_cpuChart);

    // Memory
    QFrame *memory = addCard("metric.memory");
    auto *barLine = new QHBoxLayout;
    m_memoryBar = new UsageBar(memory);
    m_memoryBar->setColor(NorvTheme::info());
    m_memoryUsed = new QLabel(memory);
    barLine->addWidget(m_memoryBar, 1);
    barLine->addWidget(m_memoryUsed);
    // addCard always gives a card a QVBoxLayout, so this cast holds.
    static_cast<QVBoxLayout *>(memory->layout())->addLayout(barLine);
    m_swap = ScreenParts::caption(QString(), memory, 0.85);
    memory->layout()->addWidget(m_swap);
    m_memoryChart = historyChart(NorvTheme::info(), true, m_locale, memory);
    memory->layout()->addWidget(m_memoryChart);

    // Memory reclaim
    QFrame *reclaimCard = ScreenParts::card(m_content);
    auto *reclaimLayout = new QVBoxLayout(reclaimCard);
    m_reclaim =
        new MemoryReclaimSection(*m_services.config, *m_services.reclaim, m_locale, reclaimCard);
    reclaimLayout->addWidget(m_reclaim);
    column->addWidget(reclaimCard);

    // Disk
    QFrame *disk = addCard("metric.disk");
    m_diskValue = boldLabel(disk, 1.5);
    m_diskValue->setObjectName(QStringLiteral("diskValue"));
    disk->layout()->addWidget(m_diskValue);
    m_diskFree = ScreenParts::caption(QString(), disk, 0.85);
    disk->layout()->addWidget(m_diskFree);

    // Temperature
    QFrame *temperature = addCard("metric.temperature");
    m_tempValue = boldLabel(temperature, 1.5);
    m_tempValue->setObjectName(QStringLiteral("temperatureValue"));
    temperature->layout()->addWidget(m_tempValue);
    // The "unavailable" line and its reason are shown only when there is no reading and a reason
    // is known.
    m_tempUnavailable = new QLabel(text("temp.unavailable"), temperature);
    temperature->layout()->addWidget(m_tempUnavailable);
    m_tempReason = ScreenParts::caption(QString(), temperature, 0.85);
    temperature->layout()->addWidget(m_tempReason);
    m_thermal = ScreenParts::caption(QString(), temperature, 0.85, false);
    temperature->layout()->addWidget(m_thermal);

    // Fans
    QFrame *fanCard = ScreenParts::card(m_content);
    auto *fanLayout = new QVBoxLayout(fanCard);
    m_fans = new FanControlSection(*m_services.fans, m_locale, fanCard);
    fanLayout->addWidget(m_fans);
    column->addWidget(fanCard);

    // Processes
    QFrame *processes = addCard("monitor.processes");
    auto *tools = new QHBoxLayout;
    m_searchField = new QLineEdit(processes);
    m_searchField->setPlaceholderText(text("monitor.search"));
    m_searchField->setClearButtonEnabled(true);
    tools->addWidget(m_searchField, 1);
    // Button ids are the sort values, so idClicked and sortButton can map between buttons and
    // orders. The button for the starting m_sort begins checked.
    m_sortGroup = new QButtonGroup(this);
    m_sortGroup->setExclusive(true);
    const std::pair<ProcessSort, QString> sorts[] = {
        {ProcessSort::cpu, text("monitor.abbr.cpu")},
        {ProcessSort::memory, text("monitor.abbr.ram")},
        {ProcessSort::name, text("monitor.column.process")}};
    for (const auto &[sort, label] : sorts) {
        auto *button = new QPushButton(label, processes);
        button->setCheckable(true);
        button->setChecked(sort == m_sort);
        m_sortGroup->addButton(button, int(sort));
        tools->addWidget(button);
    }
    static_cast<QVBoxLayout *>(processes->layout())->addLayout(tools);

    // The model is owned by the view, not by the table.
    m_model = new ProcessTableModel(m_locale, this);
    m_table = new QTableView(processes);
    m_table->setModel(m_model);
    // One whole row at a time can be selected, and cells are read-only.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // The name column takes the spare width; the number columns fit their contents.
    m_table->horizontalHeader()->setSectionResizeMode(ProcessTableModel::nameColumn,
                                                      QHeaderView::Stretch);
    for (int c : {ProcessTableModel::cpuColumn, ProcessTableModel::memoryColumn,
                  ProcessTableModel::pidColumn})
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_table->setMinimumHeight(320);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    processes->layout()->addWidget(m_table);
    m_processMessage = ScreenParts::caption(QString(), processes, 0.85, false);
    m_processMessage->setObjectName(QStringLiteral("processMessage"));
    // Stays hidden until a process action reports something.
    m_processMessage->hide();
    processes->layout()->addWidget(m_processMessage);

    // Detail
    m_detail = ScreenParts::card(m_content);
    m_detail->setObjectName(QStringLiteral("processDetail"));
    auto *detailLayout = new QVBoxLayout(m_detail);
    m_detailName = boldLabel(m_detail, 1.2);
    m_detailName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLayout->addWidget(m_detailName);
    // Creates the four plain detail lines through pointers to their members, so all four get the
    // same setup.
    for (QLabel **label : {&m_detailPid, &m_detailCpu, &m_detailRam, &m_detailBundle}) {
        *label = new QLabel(m_detail);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detailLayout->addWidget(*label);
    }
    m_detailPath = ScreenParts::caption(QString(), m_detail, 0.85);
    m_detailPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLayout->addWidget(m_detailPath);
    // Hidden until a selected pid is found among the read processes.
    m_detail->hide();
    column->addWidget(m_detail);
    column->addStretch();

    // setSearch writes back to the field only when the text differs, so this connection does not
    // loop.
    connect(m_searchField, &QLineEdit::textChanged, this, &SystemMonitorView::setSearch);
    connect(m_sortGroup, &QButtonGroup::idClicked, this,
            [this](int id) { setSort(static_cast<ProcessSort>(id)); });
    // Changes made by updateTable are ignored. A user's choice is turned into a pid through the
    // model's current rows, which are in filtered and sorted order, so the pid stays right however
    // the rows move later.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_updatingTable)
            return;
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (rows.isEmpty())
            setSelection(std::nullopt);
        else
            setSelection(m_model->rows().at(rows.first().row()).id);
    });
    // The menu is null when there is no signaller or the process cannot be identified.
    // WA_DeleteOnClose frees the menu once it closes, and the position is mapped from the viewport
    // to screen coordinates.
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_table->indexAt(pos);
        if (!index.isValid())
            return;
        QMenu *menu = contextMenuFor(m_model->rows().at(index.row()).id);
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    connect(m_services.monitor, &SystemMonitorService::dashboardChanged, this,
            &SystemMonitorView::dashboardChanged);
    // Fills the cards right away instead of waiting for the next dashboard.
    dashboardChanged();
}

SystemMonitorView::~SystemMonitorView() = default;

QString SystemMonitorView::text(const char *key) const
{
    return L10n::tr(QString::fromLatin1(key), m_locale);
}

QFrame *SystemMonitorView::addCard(const char *headingKey)
{
    QFrame *card = ScreenParts::card(m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setSpacing(6);
    auto *heading = new QLabel(text(headingKey), card);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    static_cast<QVBoxLayout *>(m_content->layout())->addWidget(card);
    return card;
}

// Each time the view is shown, it applies the configured interval and starts the monitor if it is
// not running. It then reads processes at once and repeats the read every processRefreshSeconds.
// The timer lives in m_refreshTimer, which hideEvent resets.
void SystemMonitorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    SystemMonitorService &monitor = *m_services.monitor;
    monitor.setUpdateInterval(m_services.config->monitorUpdateInterval());
    if (!monitor.isRunning())
        monitor.start();
    refreshProcesses();
    m_refreshTimer =
        ScopedTimer::repeating(m_scheduler, processRefreshSeconds, [this] { refreshProcesses(); });
}

void SystemMonitorView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_refreshTimer.reset();
}

void SystemMonitorView::dashboardChanged()
{
    const MonitorDashboard dashboard = m_services.monitor->dashboard();

    m_cpuValue->setText(
        L10n::format(QStringLiteral("%.1f%%"), {dashboard.cpu.totalUsage}, m_locale));
    m_cpuChart->setSampleInterval(m_services.monitor->updateInterval());
    m_cpuChart->setValues(dashboard.cpu.history);

    const MemorySnapshot &memory = dashboard.memory;
    // A total of zero gives an empty bar instead of a division by zero. For example, 4 GiB used of
    // 16 GiB gives 0.25.
    m_memoryBar->setFraction(
        memory.totalBytes == 0 ? 0.0 : double(memory.usedBytes) / double(memory.totalBytes));
    m_memoryUsed->setText(ByteCountFormat::string(qint64(memory.usedBytes), m_locale));
    m_swap->setText(L10n::format(L10n::tr(QStringLiteral("monitor.memory.swap"), m_locale),
                                 {ByteCountFormat::string(qint64(memory.swapUsedBytes), m_locale)},
                                 m_locale));
    m_memoryChart->setSampleInterval(m_services.monitor->updateInterval());
    m_memoryChart->setValues(memory.history);
    m_reclaim->setMemory(memory);

    const DiskSnapshot &disk = dashboard.disk;
    // A total under one byte shows 0%; otherwise used 250 GB of 1000 GB shows "25%".
    const double diskPercent =
        disk.totalBytes < 1 ? 0.0 : double(disk.usedBytes) / double(disk.totalBytes) * 100.0;
    m_diskValue->setText(L10n::format(QStringLiteral("%.0f%%"), {diskPercent}, m_locale));
    m_diskFree->setText(ByteCountFormat::string(disk.freeBytes, m_locale));

    const TemperatureSnapshot &temp = dashboard.temperature;
    // The value is shown only with a reading. The thermal state is shown only alongside an
    // explained missing reading.
    m_tempValue->setVisible(temp.cpuCelsius.has_value());
    if (temp.cpuCelsius)
        m_tempValue->setText(L10n::format(QStringLiteral("%.0f°"), {*temp.cpuCelsius}, m_locale));
    const bool explained = !temp.cpuCelsius && temp.unavailableReasonKey.has_value();
    m_tempUnavailable->setVisible(explained);
    m_tempReason->setVisible(explained);
    if (explained)
        m_tempReason->setText(L10n::tr(*temp.unavailableReasonKey, m_locale));
    const bool thermal = explained && temp.thermalStateKey.has_value();
    m_thermal->setVisible(thermal);
    if (thermal) {
        m_thermal->setText(text("temp.thermalState") + QStringLiteral(": ") +
                           L10n::tr(*temp.thermalStateKey, m_locale));
    }
}

// Reads at most processLimit processes, then redraws both the table and the detail card.
void SystemMonitorView::refreshProcesses()
{
    m_processes = m_services.monitor->readTopProcesses(processLimit);
    updateTable();
    updateDetail();
}

QList<ProcessUsage> SystemMonitorView::filteredProcesses() const
{
    return ProcessListFilter::filtered(m_processes, m_search, m_sort, m_locale);
}

// An unchanged text does nothing. The field is written only when it differs, so programmatic calls
// update it while calls from its own textChanged signal do not re-emit.
void SystemMonitorView::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    updateTable();
}

// The button is checked even when the order does not change, so a programmatic call also keeps the
// buttons in step.
void SystemMonitorView::setSort(ProcessSort sort)
{
    if (QAbstractButton *button = m_sortGroup->button(int(sort)))
        button->setChecked(true);
    if (sort == m_sort)
        return;
    m_sort = sort;
    updateTable();
}

QAbstractButton *SystemMonitorView::sortButton(ProcessSort sort) const
{
    return m_sortGroup->button(int(sort));
}

void SystemMonitorView::setSelection(std::optional<qint32> pid)
{
    if (pid == m_selection)
        return;
    m_selection = pid;
    updateTable();
    updateDetail();
}

void SystemMonitorView::updateTable()
{
    // Rebuilding the rows drops the view's selection; the screen's own selection is kept and
    // put back on its row when that row is still shown.
    m_updatingTable = true;
    m_model->setRows(filteredProcesses());
    // The row is -1 when nothing is selected or the selected pid is filtered out; the view's
    // selection is then cleared, but m_selection is kept.
    const int row = m_selection ? m_model->rowOf(*m_selection) : -1;
    QItemSelectionModel *selection = m_table->selectionModel();
    if (row < 0) {
        selection->clearSelection();
    } else if (!selection->isRowSelected(row, {})) {
        selection->select(m_model->index(row, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_updatingTable = false;
}

// The process is looked up among all read processes, not only the filtered rows, so a selection
// hidden by the search still shows its detail.
void SystemMonitorView::updateDetail()
{
    const ProcessUsage *process = nullptr;
    if (m_selection) {
        for (const ProcessUsage &candidate : m_processes) {
            if (candidate.id == *m_selection) {
                process = &candidate;
                break;
            }
        }
    }
    m_detail->setVisible(process != nullptr);
    if (!process)
        return;
    m_detailName->setText(process->name);
    const auto line = [this](const char *key, const QString &value) {
        return L10n::format(text("monitor.detail.line"), {text(key), value}, m_locale);
    };
    m_detailPid->setText(line("monitor.abbr.pid", QString::number(process->id)));
    m_detailCpu->setText(line("monitor.abbr.cpu", L10n::format(QStringLiteral("%.1f%%"),
                                                               {process->cpuPercent}, m_locale)));
    m_detailRam->setText(
        line("monitor.abbr.ram", ByteCountFormat::string(process->memoryBytes, m_locale)));
    // The application id and path lines appear only when the process has them.
    m_detailBundle->setVisible(process->bundleIdentifier.has_value());
    if (process->bundleIdentifier)
        m_detailBundle->setText(line("monitor.appId", *process->bundleIdentifier));
    m_detailPath->setVisible(process->executablePath.has_value());
    if (process->executablePath)
        m_detailPath->setText(text("monitor.path") + QStringLiteral(": ") +
                              *process->executablePath);
}

// Uses isHidden rather than isVisible, so the lines can be read even while the window itself is
// not shown. Each shown label's text is returned in card order; the list is empty when the card is
// hidden.
QStringList SystemMonitorView::detailLines() const
{
    if (m_detail->isHidden())
        return {};
    QStringList lines;
    for (QLabel *label :
         {m_detailName, m_detailPid, m_detailCpu, m_detailRam, m_detailBundle, m_detailPath}) {
        if (!label->isHidden())
            lines << label->text();
    }
    return lines;
}

// Returns null without a signaller or when the pid no longer identifies a process. Without
// permission, both actions are disabled and a disabled line explains why. The menu is parented to
// the view.
QMenu *SystemMonitorView::contextMenuFor(qint32 pid)
{
    if (!m_services.signaller)
        return nullptr;
    const std::optional<ProcessIdentity> identity = m_services.signaller->identify(pid);
    if (!identity)
        return nullptr;
    const bool allowed = m_services.signaller->mayAct(*identity);
    auto *menu = new QMenu(this);
    QAction *end = menu->addAction(text("monitor.process.end"));
    QAction *kill = menu->addAction(text("monitor.process.kill"));
    end->setObjectName(QStringLiteral("endProcess"));
    kill->setObjectName(QStringLiteral("killProcess"));
    end->setEnabled(allowed);
    kill->setEnabled(allowed);
    if (!allowed) {
        menu->addSeparator();
        menu->addAction(text("monitor.process.onlyOwn"))->setEnabled(false);
    }
    connect(end, &QAction::triggered, this,
            [this, pid] { confirmSignal(pid, ProcessSignal::terminate); });
    connect(kill, &QAction::triggered, this,
            [this, pid] { confirmSignal(pid, ProcessSignal::kill); });
    return menu;
}

void SystemMonitorView::confirmSignal(qint32 pid, ProcessSignal signal)
{
    if (!m_services.signaller)
        return;
    // The name falls back to the pid's digits when the process is not in the last read list.
    QString name = QString::number(pid);
    for (const ProcessUsage &process : m_processes) {
        if (process.id == pid)
            name = process.name;
    }
    const auto report = [this, name, pid](const char *key) {
        m_processMessage->setText(L10n::format(text(key), {name, pid}, m_locale));
        m_processMessage->show();
    };
    // The identity is taken now, so the signal cannot reach a process that inherits the pid
    // while the question is open.
    const std::optional<ProcessIdentity> identity = m_services.signaller->identify(pid);
    if (!identity) {
        report("monitor.process.gone");
        return;
    }
    if (!m_services.signaller->mayAct(*identity)) {
        report("monitor.process.notPermitted");
        return;
    }

    // Only one confirmation stays open: a newer question closes the older one.
    if (m_confirmation)
        m_confirmation->close();
    auto *dialog = new QMessageBox(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIcon(QMessageBox::Warning);
    // The process's name is its own choice, so the question is plain text.
    dialog->setTextFormat(Qt::PlainText);
    const bool kill = signal == ProcessSignal::kill;
    dialog->setWindowTitle(text(kill ? "monitor.process.kill" : "monitor.process.end"));
    dialog->setText(
        L10n::format(text(kill ? "monitor.process.confirm.kill" : "monitor.process.confirm.end"),
                     {name, pid}, m_locale));
    QPushButton *confirm = dialog->addButton(
        text(kill ? "monitor.process.kill" : "monitor.process.end"), QMessageBox::AcceptRole);
    QPushButton *cancel = dialog->addButton(text("action.cancel"), QMessageBox::RejectRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Cancel is the default, so pressing Enter does not send the signal.
    dialog->setDefaultButton(cancel);
    m_confirmation = dialog;
    // m_confirmation is cleared only if it still points at this dialog, since a newer dialog may
    // have replaced it. The signal is sent only when the confirm button was clicked, and always to
    // the identity taken before the question.
    connect(dialog, &QMessageBox::finished, this,
            [this, dialog, confirm, identity = *identity, name, signal] {
                if (m_confirmation == dialog)
                    m_confirmation = nullptr;
                if (dialog->clickedButton() == confirm)
                    sendSignal(identity, name, signal);
            });
    // open() shows the dialog window-modal and returns at once; the answer arrives through
    // finished.
    dialog->open();
}

void SystemMonitorView::sendSignal(const ProcessIdentity &identity, const QString &name,
                                   ProcessSignal signal)
{
    const ProcessSignalResult result = m_services.signaller->send(identity, signal);
    const char *key = nullptr;
    switch (result) {
    case ProcessSignalResult::sent:
        m_processMessage->hide();
        // Give the process a moment to go before the list is read again.
        m_scheduler.scheduleOnce(std::chrono::milliseconds(500), [guard = QPointer(this)] {
            if (guard)
                guard->refreshProcesses();
        });
        return;
    case ProcessSignalResult::noSuchProcess:
        key = "monitor.process.gone";
        break;
    case ProcessSignalResult::notPermitted:
    // A refusal and a missing permission show the same message.
    case ProcessSignalResult::refused:
        key = "monitor.process.notPermitted";
        break;
    }
    m_processMessage->setText(L10n::format(text(key), {name, identity.pid}, m_locale));
    m_processMessage->show();
}

} // namespace norv
