#pragma once

#include "core/cleaner/CleanerCategoryResult.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QIcon>
#include <QLocale>

#include <functional>

namespace norv {

/**
 * The files of one category's result for review, as a two-level tree: folders (each shown
 * relative to the longest root that holds it), then their files. A folder's check box is
 * checked, unchecked or partly checked by the ticks of its files; checking it ticks them all.
 *
 * The model reads the result's compact list directly (no per-file objects): rows are indices
 * into it, names are decoded when a row is painted, and sorting reorders index arrays. Ticks
 * are not changed here: they go to the tick handler (the engine), and come back with the next
 * setResult(). Text from the disk is plain text in every role. Main thread.
 */
class CleanerReviewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { nameColumn, sizeColumn, ageColumn, noteColumn, columns };
    /** Custom roles: a row's sort key as a number, and whether a file row failed last clean. */
    enum Role { failedRole = Qt::UserRole + 1 };

    /** Asked to tick (true) or untick entries, by index into the result's items. */
    using TickHandler = std::function<void(const QList<qsizetype> &entries, bool ticked)>;
    /** The current time, for the files' ages. */
    using Now = std::function<QDateTime()>;

    CleanerReviewModel(const QLocale &locale, Now now, QObject *parent = nullptr);

    void setTickHandler(TickHandler handler) { m_tick = std::move(handler); }
    /** Roots to show folders relative to, and the home written as "~" in a root's name. */
    void setRoots(const QStringList &roots, const QString &home);

    /**
     * Shows `result`. With the same files as before only the ticks and reasons are refreshed
     * (rows, sorting, expansion and selection stay); other files reset the model.
     */
    void setResult(const CleanerCategoryResult &result);
    const CleanerCategoryResult &result() const { return m_result; }

    /** The entries a row stands for: the file, or all files of the folder. */
    QList<qsizetype> entries(const QModelIndex &index) const;
    /** The real path of a row's file or folder. */
    QString path(const QModelIndex &index) const;
    bool isFolder(const QModelIndex &index) const;
    /** The row of a file entry (its folder expanded or not), or an invalid index. */
    QModelIndex indexOfEntry(qsizetype entry, int column = nameColumn) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Group
    {
        QByteArray path;
        QString display;
        /** Entries, in the current sort order. */
        QList<qsizetype> files;
        qint64 bytes = 0;
        qint64 newest = 0;
        qsizetype ticked = 0;
        qsizetype failed = 0;
    };

    void rebuildGroups();
    void recount();
    void sortGroups();
    QString displayFor(const QByteArray &folder) const;
    Qt::CheckState groupState(const Group &group) const;
    QVariant folderData(const Group &group, int column, int role) const;
    QVariant fileData(const Group &group, qsizetype entry, int column, int role) const;

    QLocale m_locale;
    Now m_now;
    TickHandler m_tick;
    QStringList m_roots;
    QString m_home;
    CleanerCategoryResult m_result;
    /** Groups keep their place in this list (a file row's internal id is its group's place
     *  plus one); m_order says which group each top-level row shows. */
    QList<Group> m_groups;
    QList<int> m_order;
    QList<int> m_rowOfGroup;
    /** The group of each entry, by index into the items. */
    QList<int> m_groupOfEntry;
    int m_sortColumn = sizeColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QIcon m_folderIcon;
};

} // namespace norv
