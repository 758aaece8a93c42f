/*
 * Derives what a clean of one category acts on from its tick bits, and rebuilds a result with
 * fewer entries while keeping ticks and failure reasons aligned with the new indexes.
 */
#include "core/cleaner/CleanerCategoryResult.h"

#include <limits>

namespace norv {

qsizetype CleanerCategoryResult::selectedCount() const
{
    if (!isSelected)
        return 0;
    // Subtracts the set bits; an empty bit array means nothing is unticked.
    return items.size() - qsizetype(unticked.count(true));
}

qint64 CleanerCategoryResult::selectedBytes() const
{
    if (!isSelected)
        return 0;
    // With nothing unticked, the list's own saturated total is reused.
    if (unticked.count(true) == 0)
        return items.totalBytes();
    qint64 total = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isTicked(i) && __builtin_add_overflow(total, items.freeableAt(i), &total))
            return std::numeric_limits<qint64>::max();
    }
    return total;
}

CleanerCategoryResult
CleanerCategoryResult::retained(const std::function<bool(qsizetype)> &keep,
                                const QHash<qsizetype, QString> &reasons) const
{
    CleanerCategoryResult result;
    result.category = category;
    result.isSelected = isSelected;
    qsizetype kept = 0;
    result.items = items.filtered([&](qsizetype i) {
        if (!keep(i))
            return false;
        if (!isTicked(i)) {
            // The bit array grows only when an unticked entry is kept, so it stays empty while all
            // are ticked. Example: of four entries, dropping 1 while 2 is unticked gives new
            // indexes 0, 1 and 2, with bit 1 set.
            result.unticked.resize(kept + 1);
            result.unticked.setBit(kept);
        }
        if (const auto reason = reasons.constFind(i); reason != reasons.cend())
            result.failures.insert(kept, reason.value());
        ++kept;
        return true;
    });
    // Pads to the kept count so the bits match the kept entries one to one.
    if (!result.unticked.isEmpty())
        result.unticked.resize(kept);
    return result;
}

} // namespace norv
