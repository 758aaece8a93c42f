/*
 * Tests CleanerHistoryRecord's JSON form and CleanerHistoryStore. The store keeps the record under
 * "cleaner.history" in a PreferencesStore and updates it on didFinishScan and didFinishClean,
 * emitting recordChanged each time. It saves the record in the background, so tests call
 * waitForSaved before reading the preferences back. It also merges totals when two processes share
 * one preferences file, and keeps its in-memory record when a save cannot be written.
 */
#include "core/cleaner/CleanerHistoryStore.h"

#include "core/settings/PreferencesStore.h"
#include "unit/cleaner/CleanerTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Reading the value as data fails when it was stored as text, and the EXPECT then reports that; an
// absent value parses to an empty object.
QJsonObject storedObject(PreferencesStore &store)
{
    const auto data = store.dataValue(QStringLiteral("cleaner.history"));
    EXPECT_TRUE(data.has_value()) << "the history is stored as data, not text";
    return QJsonDocument::fromJson(data.value_or(QByteArray())).object();
}

} // namespace

// An empty record leaves both dates out, writes a zero total and an empty failure array. A date
// one day and half a second after the reference moment encodes as 86400.5; one day before encodes
// as -86400.
TEST(CleanerHistoryRecord, EncodesDatesAsSecondsSince2001AndLeavesAbsentDatesOut)
{
    CleanerHistoryRecord record;
    const QJsonObject empty = QJsonDocument::fromJson(record.toJson()).object();
    EXPECT_FALSE(empty.contains(QStringLiteral("lastScanDate")));
    EXPECT_FALSE(empty.contains(QStringLiteral("lastCleanDate")));
    EXPECT_EQ(empty.value(QStringLiteral("totalFreedBytes")).toInteger(), 0);
    EXPECT_TRUE(empty.value(QStringLiteral("failureMessages")).isArray());

    record.lastScanDate = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC);
    record.lastCleanDate = QDateTime(QDate(2000, 12, 31), QTime(0, 0), Qt::UTC);
    record.totalFreedBytes = std::numeric_limits<qint64>::max();
    record.lastFreedBytes = 5;
    record.lastScanFoundBytes = 7;
    record.failureMessages = {QStringLiteral("a: b")};
    const QJsonObject full = QJsonDocument::fromJson(record.toJson()).object();
    EXPECT_DOUBLE_EQ(full.value(QStringLiteral("lastScanDate")).toDouble(), 86400.5);
    EXPECT_DOUBLE_EQ(full.value(QStringLiteral("lastCleanDate")).toDouble(), -86400);
    // Decoding gives back the record exactly, including the largest qint64 total.
    EXPECT_EQ(CleanerHistoryRecord::fromJson(record.toJson()), record);
}

TEST(CleanerHistoryRecord, DecodingNeedsTheCountsAndTheFailureList)
{
    // Rejected inputs: a missing total, a string total, a fractional total, a non-string failure,
    // a missing failure list, a non-number date, a top-level array, text that is not JSON, and an
    // empty input.
    const char *rejected[] = {
        R"({"lastFreedBytes":0,"lastScanFoundBytes":0,"failureMessages":[]})",
        R"({"totalFreedBytes":"1","lastFreedBytes":0,"lastScanFoundBytes":0,"failureMessages":[]})",
        R"({"totalFreedBytes":1.5,"lastFreedBytes":0,"lastScanFoundBytes":0,"failureMessages":[]})",
        R"({"totalFreedBytes":1,"lastFreedBytes":0,"lastScanFoundBytes":0,"failureMessages":[3]})",
        R"({"totalFreedBytes":1,"lastFreedBytes":0,"lastScanFoundBytes":0})",
        R"({"totalFreedBytes":1,"lastFreedBytes":0,"lastScanFoundBytes":0,"failureMessages":[],"lastScanDate":"x"})",
        R"([1,2])",
        "not json",
        "",
    };
    for (const char *json : rejected)
        EXPECT_FALSE(CleanerHistoryRecord::fromJson(json).has_value()) << json;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an exact result shows the count
    // is not read through a double. The unknown extra key is ignored.
    const auto accepted = CleanerHistoryRecord::fromJson(
        R"({"totalFreedBytes":9007199254740993,"lastFreedBytes":2,"lastScanFoundBytes":3,"failureMessages":["x"],"extra":true})");
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->totalFreedBytes, 9007199254740993LL);
    EXPECT_FALSE(accepted->lastScanDate.has_value());
}

TEST(CleanerHistoryStore, ScanAndCleanUpdateTheRecordAndTheStore)
{
    auto store = PreferencesStore::inMemory();
    test::ManualClock clock;
    CleanerHistoryStore history(*store, clock);
    QSignalSpy changed(&history, &CleanerHistoryStore::recordChanged);

    history.didFinishScan(0);
    EXPECT_EQ(history.record().lastScanDate, clock.now());
    EXPECT_EQ(history.record().lastScanFoundBytes, 0);

    QStringList failures;
    // Twenty-five failures are passed, and the record keeps only the last twenty: failures five
    // through twenty-four of the list.
    for (int i = 1; i <= 25; ++i)
        failures.append(QStringLiteral("f%1: gone").arg(i));
    history.didFinishClean(100, failures);
    EXPECT_EQ(history.record().failureMessages, failures.mid(5));
    EXPECT_EQ(history.record().totalFreedBytes, 100);

    clock.set(clock.now().addSecs(60));
    // A clean that frees nothing still writes its date, sets the last freed bytes to 0, leaves the
    // total as it was, and clears the earlier failures.
    history.didFinishClean(0, {});
    EXPECT_EQ(history.record().lastCleanDate, clock.now());
    EXPECT_EQ(history.record().lastFreedBytes, 0);
    EXPECT_EQ(history.record().totalFreedBytes, 100);
    EXPECT_TRUE(history.record().failureMessages.isEmpty());
    // One signal per update: the scan and the two cleans.
    EXPECT_EQ(changed.count(), 3);

    history.waitForSaved();
    EXPECT_EQ(
        CleanerHistoryRecord::fromJson(store->dataValue(QStringLiteral("cleaner.history")).value()),
        history.record());
    EXPECT_EQ(storedObject(*store).value(QStringLiteral("lastFreedBytes")).toInteger(), 0);

    // A second store on the same preferences reads the record back.
    CleanerHistoryStore reloaded(*store, clock);
    EXPECT_EQ(reloaded.record(), history.record());
}

TEST(CleanerHistoryStore, TotalSaturatesInsteadOfWrapping)
{
    auto store = PreferencesStore::inMemory();
    test::ManualClock clock;
    CleanerHistoryStore history(*store, clock);
    // max - 10 + 100 would overflow, so the total stops at the largest qint64 value, while the
    // last clean's 100 is kept as is.
    history.didFinishClean(std::numeric_limits<qint64>::max() - 10, {});
    history.didFinishClean(100, {});
    EXPECT_EQ(history.record().totalFreedBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(history.record().lastFreedBytes, 100);
}

TEST(CleanerHistoryStore, DamagedOrForeignValueIsNoHistoryUntilTheNextSave)
{
    test::ManualClock clock;
    // The values are a record without its total, bytes that are not JSON, a valid record stored as
    // text instead of data, and an integer.
    const std::vector<PreferenceValue> damaged{
        QByteArray(R"({"lastFreedBytes":1,"lastScanFoundBytes":1,"failureMessages":[]})"),
        QByteArray("\xff\xfe garbage"), QString::fromLatin1(CleanerHistoryRecord{}.toJson()),
        qint64(42)};
    for (const PreferenceValue &value : damaged) {
        auto store = PreferencesStore::inMemory();
        store->setObject(QStringLiteral("cleaner.history"), value);
        CleanerHistoryStore history(*store, clock);
        EXPECT_EQ(history.record(), CleanerHistoryRecord{});
        history.waitForSaved();
        // Loading a damaged value writes nothing, so the original stays until the next update
        // saves over it.
        EXPECT_EQ(store->object(QStringLiteral("cleaner.history")), value) << "left untouched";
        history.didFinishScan(3);
        history.waitForSaved();
        EXPECT_EQ(storedObject(*store).value(QStringLiteral("lastScanFoundBytes")).toInteger(), 3);
    }
}

TEST(CleanerHistoryStore, ConcurrentCleansOfTwoProcessesAddUp)
{
    // Two processes: each has its own connection to the file and loaded the history before
    // either clean ended.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.sqlite3"));
    test::ManualClock clock;
    PreferencesStore firstDefaults(file, clock);
    PreferencesStore secondDefaults(file, clock);
    // Both processes start from a stored total of 1000.
    firstDefaults.setData(
        QStringLiteral("cleaner.history"),
        CleanerHistoryRecord{std::nullopt, std::nullopt, 1000, 0, 0, {}}.toJson());
    CleanerHistoryStore first(firstDefaults, clock);
    CleanerHistoryStore second(secondDefaults, clock);

    first.didFinishClean(1'800'000, {});
    first.waitForSaved();
    // The second process still holds the record it loaded before the first clean ended.
    second.didFinishClean(2'200'000, {QStringLiteral("a: Permission denied")});
    second.waitForSaved();

    const auto stored = CleanerHistoryRecord::fromJson(
        PreferencesStore(file, clock).dataValue(QStringLiteral("cleaner.history")).value());
    ASSERT_TRUE(stored.has_value());
    // The second save adds its freed bytes to what the store holds now, not to its stale copy:
    // 1000 + 1,800,000 + 2,200,000 = 4,001,000.
    EXPECT_EQ(stored->totalFreedBytes, 1000 + 1'800'000 + 2'200'000);
    EXPECT_EQ(stored->lastFreedBytes, 2'200'000) << "the clean that ended last";
    EXPECT_EQ(stored->failureMessages, QStringList{QStringLiteral("a: Permission denied")});
    // After saving, the second store's record is refreshed from the merged value.
    EXPECT_EQ(second.record(), *stored) << "the record shows what the store holds";
}

TEST(CleanerHistoryStore, HistoryOfAReadOnlyStoreKeepsWhatItShows)
{
    // A store that refuses writes: the record still shows the clean for this run.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("suite.sqlite3"));
    test::ManualClock clock;
    {
        PreferencesStore writable(file, clock);
        writable.setData(QStringLiteral("cleaner.history"), CleanerHistoryRecord{}.toJson());
    }
    auto readOnly = PreferencesStore::openExisting(file);
    ASSERT_TRUE(readOnly && readOnly->isReadOnly());
    CleanerHistoryStore history(*readOnly, clock);
    history.didFinishClean(500, {});
    history.waitForSaved();
    // The save cannot be written, yet the record in memory still shows the 500 freed bytes.
    EXPECT_EQ(history.record().totalFreedBytes, 500);
}
