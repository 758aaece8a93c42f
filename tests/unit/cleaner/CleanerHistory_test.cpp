#include "core/cleaner/CleanerHistoryStore.h"

#include "core/settings/PreferencesStore.h"
#include "unit/cleaner/CleanerTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace norv;

namespace {

QJsonObject storedObject(PreferencesStore &store)
{
    const auto data = store.dataForKey(QStringLiteral("cleaner.history"));
    EXPECT_TRUE(data.has_value()) << "the history is stored as data, not text";
    return QJsonDocument::fromJson(data.value_or(QByteArray())).object();
}

} // namespace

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
    EXPECT_EQ(CleanerHistoryRecord::fromJson(record.toJson()), record);
}

TEST(CleanerHistoryRecord, DecodingNeedsTheCountsAndTheFailureList)
{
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
    for (int i = 1; i <= 25; ++i)
        failures.append(QStringLiteral("f%1: gone").arg(i));
    history.didFinishClean(100, failures);
    EXPECT_EQ(history.record().failureMessages, failures.mid(5));
    EXPECT_EQ(history.record().totalFreedBytes, 100);

    clock.set(clock.now().addSecs(60));
    history.didFinishClean(0, {});
    EXPECT_EQ(history.record().lastCleanDate, clock.now());
    EXPECT_EQ(history.record().lastFreedBytes, 0);
    EXPECT_EQ(history.record().totalFreedBytes, 100);
    EXPECT_TRUE(history.record().failureMessages.isEmpty());
    EXPECT_EQ(changed.count(), 3);

    history.waitForSaved();
    EXPECT_EQ(CleanerHistoryRecord::fromJson(
                  store->dataForKey(QStringLiteral("cleaner.history")).value()),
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
    history.didFinishClean(std::numeric_limits<qint64>::max() - 10, {});
    history.didFinishClean(100, {});
    EXPECT_EQ(history.record().totalFreedBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(history.record().lastFreedBytes, 100);
}

TEST(CleanerHistoryStore, DamagedOrForeignValueIsNoHistoryUntilTheNextSave)
{
    test::ManualClock clock;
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
        EXPECT_EQ(store->object(QStringLiteral("cleaner.history")), value) << "left untouched";
        history.didFinishScan(3);
        history.waitForSaved();
        EXPECT_EQ(storedObject(*store).value(QStringLiteral("lastScanFoundBytes")).toInteger(), 3);
    }
}
