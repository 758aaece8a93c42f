/*
 * Checks the typed readers of the preferences store. A value comes back only from the reader for
 * its own kind, except that integers and doubles cross over when the number converts exactly.
 * Further tests cover NaN, the difference between an absent key and a stored zero or empty value,
 * replacing a value of another kind, removal, and the map of all values.
 */
#include "core/settings/PreferencesStore.h"
#include "unit/settings/SettingsTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace norv {
namespace {

using test::sameValue;

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
// 2^63 is exact as a double but is one past qint64's maximum, so it marks where conversions stop.
constexpr double kTwoPow63 = 9223372036854775808.0;

// One stored value and what each reader should give; an empty optional means that reader must
// return nothing.
struct ReaderCase
{
    const char *name;
    PreferenceValue stored;
    std::optional<bool> asBool;
    std::optional<qint64> asInt;
    std::optional<double> asDouble;
    std::optional<QString> asString;
};

TEST(PreferencesStoreTest, TypedReadersTakeOnlyTheirKindOrAnExactNumber)
{
    // Worked limits: 2^53 + 1 has no exact double, so doubleValue is empty. INT64_MAX would round
    // up to 2^63, a different number, so it is empty too. INT64_MIN is exactly -2^63 and converts
    // both ways. The double 2^63 has no qint64, so intValue is empty.
    const ReaderCase cases[] = {
        {"true", true, true, {}, {}, {}},
        {"false", false, false, {}, {}, {}},
        {"int", qint64(42), {}, 42, 42.0, {}},
        {"int one is not a bool", qint64(1), {}, 1, 1.0, {}},
        {"int beyond double precision", qint64((1LL << 53) + 1), {}, (1LL << 53) + 1, {}, {}},
        {"int max", kInt64Max, {}, kInt64Max, {}, {}},
        {"int min", kInt64Min, {}, kInt64Min, -kTwoPow63, {}},
        {"integral double", 3.0, {}, 3, 3.0, {}},
        {"fractional double", 2.5, {}, {}, 2.5, {}},
        {"double 2^63", kTwoPow63, {}, {}, kTwoPow63, {}},
        {"double -2^63", -kTwoPow63, {}, kInt64Min, -kTwoPow63, {}},
        {"infinite double",
         std::numeric_limits<double>::infinity(),
         {},
         {},
         std::numeric_limits<double>::infinity(),
         {}},
        {"numeric string", QStringLiteral("1"), {}, {}, {}, QStringLiteral("1")},
        {"string true", QStringLiteral("true"), {}, {}, {}, QStringLiteral("true")},
        {"string list", QStringList{QStringLiteral("1")}, {}, {}, {}, {}},
        {"data", QByteArray("1"), {}, {}, {}, {}},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PreferencesStore::inMemory();
        // setObject reports success; every case must be storable before its reads mean anything.
        ASSERT_TRUE(store->setObject(QStringLiteral("k"), c.stored));
        EXPECT_EQ(store->boolValue(QStringLiteral("k")), c.asBool);
        EXPECT_EQ(store->intValue(QStringLiteral("k")), c.asInt);
        EXPECT_EQ(store->doubleValue(QStringLiteral("k")), c.asDouble);
        EXPECT_EQ(store->stringValue(QStringLiteral("k")), c.asString);
        // The value_or forms check what a read with a false or 0 fallback would give for each
        // case.
        EXPECT_EQ(store->boolValue(QStringLiteral("k")).value_or(false), c.asBool.value_or(false));
        EXPECT_EQ(store->intValue(QStringLiteral("k")).value_or(0), c.asInt.value_or(0));
        // List and data readers are checked only for presence: they succeed exactly when the
        // stored alternative is that type.
        EXPECT_EQ(store->stringListValue(QStringLiteral("k")).has_value(),
                  std::holds_alternative<QStringList>(c.stored));
        EXPECT_EQ(store->dataValue(QStringLiteral("k")).has_value(),
                  std::holds_alternative<QByteArray>(c.stored));
    }
}

// NaN is stored and read back as NaN, but no integer equals it, so the integer reader gives
// nothing.
TEST(PreferencesStoreTest, NaNIsNeitherAnIntegerNorLost)
{
    auto store = PreferencesStore::inMemory();
    ASSERT_TRUE(store->setDouble(QStringLiteral("k"), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(store->intValue(QStringLiteral("k")).has_value());
    ASSERT_TRUE(store->doubleValue(QStringLiteral("k")).has_value());
    EXPECT_TRUE(std::isnan(*store->doubleValue(QStringLiteral("k"))));
}

// Stored false, 0, 0.0 and empty strings, lists and bytes are all present and read back as
// themselves, while a missing key gives no value at all.
TEST(PreferencesStoreTest, AbsentKeyIsDistinctFromStoredFalseZeroAndEmpty)
{
    auto store = PreferencesStore::inMemory();
    const std::pair<const char *, PreferenceValue> zeros[] = {
        {"false", false},     {"zero", qint64(0)},          {"zeroDouble", 0.0},
        {"empty", QString()}, {"emptyList", QStringList()}, {"emptyData", QByteArray()},
    };
    for (const auto &[key, value] : zeros)
        ASSERT_TRUE(store->setObject(QString::fromLatin1(key), value));

    EXPECT_FALSE(store->object(QStringLiteral("missing")).has_value());
    EXPECT_FALSE(store->contains(QStringLiteral("missing")));
    for (const auto &[key, value] : zeros) {
        SCOPED_TRACE(key);
        const auto read = store->object(QString::fromLatin1(key));
        ASSERT_TRUE(read.has_value());
        // sameValue compares doubles by bits, so 0.0 must come back as +0.
        EXPECT_TRUE(sameValue(*read, value));
    }
    EXPECT_EQ(store->boolValue(QStringLiteral("false")), false);
    EXPECT_EQ(store->intValue(QStringLiteral("zero")), 0);
    EXPECT_EQ(store->stringValue(QStringLiteral("empty")), QString());
    EXPECT_EQ(store->stringListValue(QStringLiteral("emptyList")), QStringList());
    EXPECT_EQ(store->dataValue(QStringLiteral("emptyData")), QByteArray());
}

// Setting a key with another kind replaces the old value, so the string reader then finds nothing.
// Removing an already absent key still returns true.
TEST(PreferencesStoreTest, SetReplacesAValueOfAnotherKindAndRemoveMakesItAbsent)
{
    auto store = PreferencesStore::inMemory();
    const QString key = QStringLiteral("k");
    ASSERT_TRUE(store->setString(key, QStringLiteral("five")));
    ASSERT_TRUE(store->setInteger(key, 5));
    EXPECT_FALSE(store->stringValue(key).has_value());
    EXPECT_EQ(store->intValue(key), 5);

    ASSERT_TRUE(store->remove(key));
    EXPECT_FALSE(store->contains(key));
    EXPECT_TRUE(store->remove(key)) << "removing an absent key is not a failure";
    EXPECT_TRUE(store->allValues().isEmpty());
}

// allValues gives each key with the kind it was set with. The data value holds a zero byte, which
// its explicit length of 2 keeps.
TEST(PreferencesStoreTest, DictionaryRepresentationHasEveryKeyWithItsKind)
{
    auto store = PreferencesStore::inMemory();
    store->setBool(QStringLiteral("a.bool"), true);
    store->setInteger(QStringLiteral("a.int"), -7);
    store->setDouble(QStringLiteral("a.double"), 0.5);
    store->setString(QStringLiteral("b.string"), QStringLiteral("x"));
    store->setStringList(QStringLiteral("b.list"), {QStringLiteral("x"), QStringLiteral("y")});
    store->setData(QStringLiteral("c.data"), QByteArray("\0\1", 2));

    const QMap<QString, PreferenceValue> expected{
        {QStringLiteral("a.bool"), true},
        {QStringLiteral("a.int"), qint64(-7)},
        {QStringLiteral("a.double"), 0.5},
        {QStringLiteral("b.string"), QStringLiteral("x")},
        {QStringLiteral("b.list"), QStringList{QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("c.data"), QByteArray("\0\1", 2)},
    };
    EXPECT_EQ(store->allValues(), expected);
}

} // namespace
} // namespace norv
