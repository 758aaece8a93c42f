/*
 * Presents one category's cleaner result as a two-level tree: folder rows at the top, each holding
 * the result's entries that live in that folder, with name, size, age and note columns.
 * setResult() either rebuilds the groups and resets the model, or, when the same files come back,
 * only recounts ticks and failures and signals the rows that changed. Folder rows have internal id
 * 0 and are found through m_order; file rows carry their group's index plus one, and m_rowOfGroup
 * maps a group back to its display row. Ticks are not stored here but passed to the tick handler.
 */
#include "ui/cleaner/CleanerReviewModel.h"

#include "core/common/L10n.h"
#include "ui/cleaner/CleanerText.h"
#include "ui/common/Icons.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/PlainTextLabels.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace norv {

namespace {

// Orders two names byte by byte as C strings; used to break ties between files.
int compareNames(QByteArrayView a, QByteArrayView b)
{
    return std::strcmp(a.data(), b.data());
}

} // namespace

CleanerReviewModel::CleanerReviewModel(const QLocale &locale, Now now, QObject *parent)
    : QAbstractItemModel(parent)
    , m_locale(locale)
    , m_now(std::move(now))
    , m_folderIcon(Icons::tinted(QStringLiteral("folder"), NorvTheme::sidebarSelection(), 16))
{}

// Roots are kept sorted longest first. When the roots and home are unchanged the model is left
// alone; otherwise every folder's display name is recomputed and the name column of all top-level
// rows is reported as changed.
void CleanerReviewModel::setRoots(const QStringList &roots, const QString &home)
{
    QStringList sorted = roots;
    // Longest first: the first root that holds a folder is the closest one.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    if (sorted == m_roots && home == m_home)
        return;
    m_roots = sorted;
    m_home = home;
    for (Group &group : m_groups)
        group.display = displayFor(group.path);
    if (!m_groups.isEmpty())
        Q_EMIT dataChanged(index(0, nameColumn), index(int(m_order.size()) - 1, nameColumn));
}

// Names a folder relative to the longest root that holds it, names the root itself through
// withTilde, and names any other folder in full through withTilde. For example, with the root
// /a/cache, the folder /a/cache/x/y shows as x/y. An empty folder path stands for /.
QString CleanerReviewModel::displayFor(const QByteArray &folder) const
{
    const QString path = folder.isEmpty() ? QStringLiteral("/") : QFile::decodeName(folder);
    for (const QString &root : m_roots) {
        if (path == root)
            return CleanerText::displayName(
                QFile::encodeName(CleanerText::withTilde(root, m_home)));
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if (path.startsWith(prefix))
            return CleanerText::displayName(QFile::encodeName(path.mid(prefix.size())));
    }
    return CleanerText::displayName(QFile::encodeName(CleanerText::withTilde(path, m_home)));
}

void CleanerReviewModel::setResult(const CleanerCategoryResult &result)
{
    // A different file list or category rebuilds everything under a model reset, after which the
    // view drops its expansion and selection.
    if (!(result.items == m_result.items) || result.category != m_result.category) {
        beginResetModel();
        m_result = result;
        rebuildGroups();
        endResetModel();
        return;
    }
    // Same files: only ticks, reasons or the selection changed. Rows stay where they are.
    QList<std::pair<qsizetype, qsizetype>> before;
    before.reserve(m_groups.size());
    for (const Group &group : std::as_const(m_groups))
        before.append({group.ticked, group.failed});
    m_result = result;
    recount();
    for (int g = 0; g < m_groups.size(); ++g) {
        const Group &group = m_groups.at(g);
        if (before.at(g) == std::pair{group.ticked, group.failed})
            continue;
        const int row = m_rowOfGroup.at(g);
        Q_EMIT dataChanged(createIndex(row, 0, quintptr(0)),
                           createIndex(row, columns - 1, quintptr(0)));
        // File rows take the group index plus one as their internal id, matching index().
        if (!group.files.isEmpty()) {
            Q_EMIT dataChanged(
                createIndex(0, 0, quintptr(g + 1)),
                createIndex(int(group.files.size()) - 1, columns - 1, quintptr(g + 1)));
        }
    }
}

void CleanerReviewModel::rebuildGroups()
{
    // The item list may name the same folder path in more than one folder run; byPath merges these
    // into one group whose files are the entry indexes of all its runs, in scan order.
    // m_groupOfEntry records each entry's group for recount() and indexOfEntry().
    m_groups.clear();
    const CleanerItemList &items = m_result.items;
    m_groupOfEntry = QList<int>(items.size(), 0);
    QHash<QByteArray, int> byPath;
    for (qsizetype f = 0; f < items.folderCount(); ++f) {
        const CleanerItemList::Folder folder = items.folder(f);
        const QByteArray path = folder.path.toByteArray();
        auto found = byPath.constFind(path);
        int g = 0;
        if (found == byPath.cend()) {
            g = int(m_groups.size());
            byPath.insert(path, g);
            Group group;
            group.path = path;
            group.display = displayFor(path);
            m_groups.append(std::move(group));
        } else {
            g = found.value();
        }
        QList<qsizetype> &files = m_groups[g].files;
        files.reserve(files.size() + (folder.end - folder.first));
        for (qsizetype i = folder.first; i < folder.end; ++i) {
            files.append(i);
            m_groupOfEntry[i] = g;
        }
    }
    // A folder's size is the sum of its files' freeableAt values, and its age is the newest
    // modification time among them.
    for (Group &group : m_groups) {
        group.bytes = 0;
        group.newest = 0;
        for (qsizetype entry : std::as_const(group.files)) {
            group.bytes += items.freeableAt(entry);
            group.newest = std::max(group.newest, items.modifiedAt(entry));
        }
    }
    // The counts need m_groupOfEntry; sorting comes last because it may order folders by the sums
    // and counts.
    recount();
    sortGroups();
}

void CleanerReviewModel::recount()
{
    // When no entry is unticked, every group counts as fully ticked without visiting its files.
    // For example, a group of 5 files with 2 unticked ends with ticked 3.
    const bool anyUnticked = m_result.unticked.count(true) > 0;
    for (Group &group : m_groups) {
        group.ticked = group.files.size();
        group.failed = 0;
        if (anyUnticked) {
            for (qsizetype entry : std::as_const(group.files)) {
                if (!m_result.isTicked(entry))
                    --group.ticked;
            }
        }
    }
    // Failures are counted per group through m_groupOfEntry, and keys outside the entry range are
    // ignored.
    for (auto it = m_result.failures.cbegin(); it != m_result.failures.cend(); ++it) {
        if (it.key() >= 0 && it.key() < m_groupOfEntry.size())
            ++m_groups[m_groupOfEntry.at(it.key())].failed;
    }
}

void CleanerReviewModel::sortGroups()
{
    const CleanerItemList &items = m_result.items;
    // Descending order reuses the ascending comparison with its arguments swapped, and the stable
    // sorts keep equal items in their previous order.
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Ascending age is youngest first: the newest modification time comes first.
    // Ties are broken by name: rows of equal size or age do not come in the scan's order.
    auto fileLess = [&](qsizetype a, qsizetype b) {
        const auto byName = [&] { return compareNames(items.nameAt(a), items.nameAt(b)) < 0; };
        switch (m_sortColumn) {
        case sizeColumn:
            if (items.sizeAt(a) != items.sizeAt(b))
                return items.sizeAt(a) < items.sizeAt(b);
            return byName();
        case ageColumn:
            if (items.modifiedAt(a) != items.modifiedAt(b))
                return items.modifiedAt(a) > items.modifiedAt(b);
            return byName();
        // Under the note column, failed files come first, then files flagged by isSharedAt, then
        // the rest by name.
        case noteColumn: {
            const bool failedA = m_result.failures.contains(a);
            const bool failedB = m_result.failures.contains(b);
            if (failedA != failedB)
                return failedA;
            if (items.isSharedAt(a) != items.isSharedAt(b))
                return items.isSharedAt(a);
            return byName();
        }
        default:
            return byName();
        }
    };
    for (Group &group : m_groups) {
        if (descending)
            std::stable_sort(group.files.begin(), group.files.end(),
                             [&](qsizetype a, qsizetype b) { return fileLess(b, a); });
        else
            std::stable_sort(group.files.begin(), group.files.end(), fileLess);
    }
    // Folders compare by their totals: bytes, newest time, or failure count with more failures
    // first, and then by display name ignoring case.
    auto groupLess = [&](int a, int b) {
        const Group &x = m_groups.at(a);
        const Group &y = m_groups.at(b);
        const auto byName = [&] { return x.display.compare(y.display, Qt::CaseInsensitive) < 0; };
        switch (m_sortColumn) {
        case sizeColumn:
            return x.bytes != y.bytes ? x.bytes < y.bytes : byName();
        case ageColumn:
            return x.newest != y.newest ? x.newest > y.newest : byName();
        case noteColumn:
            return x.failed != y.failed ? x.failed > y.failed : byName();
        default:
            return byName();
        }
    };
    // m_order lists group indexes in display order and m_rowOfGroup is its inverse; both are
    // rebuilt together because index() and parent() rely on them.
    m_order.resize(m_groups.size());
    for (int g = 0; g < m_groups.size(); ++g)
        m_order[g] = g;
    if (descending)
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return groupLess(b, a); });
    else
        std::stable_sort(m_order.begin(), m_order.end(), groupLess);
    m_rowOfGroup.resize(m_groups.size());
    for (int row = 0; row < m_order.size(); ++row)
        m_rowOfGroup[m_order.at(row)] = row;
}

void CleanerReviewModel::sort(int column, Qt::SortOrder order)
{
    // Out-of-range columns and the current sort are ignored, so no layout change is announced for
    // them.
    if (column < 0 || column >= columns)
        return;
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows the view keeps (expanded folders, the selection, the current row) follow their
    // folder or file to its new place.
    const QModelIndexList before = persistentIndexList();
    struct Where
    {
        int group;
        qsizetype entry; // -1 for a folder row
        int column;
    };
    QList<Where> places;
    places.reserve(before.size());
    bool anyFile = false;
    // Each held index is recorded by what it shows: a folder by its group, and a file by its group
    // and entry, because rows move during the sort but these do not.
    for (const QModelIndex &index : before) {
        if (index.internalId() == 0) {
            places.append({m_order.at(index.row()), -1, index.column()});
        } else {
            const int g = int(index.internalId()) - 1;
            places.append({g, m_groups.at(g).files.at(index.row()), index.column()});
            anyFile = true;
        }
    }
    m_sortColumn = column;
    m_sortOrder = order;
    sortGroups();
    // New file rows are found by searching the group's sorted list once per distinct entry, and
    // only when some file row is held.
    QHash<qsizetype, int> rowOfEntry;
    if (anyFile) {
        for (const Where &place : std::as_const(places)) {
            if (place.entry < 0 || rowOfEntry.contains(place.entry))
                continue;
            rowOfEntry.insert(place.entry,
                              int(m_groups.at(place.group).files.indexOf(place.entry)));
        }
    }
    QModelIndexList after;
    after.reserve(places.size());
    for (const Where &place : std::as_const(places)) {
        if (place.entry < 0)
            after.append(createIndex(m_rowOfGroup.at(place.group), place.column, quintptr(0)));
        else
            after.append(createIndex(rowOfEntry.value(place.entry), place.column,
                                     quintptr(place.group + 1)));
    }
    // The view's held indexes move to their new rows before layoutChanged, so expansion and
    // selection survive the sort.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A folder row stands for all of its group's entries and a file row for its single entry; the tick
// handler receives this list from setData().
QList<qsizetype> CleanerReviewModel::entries(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == 0)
        return m_groups.at(m_order.at(index.row())).files;
    return {m_groups.at(int(index.internalId()) - 1).files.at(index.row())};
}

// A file's path joins its folder's path and its name with '/', so in a group whose path is empty
// the file path becomes /name.
QString CleanerReviewModel::path(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == 0)
        return QFile::decodeName(m_groups.at(m_order.at(index.row())).path);
    const Group &group = m_groups.at(int(index.internalId()) - 1);
    const qsizetype entry = group.files.at(index.row());
    return QFile::decodeName(group.path + '/' + m_result.items.nameAt(entry).toByteArray());
}

bool CleanerReviewModel::isFolder(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() == 0;
}

// Finds an entry's row inside its group, or returns an invalid index when the entry is out of
// range or not found.
QModelIndex CleanerReviewModel::indexOfEntry(qsizetype entry, int column) const
{
    if (entry < 0 || entry >= m_groupOfEntry.size())
        return {};
    const int g = m_groupOfEntry.at(entry);
    const qsizetype row = m_groups.at(g).files.indexOf(entry);
    return row < 0 ? QModelIndex() : createIndex(int(row), column, quintptr(g + 1));
}

QModelIndex CleanerReviewModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columns || row < 0)
        return {};
    // Top-level rows are folders, and only a folder index can parent file rows; a file's internal
    // id names its group, not its row.
    if (!parent.isValid())
        return row < m_order.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0)
        return {};
    const int g = m_order.at(parent.row());
    if (row >= m_groups.at(g).files.size())
        return {};
    return createIndex(row, column, quintptr(g + 1));
}

QModelIndex CleanerReviewModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    const int g = int(child.internalId()) - 1;
    // Folders live only at the top level, so a file's parent is its group's current display row.
    return createIndex(m_rowOfGroup.at(g), 0, quintptr(0));
}

int CleanerReviewModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_order.size());
    // Only column 0 of a folder row has children, which keeps the tree's other columns flat.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return int(m_groups.at(m_order.at(parent.row())).files.size());
}

int CleanerReviewModel::columnCount(const QModelIndex &) const
{
    return columns;
}

bool CleanerReviewModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// With two of five files ticked the state is PartiallyChecked; with none it is Unchecked, and with
// all it is Checked.
Qt::CheckState CleanerReviewModel::groupState(const Group &group) const
{
    if (group.ticked == 0)
        return Qt::Unchecked;
    return group.ticked == group.files.size() ? Qt::Checked : Qt::PartiallyChecked;
}

QVariant CleanerReviewModel::folderData(const Group &group, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case nameColumn:
            return group.display;
        case sizeColumn:
            return CleanerText::bytes(group.bytes, m_locale);
        case ageColumn:
            return CleanerText::age(group.newest, m_now(), m_locale);
        // The note counts the folder's files and adds the failure count when there is one.
        case noteColumn: {
            QString note = CleanerText::files(group.files.size(), m_locale);
            if (group.failed > 0)
                note += QStringLiteral(" · ") +
                        CleanerText::counted(QStringLiteral("cleaner.review.failedCount."),
                                             group.failed, m_locale);
            return note;
        }
        }
        break;
    case Qt::CheckStateRole:
        if (column == nameColumn)
            return groupState(group);
        break;
    case Qt::DecorationRole:
        if (column == nameColumn)
            return m_folderIcon;
        break;
    case Qt::ToolTipRole:
        if (column == nameColumn)
            return plainToolTip(group.path.isEmpty() ? QStringLiteral("/")
                                                     : CleanerText::displayName(group.path));
        break;
    case Qt::ForegroundRole:
        if (column == noteColumn && group.failed > 0)
            return NorvTheme::danger();
        break;
    // The card reads this role to find and expand the folders that hold a failed file.
    case failedRole:
        return group.failed > 0;
    }
    return {};
}

QVariant CleanerReviewModel::fileData(const Group &group, qsizetype entry, int column,
                                      int role) const
{
    const CleanerItemList &items = m_result.items;
    const auto failure = m_result.failures.constFind(entry);
    const bool failed = failure != m_result.failures.cend();
    // A failure's reason takes precedence over the isSharedAt note; otherwise the note is empty,
    // and so no note tooltip is given.
    const auto note = [&] {
        if (failed)
            return CleanerText::failureReason(failure.value(), m_locale);
        if (items.isSharedAt(entry))
            return L10n::tr(QStringLiteral("cleaner.review.hardLink"), m_locale);
        return QString();
    };
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case nameColumn:
            return CleanerText::displayName(items.nameAt(entry));
        case sizeColumn:
            return CleanerText::bytes(items.sizeAt(entry), m_locale);
        case ageColumn:
            return CleanerText::age(items.modifiedAt(entry), m_now(), m_locale);
        case noteColumn:
            return note();
        }
        break;
    case Qt::CheckStateRole:
        if (column == nameColumn)
            return m_result.isTicked(entry) ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::ToolTipRole:
        if (column == nameColumn)
            return plainToolTip(
                CleanerText::displayName(group.path + '/' + items.nameAt(entry).toByteArray()));
        if (column == noteColumn && !note().isEmpty())
            return plainToolTip(note());
        break;
    case Qt::ForegroundRole:
        if (failed && column == noteColumn)
            return NorvTheme::danger();
        break;
    case failedRole:
        return failed;
    }
    return {};
}

QVariant CleanerReviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Sizes are right-aligned on every row, before the folder and file handlers run.
    if (role == Qt::TextAlignmentRole && index.column() == sizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (index.internalId() == 0)
        return folderData(m_groups.at(m_order.at(index.row())), index.column(), role);
    const Group &group = m_groups.at(int(index.internalId()) - 1);
    return fileData(group, group.files.at(index.row()), index.column(), role);
}

bool CleanerReviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only a tick on the name column is accepted, and only when a tick handler is set.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != nameColumn || !m_tick)
        return false;
    // Any state other than Checked, partial included, counts as unticked. Nothing changes here:
    // the row shows the new tick only after a later setResult() brings the engine's updated
    // result.
    const bool ticked = Qt::CheckState(value.toInt()) == Qt::Checked;
    m_tick(entries(index), ticked);
    return true;
}

Qt::ItemFlags CleanerReviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Folders may have children while files never do, and only the name column carries a check
    // box.
    if (index.internalId() == 0)
        result &= ~Qt::ItemNeverHasChildren;
    if (index.column() == nameColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant CleanerReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case nameColumn:
        return L10n::tr(QStringLiteral("cleaner.review.name"), m_locale);
    case sizeColumn:
        return L10n::tr(QStringLiteral("cleaner.review.size"), m_locale);
    case ageColumn:
        return L10n::tr(QStringLiteral("cleaner.review.age"), m_locale);
    case noteColumn:
        return L10n::tr(QStringLiteral("cleaner.review.note"), m_locale);
    }
    return {};
}

} // namespace norv
