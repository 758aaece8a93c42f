#pragma once

#include "core/cleaner/CleanerItem.h"

#include <QList>

#include <limits>

namespace norv {

/** What one category's scan found, and whether a clean deletes it. */
struct CleanerCategoryResult
{
    CleanerCategory category = CleanerCategory::userTempFiles;
    /** In enumeration order. */
    QList<CleanerItem> items;
    /** Starts as the category's default selection. */
    bool isSelected = false;

    /** Sum of the items' sizes, saturating instead of overflowing. */
    qint64 totalBytes() const
    {
        qint64 total = 0;
        for (const CleanerItem &item : items) {
            if (__builtin_add_overflow(total, item.sizeBytes, &total))
                return std::numeric_limits<qint64>::max();
        }
        return total;
    }

    bool operator==(const CleanerCategoryResult &) const = default;
};

} // namespace norv
