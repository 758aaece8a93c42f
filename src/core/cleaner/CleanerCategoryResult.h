#pragma once

#include "core/cleaner/CleanerItemList.h"

namespace norv {

/** What one category's scan found, and whether a clean deletes it. */
struct CleanerCategoryResult
{
    CleanerCategory category = CleanerCategory::userTempFiles;
    /** In enumeration order. */
    CleanerItemList items;
    /** Starts as the category's default selection. */
    bool isSelected = false;

    /** Sum of the items' sizes, saturating instead of overflowing. */
    qint64 totalBytes() const { return items.totalBytes(); }

    bool operator==(const CleanerCategoryResult &) const = default;
};

} // namespace norv
