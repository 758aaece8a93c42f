#include "core/base/Clock.h"
#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsStore.h"

#include "support/TestSupport.h"

#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace norv;

namespace {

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

const QDateTime kStart(QDate(2025, 1, 31), QTime(9, 5, 0, 250), QTimeZone::utc());

/** Runs the store's queued changes. */
void settle(DiagnosticsStore &store, qsizetype expectedCount)
{
    ASSERT_TRUE(test::processEventsUntil([&] { return store.entries().size() == expectedCount; }));
}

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
    clock.advance(60);
    store.log(QStringLiteral("WARN"), NorvLogCategory::cleaner, QStringLiteral("second"));
    settle(store, 2);

    const auto entries = store.entries();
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
    for (int i = 1; i <= DiagnosticsStore::limit + 1; ++i)
        store.log(QStringLiteral("INFO"), NorvLogCategory::app, QString::number(i));
    ASSERT_TRUE(test::processEventsUntil([&] {
        return !store.entries().isEmpty() &&
               store.entries().first().message == QStringLiteral("201");
    }));

    const QStringList kept = messages(store);
    ASSERT_EQ(kept.size(), DiagnosticsStore::limit);
    EXPECT_EQ(kept.first(), QStringLiteral("201"));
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
    QThread *worker = QThread::create([&] {
        store.log(QStringLiteral("INFO"), NorvLogCategory::app, QStringLiteral("dropped"));
        store.clear();
        firstDone = true;
    });
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    ASSERT_TRUE(firstDone);
    EXPECT_TRUE(test::processEventsUntil([&] { return store.entries().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.entries().isEmpty());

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

class DiagnosticsReport : public ::testing::Test
{
protected:
    DiagnosticsReport()
    {
        store.setReportLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        store.setReportTimeZone(QTimeZone(3 * 3600));
    }
    FixedClock clock{kStart};
    DiagnosticsStore store{clock};
};

TEST_F(DiagnosticsReport, EmptyStoreGivesTheHeaderAndSummaryEndingInANewline)
{
    EXPECT_EQ(store.exportReport(QStringLiteral("XPS 13 9310 · Ubuntu 22.04")),
              QStringLiteral("Norv Diagnostic Report\n"
                             "Generated: 2025-01-31T09:05:00Z\n"
                             "XPS 13 9310 · Ubuntu 22.04\n"));
}

TEST_F(DiagnosticsReport, ListsEntriesNewestFirstInTheLocalesShortFormat)
{
    store.log(QStringLiteral("INFO"), NorvLogCategory::app, QStringLiteral("Diagnostics open"));
    clock.advance(3600 * 14);
    store.log(QStringLiteral("ERROR"), NorvLogCategory::cleaner,
              QStringLiteral("Delete failed /tmp/x: Permission denied"));
    settle(store, 2);

    EXPECT_EQ(store.exportReport(QStringLiteral("Linux · Debian GNU/Linux 12")),
              QStringLiteral("Norv Diagnostic Report\n"
                             "Generated: 2025-01-31T23:05:00Z\n"
                             "Linux · Debian GNU/Linux 12\n"
                             "[ERROR] cleaner \u2014 2/1/25 2:05 AM \u2014 "
                             "Delete failed /tmp/x: Permission denied\n"
                             "[INFO] app \u2014 1/31/25 12:05 PM \u2014 Diagnostics open"));
}

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

struct SinkCase
{
    const char *name;
    DiagnosticsLevel level;
    QString key;
    QVariantList arguments;
    QString english;
    QString russian;
};

} // namespace

TEST(DiagnosticsSinkReport, EntriesInTheInterfaceLanguageWithTheirArgumentsMadeFitToShow)
{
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
            DiagnosticsStore store(clock, [locale] { return locale; });
            DiagnosticsSink &sink = store;
            sink.report(c.level, NorvLogCategory::cleaner, c.key, c.arguments);
            settle(store, 1);
            const DiagnosticsEntry entry = store.entries().constFirst();
            EXPECT_EQ(entry.level, toString(c.level));
            EXPECT_EQ(entry.category, QStringLiteral("cleaner"));
            EXPECT_FALSE(entry.message.contains(QLatin1Char('\n')));
            EXPECT_FALSE(entry.message.contains(QLatin1String("diag.")));
            const QString &expected = locale == kEnglish ? c.english : c.russian;
            if (!expected.isEmpty()) {
                EXPECT_EQ(entry.message, expected);
            }
            if (c.key == QLatin1String("diag.event.shortcutTaken")) {
                EXPECT_TRUE(entry.message.contains(
                    L10n::tr(QStringLiteral("shortcut.toggleDynamicIsland"), locale)));
                EXPECT_TRUE(entry.message.contains(QStringLiteral("Super+I")));
            }
            if (c.arguments.value(0) == longPath) {
                EXPECT_LT(entry.message.size(), DiagnosticsStore::argumentLimit + 60);
                EXPECT_TRUE(entry.message.contains(QStringLiteral("\u2026")));
            }
        }
    }
}
