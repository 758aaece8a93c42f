#pragma once

#include "core/base/EnumNames.h"
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace CleanerCategoryNames {
Q_NAMESPACE

/**
 * The seven kinds of cleanable data, in declaration order, which is also the scan order. The raw
 * value of a case is its name ("userCaches").
 */
enum class CleanerCategory {
    userTempFiles,
    userCaches,
    appTempFiles,
    diagnosticLogs,
    installerLeftovers,
    devCaches,
    customLocations
};
Q_ENUM_NS(CleanerCategory)
} // namespace CleanerCategoryNames

inline constexpr std::array kAllCleanerCategories{
    CleanerCategory::userTempFiles,      CleanerCategory::userCaches,
    CleanerCategory::appTempFiles,       CleanerCategory::diagnosticLogs,
    CleanerCategory::installerLeftovers, CleanerCategory::devCaches,
    CleanerCategory::customLocations};

namespace cleaner {

/** All seven categories, in scan order. */
QList<CleanerCategory> allCases();
/** allCases() without customLocations: the first six, in order. */
QList<CleanerCategory> standardScanCategories();
/** "cleaner.cat.<raw>.title". */
QString localizationKey(CleanerCategory category);
/** "cleaner.cat.<raw>.summary". */
QString summaryKey(CleanerCategory category);
/** The English title ("Safe User Caches"). */
QString title(CleanerCategory category);
/** The English summary, saying what the category cleans on Linux. */
QString summary(CleanerCategory category);
/** True for the first four categories. */
bool defaultSelected(CleanerCategory category);

} // namespace cleaner

inline size_t qHash(CleanerCategory category, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(category), seed);
}

} // namespace norv
