#include "core/cleaner/CleanerCategoryResult.h"

#include <limits>

namespace norv {

qsizetype CleanerCategoryResult::selectedCount() const
{
    if (!isSelected)
        return 0;
    return items.size() - qsizetype(unticked.count(true));
}

qint64 CleanerCategoryResult::selectedBytes() const
{
    if (!isSelected)
        return 0;
    if (unticked.count(true) == 0)
        return items.totalBytes();
    qint64 total = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isTicked(i) && __builtin_add_overflow(total, items.freeableAt(i), &total))
            return std::numeric_limits<qint64>::max();
    }
    return total;
}

} // namespace norv
