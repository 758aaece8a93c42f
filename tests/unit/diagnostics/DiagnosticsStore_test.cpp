/*
 * Exercises the diagnostics store and the plain-text report built from its entries. A fixed clock
 * lets each test set the time stamped on entries. Log, clear and sink reports only queue a change,
 * so tests pump the event loop until the store shows the expected entries. The store keeps entries
 * newest first, drops the oldest past its limit, and applies changes from any thread in call
 * order. The report tests check exact English text, localised headings, dates and file names that
 * depend on the time zone, and how sink arguments are translated and flattened to one line.
 */
#include "core/base/Clock.h"
#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsReport.h"
#include "core/diagnostics/DiagnosticsStore.h"

#include "support/TestSupport.h"

#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace norv;

namespace {

// Clock whose time moves only when advance is called. Log reads the clock on the calling thread,
// which can be a worker, so both now and advance take the mutex.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime at)
        : m_now(std::move(at))
    {}
    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    void advance(qint64 seconds)
    {
        std::lock_guard lock(m_mutex);
        m_now = m_now.addSecs(seconds);
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};

// The 250 ms part shows which outputs keep fractions of a second and which drop them.
const QDateTime kStart(QDate(2025, 1, 31), QTime(9, 5, 0, 250), QTimeZone::utc());

/** Runs the store's queued changes. */
void settle(DiagnosticsStore &store, qsizetype expectedCount)
{
    // Fails the test if the queued changes never bring the store to exactly expectedCount entries.
    ASSERT_TRUE(test::processEventsUntil([&] { return store.entries().size() == expectedCount; }));
}

// Messages in store order, newest first, for compact whole-list comparisons.
QStringList messages(const DiagnosticsStore &store)
{
    QStringList result;
    for (const DiagnosticsEntry &entry : store.entries())
        result.append(entry.message);
    return result;
}

} // namespace

TEST(DiagnosticsStore, LogIsAppliedLaterWithTheTimeOfTheCall)
{
    FixedClock clock(kStart);
    DiagnosticsStore store(clock);
    int changed = 0;
    QObject::connect(&store, &DiagnosticsStore::entriesChanged, [&] { ++changed; });

    store.log(QStringLiteral("INFO"), NorvLogCategory::island, QStringLiteral("first"));
    EXPECT_TRUE(store.entries().isEmpty()) << "log() must only queue the change";
    // Moving the clock between the calls shows each entry keeps the time of its own log call, not
    // the time the queue is drained.
    clock.advance(60);
    store.log(QStringLiteral("WARN"), NorvLogCategory::cleaner, QStringLiteral("second"));
    settle(store, 2);

    const auto entries = store.entries();
    // Newest first: index 0 is the second call and index 1 the first, and the category enum is
    // stored as its raw string.
    EXPECT_EQ(messages(store), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(entries.at(1).date, kStart);
    EXPECT_EQ(entries.at(1).category, QStringLiteral("island"));
    EXPECT_EQ(entries.at(1).level, QStringLiteral("INFO"));
    EXPECT_EQ(entries.at(0).date, kStart.addSecs(60));
    EXPECT_NE(entries.at(0).id, entries.at(1).id);
    EXPECT_EQ(changed, 2);
}

TEST(DiagnosticsStore, The201stEntryDropsExactlyTheOldest)
{
    FixedClock clock(kStart);
    DiagnosticsStore store(clock);
    // Logs limit + 1 entries. Since the newest must read "201", limit is 200 here.
    for (int i = 1; i <= DiagnosticsStore::limit + 1; ++i)
        store.log(QStringLiteral("INFO"), NorvLogCategory::app, QString::number(i));
    // Waits on the newest message rather than the count, because the count already equals limit
    // before the last log is applied.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return !store.entries().isEmpty() &&
               store.entries().first().message == QStringLiteral("201");
    }));

    const QStringList kept = messages(store);
    ASSERT_EQ(kept.size(), DiagnosticsStore::limit);
    EXPECT_EQ(kept.first(), QStringLiteral("201"));
    // Kept are 201 down to 2, so exactly one entry, the oldest, was dropped.
    EXPECT_EQ(kept.last(), QStringLiteral("2"));
    EXPECT_FALSE(kept.contains(QStringLiteral("1")));
}

TEST(DiagnosticsStore, ClearAndLogFromAnotherThreadApplyInCallOrder)
{
    FixedClock clock(kStart);
    DiagnosticsStore store(clock);
    store.log(QStringLiteral("INFO"), NorvLogCategory::app, QStringLiteral("before"));
    settle(store, 1);

    // log, clear: empty.  clear, log: only that entry. Both issued from a worker thread.
    std::atomic<bool> firstDone = false;
    // The worker issues log and then clear. Applied in call order the store ends empty; applied in
    // reverse it would keep "dropped".
    QThread *worker = QThread::create([&] {
        store.log(QStringLiteral("INFO"), NorvLogCategory::app, QStringLiteral("dropped"));
        store.clear();
        // Set last, so the main thread can confirm both calls returned before it drains the queue.
        firstDone = true;
    });
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    ASSERT_TRUE(firstDone);
    EXPECT_TRUE(test::processEventsUntil([&] { return store.entries().isEmpty(); }));
    // One more round of events catches any change still queued that could refill the store after
    // it first looked empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.entries().isEmpty());

    // Reverse order: the clear must apply before the log, leaving only "kept".
    worker = QThread::create([&] {
        store.clear();
        store.log(QStringLiteral("INFO"), NorvLogCategory::device, QStringLiteral("kept"));
    });
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    settle(store, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(store), QStringList{QStringLiteral("kept")});
}

// Fixed locales keep number formatting and headings independent of the machine that runs the
// tests.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// A report with fixed machine data, one module, one setting and no entries, so its text is fully
// predictable.
DiagnosticsReport reportAt(const QDateTime &generated)
{
    DiagnosticsReport report;
    report.generated = generated;
    report.machine.modelName = QStringLiteral("XPS 13 9310");
    report.machine.osVersionString = QStringLiteral("Ubuntu 22.04");
    report.machine.osMarketingName = QStringLiteral("Jammy Jellyfish");
    report.machine.chipName = QStringLiteral("Intel Core i7-1185G7");
    report.machine.architecture = QStringLiteral("x86_64");
    report.machine.physicalMemoryBytes = 16ULL << 30;
    report.modules = {{QStringLiteral("Smart Cleaner"), QStringLiteral("on, Active")}};
    report.settings = {{QStringLiteral("Language"), QStringLiteral("English")}};
    return report;
}

TEST(DiagnosticsReportText, HoldsEverySectionAndEndsWithANewline)
{
    // The Generated line stays in UTC and drops kStart's 250 ms even though a +03:00 zone is
    // passed. Memory is 16 << 30 = 17179869184 bytes, shown in decimal units as 17.18 GB. An empty
    // log prints "No entries".
    const QString text = reportAt(kStart).text(kEnglish, QTimeZone(3 * 3600));
    EXPECT_EQ(text, QStringLiteral("Norv diagnostic report\n"
                                   "Generated: 2025-01-31T09:05:00Z\n"
                                   "\n"
                                   "Computer\n"
                                   "  Model: XPS 13 9310\n"
                                   "  System: Ubuntu 22.04 (Jammy Jellyfish)\n"
                                   "  Processor: Intel Core i7-1185G7\n"
                                   "  Architecture: x86_64\n"
                                   "  Memory: 17.18 GB\n"
                                   "\n"
                                   "Modules\n"
                                   "  Smart Cleaner: on, Active\n"
                                   "\n"
                                   "Settings\n"
                                   "  Language: English\n"
                                   "\n"
                                   "Log\n"
                                   "  No entries\n"));
}

TEST(DiagnosticsReportText, ListsEntriesNewestFirstOneLineEachInTheReportsTimeZone)
{
    FixedClock clock(kStart);
    DiagnosticsStore store(clock);
    store.log(QStringLiteral("INFO"), NorvLogCategory::app, QStringLiteral("Input unlocked"));
    // Fourteen hours on, 09:05 UTC becomes 23:05 UTC, which is 02:05 on the next day at +03:00.
    clock.advance(3600 * 14);
    // The embedded line break must come out as a space, so each entry stays on one report line.
    store.log(QStringLiteral("ERROR"), NorvLogCategory::cleaner,
              QStringLiteral("Could not remove /tmp/x\ny: Permission denied"));
    settle(store, 2);

    DiagnosticsReport report = reportAt(clock.now());
    report.entries = store.entries();
    const QString text = report.text(kEnglish, QTimeZone(3 * 3600));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("Log\n"
                       "[ERROR] cleaner \u2014 2025-02-01T02:05:00+03:00 \u2014 "
                       "Could not remove /tmp/x y: Permission denied\n"
                       "[INFO] app \u2014 2025-01-31T12:05:00+03:00 \u2014 Input unlocked\n")))
        << text.toStdString();
    // The file name uses the date of the generated time in the given zone: 23:05 UTC falls on
    // 2025-02-01 at +03:00 but on 2025-01-31 in UTC.
    EXPECT_EQ(report.fileName(QTimeZone(3 * 3600)), QStringLiteral("norv-report-2025-02-01.txt"));
    EXPECT_EQ(report.fileName(QTimeZone::utc()), QStringLiteral("norv-report-2025-01-31.txt"));
}

TEST(DiagnosticsReportText, HeadingsFollowTheInterfaceLanguage)
{
    const QString text = reportAt(kStart).text(kRussian, QTimeZone::utc());
    for (const char *heading : {"Диагностический отчёт Norv\n", "\nКомпьютер\n", "\nМодули\n",
                                "\nНастройки\n", "\nЖурнал\n", "  Записей нет\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
    // No English heading may appear in the Russian report.
    EXPECT_FALSE(text.contains(QStringLiteral("Log")));
}

// One sink report to check in both languages. An empty english or russian string means only the
// general checks apply for that language.
struct SinkCase
{
    const char *name;
    DiagnosticsLevel level;
    QString key;
    QVariantList arguments;
    QString english;
    QString russian;
};

TEST(DiagnosticsSinkReport, EntriesInTheInterfaceLanguageWithTheirArgumentsMadeFitToShow)
{
    // Long enough that the store has to trim it.
    const QString longPath = QStringLiteral("/home/u/") + QString(400, QLatin1Char('a'));
    const SinkCase cases[] = {
        {"plain",
         DiagnosticsLevel::info,
         QStringLiteral("diag.event.unlocked"),
         {},
         QStringLiteral("Input unlocked"),
         QStringLiteral("Ввод разблокирован")},
        {"bytes",
         DiagnosticsLevel::info,
         QStringLiteral("diag.event.reclaimFinished.user"),
         {diagnosticsBytes(1500000)},
         QStringLiteral("Memory reclaimed on request: 1.5 MB released"),
         QStringLiteral("Память освобождена по запросу: 1,5 МБ")},
        {"table text",
         DiagnosticsLevel::warning,
         QStringLiteral("diag.event.shortcutTaken"),
         {diagnosticsText(QStringLiteral("shortcut.toggleDynamicIsland")),
          QStringLiteral("Super+I")},
         QString(),
         QString()},
        {"outside name with a line break",
         DiagnosticsLevel::warning,
         QStringLiteral("diag.event.cleanFailedFile"),
         {QStringLiteral("/tmp/evil\nname\t<b>x</b>"), QStringLiteral("in use")},
         QStringLiteral("Could not remove /tmp/evil name <b>x</b>: in use"),
         QStringLiteral("Не удалось удалить /tmp/evil name <b>x</b>: in use")},
        {"long path",
         DiagnosticsLevel::error,
         QStringLiteral("diag.event.cleanFailedFile"),
         {longPath, QStringLiteral("gone")},
         QString(),
         QString()},
    };
    for (const SinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QLocale &locale : {kEnglish, kRussian}) {
            FixedClock clock(kStart);
            // The store takes its locale from this callback, so each language gets a fresh store
            // and clock.
            DiagnosticsStore store(clock, [locale] { return locale; });
            // Reports go through the DiagnosticsSink interface, the way services see the store.
            DiagnosticsSink &sink = store;
            sink.report(c.level, NorvLogCategory::cleaner, c.key, c.arguments);
            settle(store, 1);
            const DiagnosticsEntry entry = store.entries().constFirst();
            EXPECT_EQ(entry.level, toString(c.level));
            EXPECT_EQ(entry.category, QStringLiteral("cleaner"));
            // Whatever the arguments, the message is one line and never shows a raw key, so
            // translation must succeed in every case.
            EXPECT_FALSE(entry.message.contains(QLatin1Char('\n')));
            EXPECT_FALSE(entry.message.contains(QLatin1String("diag.")));
            // Numbers follow the locale as well: 1500000 bytes reads 1.5 MB in English and uses a
            // comma decimal in Russian. In the line-break case, the newline and the tab each
            // become a space while the markup is kept.
            const QString &expected = locale == kEnglish ? c.english : c.russian;
            if (!expected.isEmpty()) {
                EXPECT_EQ(entry.message, expected);
            }
            // A diagnosticsText argument is itself a key, translated into the entry's language.
            if (c.key == QLatin1String("diag.event.shortcutTaken")) {
                EXPECT_TRUE(entry.message.contains(
                    L10n::tr(QStringLiteral("shortcut.toggleDynamicIsland"), locale)));
                EXPECT_TRUE(entry.message.contains(QStringLiteral("Super+I")));
            }
            // The trimmed path ends in an ellipsis and keeps the whole message under argumentLimit
            // plus 60 characters of surrounding text.
            if (c.arguments.value(0) == longPath) {
                EXPECT_LT(entry.message.size(), DiagnosticsStore::argumentLimit + 60);
                EXPECT_TRUE(entry.message.contains(QStringLiteral("\u2026")));
            }
        }
    }
}
