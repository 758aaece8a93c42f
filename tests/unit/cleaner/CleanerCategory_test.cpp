/*
 * Checks the fixed table behind CleanerCategory: the order of cleaner::allCases, the raw strings
 * and their parsing, titles, default selection, localization keys and summaries, and which
 * categories a standard scan covers.
 */
#include "core/cleaner/CleanerCategory.h"

#include <gtest/gtest.h>

using namespace norv;

// Row order must match cleaner::allCases, because each row is compared with the entry at its own
// index.
TEST(CleanerCategory, TableOfRawValuesKeysTitlesAndDefaults)
{
    struct Row
    {
        CleanerCategory category;
        const char *raw;
        const char *title;
        bool selected;
    };
    const Row rows[] = {
        {CleanerCategory::userTempFiles, "userTempFiles", "User Temp Files", true},
        {CleanerCategory::userCaches, "userCaches", "Safe User Caches", true},
        {CleanerCategory::appTempFiles, "appTempFiles", "Application Temp", true},
        {CleanerCategory::diagnosticLogs, "diagnosticLogs", "Diagnostic Logs", true},
        {CleanerCategory::installerLeftovers, "installerLeftovers", "Installer Leftovers", false},
        {CleanerCategory::devCaches, "devCaches", "Development Caches", false},
        {CleanerCategory::customLocations, "customLocations", "Custom Folders", false},
    };
    // A new category must be added to both the enum list and this table, or this count stops the
    // test.
    ASSERT_EQ(cleaner::allCases().size(), 7);
    for (int i = 0; i < 7; ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(cleaner::allCases().at(i), row.category);
        EXPECT_EQ(toString(row.category), QLatin1String(row.raw));
        // The raw name parses back to the same category, so toString and enumFromString stay
        // inverses.
        EXPECT_EQ(enumFromString<CleanerCategory>(QLatin1String(row.raw)), row.category);
        EXPECT_EQ(cleaner::title(row.category), QLatin1String(row.title));
        EXPECT_EQ(cleaner::defaultSelected(row.category), row.selected);
        EXPECT_EQ(cleaner::localizationKey(row.category),
                  QStringLiteral("cleaner.cat.%1.title").arg(QLatin1String(row.raw)));
        EXPECT_EQ(cleaner::summaryKey(row.category),
                  QStringLiteral("cleaner.cat.%1.summary").arg(QLatin1String(row.raw)));
        EXPECT_FALSE(cleaner::summary(row.category).isEmpty());
    }
    // A standard scan covers the first six categories and leaves out customLocations, the last.
    EXPECT_EQ(cleaner::standardScanCategories(), cleaner::allCases().mid(0, 6));
}

// Parsing matches the raw value exactly: case, a space on either side, an empty string and unknown
// names all give no category.
TEST(CleanerCategory, UnknownOrDifferentlyCasedRawValueIsNoCategory)
{
    for (const char *raw : {"UserCaches", "usercaches", "", " userCaches", "userCaches ", "trash"})
        EXPECT_FALSE(enumFromString<CleanerCategory>(QLatin1String(raw)).has_value()) << raw;
}
