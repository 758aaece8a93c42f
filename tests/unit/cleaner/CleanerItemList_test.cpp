/*
 * Exercises CleanerItemList: items go in through append() and come back through iteration, at()
 * and nameAt(). The list also groups consecutive items into folder runs and keeps a byte total.
 * Ids come from the static idFor(device, inode). The cases also check that copies diverge once one
 * is changed, that equality goes by content, and that the total stops at the largest qint64.
 */
#include "core/cleaner/CleanerItemList.h"

#include <gtest/gtest.h>

#include <limits>

using namespace norv;

namespace {

// Builds an item whose id is derived from its device and inode, as the list derives it, with the
// two trailing fields fixed at 0 and false so items differ only in what each test passes.
CleanerItem item(const QByteArray &path, qint64 size, quint64 device, quint64 inode,
                 CleanerCategory category = CleanerCategory::userTempFiles)
{
    return CleanerItem{
        CleanerItemList::idFor(device, inode), path, category, size, device, inode, 0, false};
}

} // namespace

TEST(CleanerItemList, ReadsBackEveryFileAsAppendedWithFolderRuns)
{
    // Seven items give six folder runs. x and y share /tmp/a, device and category, so they form
    // one run. z and w sit next to each other in /tmp/a on the same device, yet still split,
    // because only their categories differ.
    const QList<CleanerItem> items{
        item("/tmp/a/x", 1, 7, 100),
        item("/tmp/a/y", 2, 7, 101),
        item("/x", 3, 7, 102),       // a file of "/"
        item("/tmp/a/z", 4, 9, 103), // same folder, other device
        item("/tmp/a/w", 5, 9, 104, CleanerCategory::devCaches),
        item("/tmp/\xff\xfe/n\xc3\xa9", 6, 9, 105), // bytes that are not UTF-8
        item("/tmp/a/v", 7, 9, 106, CleanerCategory::devCaches),
    };
    CleanerItemList list;
    for (const CleanerItem &entry : items)
        list.append(entry);

    ASSERT_EQ(list.size(), items.size());
    // Sizes 1 to 7 sum to 28.
    EXPECT_EQ(list.totalBytes(), 28);
    QList<CleanerItem> read(list.begin(), list.end());
    EXPECT_EQ(read, items);
    // The name is what follows the last slash; for "/x" that is "x", and that item's folder is the
    // empty string.
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(
            list.nameAt(i),
            QByteArrayView(items[i].nativePath).sliced(items[i].nativePath.lastIndexOf('/') + 1));

    QList<QByteArray> folders;
    qsizetype covered = 0;
    for (qsizetype f = 0; f < list.folderCount(); ++f) {
        const CleanerItemList::Folder folder = list.folder(f);
        // Runs must tile the list: each starts where the previous one ended, and the last ends at
        // size().
        EXPECT_EQ(folder.first, covered);
        covered = folder.end;
        folders.append(folder.path.toByteArray());
    }
    EXPECT_EQ(covered, list.size());
    EXPECT_EQ(folders,
              (QList<QByteArray>{"/tmp/a", "", "/tmp/a", "/tmp/a", "/tmp/\xff\xfe", "/tmp/a"}));
}

TEST(CleanerItemList, IdsAreStableNonNullAndDistinctPerIdentity)
{
    EXPECT_FALSE(CleanerItemList::idFor(0, 0).isNull());
    EXPECT_EQ(CleanerItemList::idFor(2049, 77), CleanerItemList::idFor(2049, 77));
    EXPECT_NE(CleanerItemList::idFor(2049, 77), CleanerItemList::idFor(2049, 78));
    EXPECT_NE(CleanerItemList::idFor(2049, 77), CleanerItemList::idFor(2050, 77));
    // An inode of 2^40 must not collide with inode 0, so bits above the low 32 have to reach the
    // id.
    EXPECT_NE(CleanerItemList::idFor(1, quint64(1) << 40), CleanerItemList::idFor(1, 0));
}

TEST(CleanerItemList, ManyLongNamesCrossStorageChunksIntact)
{
    CleanerItemList list;
    // Each name is the index followed by 200 'p's, about four megabytes of names in all; i / 1000
    // gives each block of 1000 items its own folder, so 20 runs.
    const int count = 20000;
    const QByteArray padding(200, 'p');
    for (int i = 0; i < count; ++i) {
        const QByteArray folder = "/var/tmp/d" + QByteArray::number(i / 1000);
        list.append(folder, QByteArray::number(i) + padding, CleanerCategory::appTempFiles, i + 1,
                    1, quint64(i));
    }
    ASSERT_EQ(list.size(), count);
    EXPECT_EQ(list.folderCount(), count / 1000);
    // Stepping by 997 samples 21 items, from 0 to 19940, at a different offset within each folder.
    for (int i = 0; i < count; i += 997) {
        const CleanerItem entry = list.at(i);
        EXPECT_EQ(entry.nativePath, "/var/tmp/d" + QByteArray::number(i / 1000) + '/' +
                                        QByteArray::number(i) + padding);
        EXPECT_EQ(entry.sizeBytes, i + 1);
        EXPECT_EQ(entry.inode, quint64(i));
    }
    // Sizes 1 to 20000 sum to 20000 × 20001 / 2 = 200010000.
    EXPECT_EQ(list.totalBytes(), qint64(count) * (count + 1) / 2);
}

TEST(CleanerItemList, CopiesAreIndependentAndCompareByContent)
{
    CleanerItemList first;
    first.append(item("/tmp/a", 1, 1, 1));
    CleanerItemList copy = first;
    EXPECT_EQ(copy, first);
    copy.append(item("/tmp/b", 2, 1, 2));
    EXPECT_EQ(first.size(), 1);
    EXPECT_EQ(copy.size(), 2);
    EXPECT_NE(copy, first);

    CleanerItemList rebuilt;
    rebuilt.append(item("/tmp/a", 1, 1, 1));
    rebuilt.append(item("/tmp/b", 2, 1, 2));
    EXPECT_EQ(rebuilt, copy);
    CleanerItemList otherInode;
    otherInode.append(item("/tmp/a", 1, 1, 1));
    otherInode.append(item("/tmp/b", 2, 1, 3));
    // The two lists differ only in the second item's inode, so the inode takes part in equality.
    EXPECT_NE(otherInode, copy);
    EXPECT_EQ(CleanerItemList(), CleanerItemList());

    CleanerItemList huge;
    huge.append(item("/tmp/a", std::numeric_limits<qint64>::max() - 1, 1, 1));
    huge.append(item("/tmp/b", 5, 1, 2));
    // (max − 1) + 5 would overflow; the total is expected to stop at the largest qint64 instead.
    EXPECT_EQ(huge.totalBytes(), std::numeric_limits<qint64>::max());
}
