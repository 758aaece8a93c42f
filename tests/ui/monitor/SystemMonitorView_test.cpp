/*
 * Checks the system monitor screen and the pieces it is built from: the process filter and sort,
 * the usage bar, and a SystemMonitorView driven through SystemMonitorRig with a scripted reader,
 * signaller and manual scheduler. The view starts the sampler when shown and refreshes its process
 * list on the scheduler every 3000 ms while visible. Calling monitor->refresh() publishes a
 * dashboard that the figure labels and charts follow. Other tests drive the table, the detail
 * block tied to the selected pid, and the context menu and confirmation dialog that send signals.
 * The last tests check that the scroll position survives a refresh and that markup in process
 * metadata is shown as plain text.
 */
#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "ui/common/InertText.h"
#include "ui/common/charts/LineChart.h"
#include "ui/monitor/SystemMonitorRig.h"
#include "ui/monitor/charts/UsageBar.h"
#include "ui/monitor/screen/ProcessListFilter.h"
#include "ui/monitor/screen/ProcessTableModel.h"
#include "ui/monitor/screen/SystemMonitorView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

using namespace norv;
using namespace norv::test;
using namespace std::chrono_literals;

namespace {

// Builds one ProcessUsage row for the filter tests; with no bundle argument the process has no
// application id to match against.
ProcessUsage usage(qint32 id, const char *name, double cpu, qint64 memory,
                   std::optional<QString> bundle = std::nullopt)
{
    ProcessUsage p;
    p.id = id;
    p.name = QString::fromUtf8(name);
    p.cpuPercent = cpu;
    p.memoryBytes = memory;
    p.bundleIdentifier = std::move(bundle);
    return p;
}

// Pids in list order, so a comparison checks both which rows survive and how they are ordered.
QList<qint32> ids(const QList<ProcessUsage> &list)
{
    QList<qint32> out;
    for (const ProcessUsage &p : list)
        out << p.id;
    return out;
}

} // namespace

TEST(SystemMonitorProcessFilter, SearchAndSortCases)
{
    // Pids 12, 120 and 3412 and the name "zeta 12" contain "12" as text, and gamma reaches "12"
    // only through its application id. alpha and Beta tie at 10% CPU so memory breaks the tie (500
    // before 300), and delta and Épée tie on both CPU and memory.
    const QList<ProcessUsage> processes = {
        usage(12, "alpha", 10, 300),
        usage(120, "Beta", 10, 500),
        usage(7, "gamma", 30, 100, QStringLiteral("org.example.App12")),
        usage(3412, "delta", 0, 200),
        usage(5, "Épée", 0, 200),
        usage(6, "zeta 12", 1, 1)};
    // Name order uses this locale's collation: alpha, Beta, delta, Épée, gamma, zeta 12. A plain
    // code-point sort would put Beta before alpha and Épée after zeta.
    const QLocale english(QStringLiteral("en_US"));
    // One search text and sort key, with the pids expected in order.
    struct Case
    {
        const char *search;
        ProcessSort sort;
        QList<qint32> expected;
    };
    const Case cases[] = {
        // Only white space and line breaks: everything, busiest first, equal CPU by memory.
        {" \t\n ", ProcessSort::cpu, {7, 120, 12, 6, 3412, 5}},
        // Digits match pids (as text), names and application ids.
        {"12", ProcessSort::cpu, {7, 120, 12, 6, 3412}},
        {"beta", ProcessSort::cpu, {120}},
        {"APP12", ProcessSort::cpu, {7}},
        {"", ProcessSort::memory, {120, 12, 3412, 5, 7, 6}},
        {"", ProcessSort::name, {12, 120, 3412, 5, 7, 6}},
        {"nothing", ProcessSort::name, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        // Each case runs the static filter on the same six processes with the English locale.
        EXPECT_EQ(ids(ProcessListFilter::filtered(processes, QString::fromUtf8(c.search), c.sort,
                                                  english)),
                  c.expected);
    }
    // Every sort key survives a round trip through its string form.
    for (ProcessSort sort : {ProcessSort::cpu, ProcessSort::memory, ProcessSort::name})
        EXPECT_EQ(processSortFromString(toString(sort)), sort);
    // Parsing is case-sensitive, so "CPU" gives no sort key.
    EXPECT_FALSE(processSortFromString(QStringLiteral("CPU")));
}

// setFraction clamps: 1.7 is stored as 1.0, and NaN falls to 0.0 rather than passing through.
TEST(SystemMonitorCharts, BarClampsItsInput)
{
    UsageBar bar;
    bar.setFraction(1.7);
    EXPECT_EQ(bar.fraction(), 1.0);
    bar.setFraction(std::nan(""));
    EXPECT_EQ(bar.fraction(), 0.0);
}

TEST_F(SystemMonitorRig, AppearingStartsTheSamplerAndRefreshesProcessesEveryThreeSeconds)
{
    // The configured interval of 5 must reach the sampler as its update interval once the view
    // appears.
    config.setMonitorUpdateInterval(5);
    SystemMonitorView &v = make();
    // Building the view alone does not start sampling; only show() does.
    EXPECT_FALSE(monitor->isRunning());
    v.show();
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_EQ(monitor->updateInterval(), 5.0);
    // The list is read at once on show, so the reader's four processes are there before any timer
    // fires.
    EXPECT_EQ(v.processes().size(), 4);
    EXPECT_TRUE(v.isRefreshingProcesses());

    // A new process appears in the reader; the view only sees it on its next scheduled read.
    reader.processes.push_back(FakeReader::process(99, "newcomer", 0, 1));
    // One millisecond short of the 3000 ms period, nothing is read yet.
    scheduler.advance(2999ms);
    EXPECT_EQ(v.processes().size(), 4);
    scheduler.advance(1ms);
    EXPECT_EQ(v.processes().size(), 5);
    EXPECT_EQ(v.processTable()->model()->rowCount(), 5);

    // Hiding stops the process timer, so the reader's removal of the newcomer below is never
    // picked up.
    v.hide();
    EXPECT_FALSE(v.isRefreshingProcesses());
    reader.processes.pop_back();
    scheduler.advance(3000ms);
    EXPECT_EQ(v.processes().size(), 5);
    // Others read the sampler: leaving the screen does not stop it.
    EXPECT_TRUE(monitor->isRunning());
}

TEST_F(SystemMonitorRig, TableFollowsSearchFieldAndSortButtons)
{
    // pids 7, 120 and 12 get load through the rig; 3412 has none and sorts last by CPU.
    SystemMonitorView &v = showWithLoad({{12, 0.3}, {120, 0.3}, {7, 0.9}});
    EXPECT_EQ(shownPids(), (QList<qint32>{7, 120, 12, 3412}));
    const QAbstractItemModel *model = v.processTable()->model();
    // CPU cells show one decimal and a percent sign, and the pid column shows the pid as text.
    EXPECT_EQ(model->data(model->index(0, ProcessTableModel::cpuColumn)).toString(), "30.0%");
    EXPECT_EQ(model->data(model->index(0, ProcessTableModel::pidColumn)).toString(), "7");
    // The name cell's tooltip carries the same text as its display value.
    EXPECT_EQ(model->data(model->index(0, ProcessTableModel::nameColumn), Qt::ToolTipRole),
              model->data(model->index(0, ProcessTableModel::nameColumn)));
    EXPECT_EQ(model->columnCount(), 4);

    // Sorting by memory moves 7 from first place to last; sorting by name then orders alpha, Beta,
    // delta, gamma.
    v.sortButton(ProcessSort::memory)->click();
    EXPECT_EQ(v.sort(), ProcessSort::memory);
    EXPECT_EQ(shownPids(), (QList<qint32>{120, 12, 3412, 7}));
    v.sortButton(ProcessSort::name)->click();
    EXPECT_EQ(shownPids(), (QList<qint32>{12, 120, 3412, 7}));

    // Surrounding spaces are ignored, and all four rows still match "12" through the pid, the name
    // or gamma's application id. The raw text, spaces included, is kept as the view's search.
    v.searchField()->setText(QStringLiteral(" 12 "));
    EXPECT_EQ(v.search(), QStringLiteral(" 12 "));
    EXPECT_EQ(shownPids(), (QList<qint32>{12, 120, 3412, 7}));
    // Matching is case-insensitive: "BET" leaves only Beta.
    v.searchField()->setText(QStringLiteral("BET"));
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, ProcessTableModel::nameColumn)).toString(), "Beta");
    // The filter survives a refresh.
    scheduler.advance(3000ms);
    // The refresh re-applies the current search to the new list instead of showing every row
    // again.
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(SystemMonitorRig, DetailBlockDisappearsAndReturnsWithTheSelectedProcess)
{
    SystemMonitorView &v = showWithLoad({{7, 0.9}});
    QTableView *table = v.processTable();
    // No row is selected yet, so the detail block starts hidden.
    EXPECT_TRUE(v.detailBlock()->isHidden());
    const int row = int(shownPids().indexOf(7));
    // Selecting a whole row of pid 7 in the table's selection model is enough to set the view's
    // selection.
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    EXPECT_EQ(v.selection(), 7);
    EXPECT_FALSE(v.detailBlock()->isHidden());
    // The first line is the shown name, here taken from gamma's application id; RAM goes through
    // ByteCountFormat with the same locale as the view.
    EXPECT_EQ(v.detailLines(), (QStringList{"org.example.App12", "PID: 7", "CPU: 30.0%",
                                            "RAM: " + ByteCountFormat::string(100 << 20, english),
                                            "App ID: org.example.App12", "Path: /usr/bin/gamma"}));

    // Filtered out of the table: the detail stays, it follows the whole list.
    v.setSearch(QStringLiteral("alpha"));
    EXPECT_FALSE(v.detailBlock()->isHidden());
    // Clearing the search puts every row back before the removal test below.
    v.setSearch(QString());

    // Keeps a copy of gamma's reader entry so it can be put back after the process has vanished
    // for one refresh.
    const ProcessTimes gamma = reader.processes.at(2);
    reader.processes.erase(reader.processes.begin() + 2);
    // After a refresh without pid 7 the block hides and the table selection is cleared, while the
    // view still remembers 7 as its selection.
    scheduler.advance(3000ms);
    EXPECT_TRUE(v.detailBlock()->isHidden());
    EXPECT_EQ(v.selection(), 7);
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());

    // When pid 7 returns, the remembered selection brings the block back and reselects the row.
    // The row's Qt::UserRole data holds the pid.
    reader.processes.push_back(gamma);
    scheduler.advance(3000ms);
    EXPECT_FALSE(v.detailBlock()->isHidden());
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().data(Qt::UserRole).toInt(), 7);
}

TEST_F(SystemMonitorRig, FiguresFollowTheDashboard)
{
    SystemMonitorView &v = make();
    // The last two readings, 4 GiB and 3 GiB, show as 1 GiB of swap while the memory bar stays at
    // 0.
    reader.memory = MemoryReading{0, 0, 0, 0, 4ULL << 30, 3ULL << 30};
    // A disk with a total of 0 shows "0%" instead of dividing by zero.
    reader.disk = DiskReading{QStringLiteral("/"), 0, 0};
    // With no temperature, the value label hides and the reason label shows the localised "no CPU
    // sensor" text.
    smc.temperature.reset();
    monitor->refresh();
    EXPECT_EQ(v.memoryBar()->fraction(), 0.0);
    EXPECT_EQ(v.swapLabel()->text(), "Swap: " + ByteCountFormat::string(1LL << 30, english));
    EXPECT_EQ(v.diskValueLabel()->text(), "0%");
    EXPECT_TRUE(v.temperatureValueLabel()->isHidden());
    EXPECT_FALSE(v.temperatureReasonLabel()->isHidden());
    EXPECT_EQ(v.temperatureReasonLabel()->text(),
              L10n::tr(QStringLiteral("temp.reason.noCpuSensor"), english));

    // The first refresh sets a zero baseline; CPU load is the difference between two samples.
    reader.cpu = CpuTicks{0, 0, 0, 0};
    monitor->refresh();
    // 126 user ticks out of 126 + 874 = 1000 give 12.6%, shown as "12.6%" and appended to the
    // chart as 12.6.
    reader.cpu = CpuTicks{126, 0, 874, 0};
    // 16 GiB and 4 GiB in the first two fields read as a memory bar of 0.75 and a chart value of
    // 75.
    reader.memory = MemoryReading{16ULL << 30, 4ULL << 30, 0, 0, 0, 0};
    // 1000 and 250 show as "75%", and 47.4 degrees is shown as a whole "47°".
    reader.disk = DiskReading{QStringLiteral("/"), 1000, 250};
    smc.temperature = 47.4;
    monitor->refresh();
    EXPECT_EQ(v.cpuValueLabel()->text(), "12.6%");
    EXPECT_EQ(v.cpuChart()->values().last(), 12.6);
    EXPECT_DOUBLE_EQ(v.memoryBar()->fraction(), 0.75);
    EXPECT_EQ(v.memoryChart()->values().last(), 75.0);
    // Both charts: percentages over the sampler's whole window, in the screen's language.
    const QString window = LineChart::spanText(
        SystemMonitorService::historyLimit * monitor->updateInterval(), english);
    for (LineChart *chart : {v.cpuChart(), v.memoryChart()}) {
        EXPECT_EQ(chart->style(), LineChart::Style::axes);
        EXPECT_EQ(chart->valueAxisLabels().first(), "0%");
        EXPECT_EQ(chart->valueAxisLabels().last(), "100%");
        EXPECT_EQ(chart->timeAxisLabels(), (QStringList{window + " ago", "now"}));
    }
    EXPECT_EQ(v.diskValueLabel()->text(), "75%");
    EXPECT_EQ(v.temperatureValueLabel()->text(), "47°");
    EXPECT_TRUE(v.temperatureReasonLabel()->isHidden());
}

TEST_F(SystemMonitorRig, ContextMenuEndsOwnProcessesAfterConfirmation)
{
    SystemMonitorView &v = showWithLoad({});
    // pid 120 now belongs to someone else as far as the signaller is concerned.
    signaller->foreign.insert(120);

    // The view hands back a new menu that the caller owns, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> own(v.contextMenuFor(12));
    ASSERT_TRUE(own);
    // The actions are found by object name, so those names are part of the view's contract with
    // this test.
    QAction *end = own->findChild<QAction *>(QStringLiteral("endProcess"));
    QAction *kill = own->findChild<QAction *>(QStringLiteral("killProcess"));
    ASSERT_TRUE(end && kill);
    EXPECT_TRUE(end->isEnabled());
    EXPECT_EQ(end->text(), "End process");
    EXPECT_EQ(kill->text(), "Kill process");

    // Cancel sends nothing.
    end->trigger();
    // Triggering an action only opens a confirmation dialog; nothing is sent until it is
    // confirmed.
    ASSERT_TRUE(v.confirmationDialog());
    v.confirmationDialog()->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    EXPECT_TRUE(signaller->sent.isEmpty());

    kill->trigger();
    ASSERT_TRUE(v.confirmationDialog());
    // The dialog names the process (pid 12 is alpha), and confirming sends "kill 12".
    EXPECT_TRUE(v.confirmationDialog()->text().contains("alpha"));
    v.confirmationDialog()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    EXPECT_EQ(signaller->sent, QStringList{"kill 12"});
    // A successful signal leaves the message line hidden.
    EXPECT_TRUE(v.processMessage()->isHidden());

    // Someone else's process: offered disabled, and refused with a message if asked anyway.
    std::unique_ptr<QMenu> foreign(v.contextMenuFor(120));
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(foreign->findChild<QAction *>(QStringLiteral("endProcess"))->isEnabled());
    // Asking directly for a foreign pid skips the dialog and shows a "Not permitted" message.
    v.confirmSignal(120, ProcessSignal::terminate);
    EXPECT_FALSE(v.confirmationDialog());
    EXPECT_FALSE(v.processMessage()->isHidden());
    EXPECT_TRUE(v.processMessage()->text().startsWith("Not permitted"));

    // The kernel refuses after confirmation (e.g. the process changed hands meanwhile).
    signaller->answer = ProcessSignalResult::notPermitted;
    v.confirmSignal(12, ProcessSignal::terminate);
    v.confirmationDialog()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    EXPECT_EQ(signaller->sent.last(), "term 12");
    EXPECT_TRUE(v.processMessage()->text().contains("(PID 12)"));

    // For a process that is already gone no menu is built; the two signals sent so far, kill 12
    // and term 12, stay the only ones.
    signaller->gone.insert(7);
    EXPECT_EQ(v.contextMenuFor(7), nullptr);
    EXPECT_EQ(signaller->sent.size(), 2);
}

TEST_F(SystemMonitorRig, RefreshKeepsTheTableWhereTheReaderScrolledIt)
{
    // Fifty rows of workers make the table tall enough to scroll.
    for (qint32 pid = 1000; pid < 1050; ++pid)
        reader.processes.push_back(FakeReader::process(pid, "worker", 1, pid));
    SystemMonitorView &v = make();
    v.show();
    // Lets the layout run so the scroll bar has a range before it is moved.
    QCoreApplication::processEvents();
    QScrollBar *bar = v.processTable()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    bar->setValue(10);
    // One more second of user time for the reader's first process reorders the rows on refresh;
    // alpha then leads, and the scroll value must still be 10.
    reader.processes[0].userNs += 1'000'000'000;
    scheduler.advance(3000ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(v.processTable()->model()->data(v.processTable()->model()->index(0, 0)).toString(),
              "alpha");
    EXPECT_EQ(bar->value(), 10);
}

TEST_F(SystemMonitorRig, ProcessNamesInMarkupAreShownLiterally)
{
    // The shown name comes from the process's own metadata (its app id here).
    reader.details[12].appId = hostileText(QStringLiteral("PROCMARK"));
    reader.details[12].executablePath =
        QStringLiteral("/tmp/") + hostileText(QStringLiteral("PATHMARK"));
    SystemMonitorView &v = showWithLoad({});
    QTableView *table = v.processTable();
    const int row = int(shownPids().indexOf(12));
    ASSERT_GE(row, 0);
    // Selecting pid 12 fills the detail block, where both texts appear.
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    // Lets the detail labels update before they are checked.
    QCoreApplication::processEvents();
    // Each marker must be found in at least one label checked by expectInertLabels.
    EXPECT_GE(expectInertLabels(&v, QStringLiteral("PROCMARK")), 1);
    EXPECT_GE(expectInertLabels(&v, QStringLiteral("PATHMARK")), 1);

    v.confirmSignal(12, ProcessSignal::terminate);
    ASSERT_TRUE(v.confirmationDialog());
    // The dialog is shown so its labels exist; its text format must be plain text.
    v.confirmationDialog()->show();
    EXPECT_EQ(v.confirmationDialog()->textFormat(), Qt::PlainText);
    EXPECT_GE(expectInertLabels(v.confirmationDialog(), QStringLiteral("PROCMARK")), 1);
    // Cancel closes the dialog without sending a signal.
    v.confirmationDialog()->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
}
