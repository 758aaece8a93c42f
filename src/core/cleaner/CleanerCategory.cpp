/*
 * Maps each CleanerCategory to its scan lists, its string-table keys, its English title and
 * summary for the command line, and whether it starts selected. The lists are built from the
 * constexpr kAllCleanerCategories array, so their order is the enum's declaration order.
 */
#include "core/cleaner/CleanerCategory.h"

namespace norv {

namespace cleaner {

QList<CleanerCategory> allCases()
{
    // Copies the fixed array into a new list, so callers may change what they get.
    return {kAllCleanerCategories.begin(), kAllCleanerCategories.end()};
}

QList<CleanerCategory> standardScanCategories()
{
    QList<CleanerCategory> categories = allCases();
    // Drops the single customLocations entry and keeps the other six in order; the engine appends
    // custom folders to a scan on its own terms.
    categories.removeAll(CleanerCategory::customLocations);
    return categories;
}

QString localizationKey(CleanerCategory category)
{
    // Built from the case's raw name, so userCaches gives "cleaner.cat.userCaches.title"; renaming
    // a case changes the key the string tables must hold.
    return QStringLiteral("cleaner.cat.") + toString(category) + QStringLiteral(".title");
}

QString summaryKey(CleanerCategory category)
{
    return QStringLiteral("cleaner.cat.") + toString(category) + QStringLiteral(".summary");
}

// not shown: the command line's English title; screens read titleKey from the string tables.
QString title(CleanerCategory category)
{
    switch (category) {
    case CleanerCategory::userTempFiles:
        return QStringLiteral("User Temp Files");
    case CleanerCategory::userCaches:
        return QStringLiteral("Safe User Caches");
    case CleanerCategory::appTempFiles:
        return QStringLiteral("Application Temp");
    case CleanerCategory::diagnosticLogs:
        return QStringLiteral("Diagnostic Logs");
    case CleanerCategory::installerLeftovers:
        return QStringLiteral("Installer Leftovers");
    case CleanerCategory::devCaches:
        return QStringLiteral("Development Caches");
    case CleanerCategory::customLocations:
        return QStringLiteral("Custom Folders");
    }
    // Reached only for a value outside the seven cases, such as one cast from an int, and yields
    // an empty string.
    return {};
}

// not shown: the command line's English summary; screens read summaryKey.
QString summary(CleanerCategory category)
{
    switch (category) {
    case CleanerCategory::userTempFiles:
        return QStringLiteral("Temporary files in your temp folder ($TMPDIR or /tmp).");
    case CleanerCategory::userCaches:
        return QStringLiteral("Regenerable cache from ~/.cache (excluding browser profiles).");
    case CleanerCategory::appTempFiles:
        return QStringLiteral("Temporary files applications left in /var/tmp.");
    case CleanerCategory::diagnosticLogs:
        return QStringLiteral("Log files in ~/.local/state older than 14 days.");
    case CleanerCategory::installerLeftovers:
        return QStringLiteral("Leftover .deb and .rpm packages in your temp folder only.");
    case CleanerCategory::devCaches:
        return QStringLiteral("pip, Go, Yarn, npm, Cargo and Gradle download and build caches "
                              "(optional).");
    case CleanerCategory::customLocations:
        return QStringLiteral("Files in folders you added manually.");
    }
    // As in title(): a value outside the seven cases gives an empty string.
    return {};
}

bool defaultSelected(CleanerCategory category)
{
    // Rests on declaration order: userTempFiles, userCaches, appTempFiles and diagnosticLogs (0 to
    // 3) start selected, while installerLeftovers (4) and later do not. Reordering the enum
    // changes the defaults.
    return static_cast<int>(category) < 4;
}

} // namespace cleaner
} // namespace norv
