#pragma once

#include "core/cleaner/CleanerItem.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <iterator>
#include <memory>

namespace norv {

/**
 * The files of a scan result, stored compactly: each folder's path (with the device and the
 * category of its files) is kept once, and each file costs its name and one small record (inode,
 * size, folder). A scan of hundreds of thousands of files stays at a few tens of bytes per file.
 *
 * Files keep their order of insertion; consecutive files of one folder share its entry. Reading
 * an entry yields a full CleanerItem, built on the fly: its id is derived from the file's device
 * and inode, so the same file has the same id in every scan.
 *
 * Copies share their storage until one of them is changed (like Qt's containers); a list may be
 * read from several threads at once, but changed from one only.
 */
class CleanerItemList
{
public:
    /** One folder's run of files: entries [first, end). */
    struct Folder
    {
        QByteArrayView path;
        quint64 device = 0;
        CleanerCategory category = CleanerCategory::userTempFiles;
        qsizetype first = 0;
        qsizetype end = 0;
    };

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = CleanerItem;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = CleanerItem;

        const_iterator() = default;
        const_iterator(const CleanerItemList *list, qsizetype index)
            : m_list(list)
            , m_index(index)
        {}
        CleanerItem operator*() const { return m_list->at(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        const CleanerItemList *m_list = nullptr;
        qsizetype m_index = 0;
    };

    CleanerItemList();
    ~CleanerItemList();
    CleanerItemList(const CleanerItemList &);
    CleanerItemList &operator=(const CleanerItemList &);
    CleanerItemList(CleanerItemList &&) noexcept;
    CleanerItemList &operator=(CleanerItemList &&) noexcept;

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }

    /** The entry at `index` (0 <= index < size()) as a full item. */
    CleanerItem at(qsizetype index) const;
    CleanerItem operator[](qsizetype index) const { return at(index); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    /** What deleting every entry frees: the sizes of the entries no other hard link keeps,
     *  saturating instead of overflowing. */
    qint64 totalBytes() const;

    /** Appends a file given by its full path (split at the last slash). */
    void append(const CleanerItem &item);
    /**
     * Appends the file `name` of `folder` (a path without a trailing slash; "" for "/"). `name`
     * is a single component: not empty, no slash, no NUL.
     */
    void append(QByteArrayView folder, QByteArrayView name, CleanerCategory category,
                qint64 sizeBytes, quint64 device, quint64 inode, qint64 modifiedSeconds = 0,
                bool sharedData = false);
    void clear();

    /** The folder runs, in order; every entry belongs to exactly one. */
    qsizetype folderCount() const;
    Folder folder(qsizetype index) const;
    /** The entry's name, NUL-terminated in storage (so `.data()` may be handed to the system). */
    QByteArrayView nameAt(qsizetype index) const;
    qint64 sizeAt(qsizetype index) const;
    quint64 inodeAt(qsizetype index) const;
    /** The size, or 0 when other hard links keep the data (deleting this name frees nothing). */
    qint64 freeableAt(qsizetype index) const;
    /** Whether other hard links keep the entry's data. */
    bool isSharedAt(qsizetype index) const;
    /** Last modification, seconds since the epoch. */
    qint64 modifiedAt(qsizetype index) const;

    /** The entries for which `keep(index)` is true, in order. */
    CleanerItemList filtered(const std::function<bool(qsizetype)> &keep) const;

    /** A stable, non-null id for a file: derived from its device and inode. */
    static QUuid idFor(quint64 device, quint64 inode);

    /** Same files, in the same order, with the same sizes and identities. */
    bool operator==(const CleanerItemList &other) const;

private:
    struct Data;
    Data &detach();

    std::shared_ptr<Data> m_data;
};

} // namespace norv
