#pragma once

#include "core/cleaner/CleanerItemList.h"

#include <QBitArray>
#include <QHash>

#include <functional>

namespace norv {

/** What one category's scan found, what of it the user keeps, and whether a clean deletes it. */
struct CleanerCategoryResult
{
    CleanerCategory category = CleanerCategory::userTempFiles;
    /** In enumeration order. */
    CleanerItemList items;
    /** Starts as the category's default selection. */
    bool isSelected = false;
    /** The entries the user unticked in the review, by index (empty: none). A clean leaves them. */
    QBitArray unticked;
    /** Why the last clean could not delete an entry, by index. */
    QHash<qsizetype, QString> failures;

    /** What deleting every entry frees, saturating instead of overflowing. */
    qint64 totalBytes() const { return items.totalBytes(); }
    /** Whether the entry at `index` is ticked (a clean of this category deletes it). */
    bool isTicked(qsizetype index) const
    {
        return index >= unticked.size() || !unticked.testBit(index);
    }
    /** The entries a clean deletes: the ticked ones, none when the category is not selected. */
    qsizetype selectedCount() const;
    /** What they free. */
    qint64 selectedBytes() const;

    /**
     * The result with only the entries for which `keep(index)` is true; their ticks follow
     * them, and their failure reasons are taken from `reasons` (by the old index).
     */
    CleanerCategoryResult retained(const std::function<bool(qsizetype)> &keep,
                                   const QHash<qsizetype, QString> &reasons) const;

    bool operator==(const CleanerCategoryResult &) const = default;
};

} // namespace norv
