/*
 * Checks that every log category maps to a fixed raw name and back, in the order of
 * kAllLogCategories, and that other strings parse to nothing. It also checks that NorvLogger gives
 * each category one kept QLoggingCategory named "norv." plus that raw name, with debug output off
 * by default.
 */
#include "core/base/NorvLogCategory.h"
#include "core/base/NorvLogger.h"

#include <gtest/gtest.h>

using namespace norv;

TEST(NorvLogCategory, RawValuesRoundTripAndUnknownValuesParseToNothing)
{
    const QStringList raw{QStringLiteral("app"),     QStringLiteral("cleaner"),
                          QStringLiteral("monitor"), QStringLiteral("device"),
                          QStringLiteral("island"),  QStringLiteral("permissions"),
                          QStringLiteral("settings")};
    // Equal counts make a category added without a raw name here fail instead of going unchecked.
    ASSERT_EQ(qsizetype(kAllLogCategories.size()), raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(toString(kAllLogCategories[size_t(i)]), raw.at(i));
        EXPECT_EQ(enumFromString<NorvLogCategory>(raw.at(i)), kAllLogCategories[size_t(i)]);
    }
    // Matching is exact: there is no case folding, prefix stripping or trimming.
    for (const char *unknown : {"", "App", "norv.app", "network", " app"})
        EXPECT_EQ(enumFromString<NorvLogCategory>(QString::fromLatin1(unknown)), std::nullopt)
            << unknown;
}

TEST(NorvLogger, HandsOutOneNamedCategoryPerLogCategory)
{
    for (const NorvLogCategory category : kAllLogCategories) {
        const QLoggingCategory &first = NorvLogger::log(category);
        // The same address on a second call shows the category object is kept, not rebuilt.
        EXPECT_EQ(&first, &NorvLogger::log(category));
        EXPECT_EQ(QString::fromLatin1(first.categoryName()),
                  QStringLiteral("norv.") + toString(category));
    }
    EXPECT_EQ(NorvLogger::subsystem(), QStringLiteral("org.norv.app"));
}

TEST(NorvLogger, KeepsDebugOutputOffByDefault)
{
    const QLoggingCategory &log = NorvLogger::log(NorvLogCategory::cleaner);
    EXPECT_FALSE(log.isDebugEnabled());
    EXPECT_TRUE(log.isInfoEnabled());
    EXPECT_TRUE(log.isWarningEnabled());
    EXPECT_TRUE(log.isCriticalEnabled());
}
