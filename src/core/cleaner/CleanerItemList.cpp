/*
 * Stores scan results as fixed-size chunks of 32-byte records plus chunks of NUL-terminated names,
 * with one FolderEntry for each run of consecutive files that share a folder, device and category.
 * The append overloads write into these chunks once detach has given them a private Data. The
 * readers (at, nameAt, sizeAt and the rest) decode a record back through its folder index and name
 * offset. Copies share one Data through a shared_ptr until a writer detaches. A file whose data
 * other hard links keep is marked by a negative size, so the record needs no separate flag.
 */
#include "core/cleaner/CleanerItemList.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace norv {

namespace {

// Fixed-size chunks: growing never copies what is stored, so the peak memory of a long scan is
// what it keeps, not twice that while a single block is reallocated.
constexpr qsizetype kRecordsPerChunk = 4096;
constexpr quint64 kNameChunkBytes = 64 * 1024;

// Three 8-byte fields and two 4-byte fields make 32 bytes with no padding, so one record chunk of
// 4096 records takes 128 KiB.
struct Record
{
    quint64 inode;
    /** Negative when other hard links keep the file's data: deleting it frees nothing. */
    qint64 sizeBytes;
    /** Last modification, seconds since the epoch. */
    qint64 modified;
    /** Index into the folder runs. */
    quint32 folder;
    /** Offset of the NUL-terminated name from the folder's first name byte. */
    quint32 name;
};

// One run of consecutive records; first and end bound the half-open range of record indices it
// covers.
struct FolderEntry
{
    QByteArray path;
    quint64 device = 0;
    /** Where the folder's names begin in the name chunks. */
    quint64 nameBase = 0;
    qsizetype first = 0;
    qsizetype end = 0;
    CleanerCategory category = CleanerCategory::userTempFiles;
};

} // namespace

// nameEnd is the next free byte offset counted across all name chunks; count is the number of
// records, and the last record chunk is partly filled once count is not a multiple of 4096.
struct CleanerItemList::Data
{
    std::vector<std::unique_ptr<Record[]>> records;
    qsizetype count = 0;
    std::vector<std::unique_ptr<char[]>> names;
    quint64 nameEnd = 0;
    std::vector<FolderEntry> folders;
    qint64 totalBytes = 0;

    Data() = default;
    // unique_ptr chunks cannot be copied by default, so each chunk is duplicated whole into a
    // fresh allocation of the same fixed size.
    Data(const Data &other)
        : count(other.count)
        , nameEnd(other.nameEnd)
        , folders(other.folders)
        , totalBytes(other.totalBytes)
    {
        for (const auto &chunk : other.records) {
            records.push_back(std::make_unique<Record[]>(kRecordsPerChunk));
            std::memcpy(records.back().get(), chunk.get(), sizeof(Record) * kRecordsPerChunk);
        }
        for (const auto &chunk : other.names) {
            names.push_back(std::make_unique<char[]>(kNameChunkBytes));
            std::memcpy(names.back().get(), chunk.get(), kNameChunkBytes);
        }
    }

    // Splits the index into chunk and slot: index 5000 reads chunk 1, slot 904.
    const Record &record(qsizetype index) const
    {
        return records[size_t(index / kRecordsPerChunk)][size_t(index % kRecordsPerChunk)];
    }
    const char *name(const Record &record) const
    {
        // The stored offset is relative to the folder's nameBase, so a 32-bit field is enough:
        // nameBase 65536 plus name 4464 gives offset 70000, which is chunk 1, byte 4464.
        const quint64 offset = folders[record.folder].nameBase + record.name;
        return names[size_t(offset / kNameChunkBytes)].get() + offset % kNameChunkBytes;
    }
};

CleanerItemList::CleanerItemList() = default;
CleanerItemList::~CleanerItemList() = default;
CleanerItemList::CleanerItemList(const CleanerItemList &) = default;
CleanerItemList &CleanerItemList::operator=(const CleanerItemList &) = default;
CleanerItemList::CleanerItemList(CleanerItemList &&) noexcept = default;
CleanerItemList &CleanerItemList::operator=(CleanerItemList &&) noexcept = default;

// Copy-on-write: an empty list gets a fresh Data, and a list still sharing its Data with a copy
// gets its own deep copy before any write, so the other copies never see the change.
CleanerItemList::Data &CleanerItemList::detach()
{
    if (!m_data)
        m_data = std::make_shared<Data>();
    else if (m_data.use_count() > 1)
        m_data = std::make_shared<Data>(*m_data);
    return *m_data;
}

qsizetype CleanerItemList::size() const
{
    return m_data ? m_data->count : 0;
}

qint64 CleanerItemList::totalBytes() const
{
    return m_data ? m_data->totalBytes : 0;
}

void CleanerItemList::clear()
{
    m_data.reset();
}

// Inode bits fill the first three fields around the version nibble; the device bytes fill the last
// eight, with the top byte masked to leave room for the variant bits. The same device and inode
// therefore always yield the same id.
QUuid CleanerItemList::idFor(quint64 device, quint64 inode)
{
    // Laid out as a version-4, variant-1 identifier, so it is never the null id.
    return QUuid(uint(inode), ushort(inode >> 32), ushort(0x4000 | ((inode >> 48) & 0x0fff)),
                 uchar(0x80 | ((device >> 56) & 0x3f)), uchar(device >> 48), uchar(device >> 40),
                 uchar(device >> 32), uchar(device >> 24), uchar(device >> 16), uchar(device >> 8),
                 uchar(device));
}

void CleanerItemList::append(const CleanerItem &item)
{
    const QByteArrayView path(item.nativePath);
    const qsizetype slash = path.lastIndexOf('/');
    // With no slash, slash is -1, so the folder is empty and the name is the whole path; "/x"
    // gives folder "" and name "x", the form the other overload expects for "/".
    append(path.first(std::max<qsizetype>(slash, 0)), path.sliced(slash + 1), item.category,
           item.sizeBytes, item.device, item.inode, item.modifiedSeconds, item.sharedData);
}

void CleanerItemList::append(QByteArrayView folder, QByteArrayView name, CleanerCategory category,
                             qint64 sizeBytes, quint64 device, quint64 inode,
                             qint64 modifiedSeconds, bool sharedData)
{
    Data &data = detach();
    const quint64 needed = quint64(name.size()) + 1;
    // A name that would not fit in one chunk is dropped without a record.
    if (needed > kNameChunkBytes)
        return; // longer than any name the system allows
    // Pads to the next chunk boundary so a name is contiguous: with nameEnd at 65530 and 10 bytes
    // needed, 65540 exceeds 65536, so nameEnd jumps to 65536.
    if (data.nameEnd % kNameChunkBytes + needed > kNameChunkBytes)
        data.nameEnd += kNameChunkBytes - data.nameEnd % kNameChunkBytes; // names never straddle
    // Padding can move nameEnd into a chunk that does not exist yet; this allocates up to it.
    while (data.names.size() <= size_t(data.nameEnd / kNameChunkBytes))
        data.names.push_back(std::unique_ptr<char[]>(new char[kNameChunkBytes]));

    FolderEntry *entry = data.folders.empty() ? nullptr : &data.folders.back();
    // A new run starts when device, category or folder differ from the last run, or when the
    // offset from its nameBase would no longer fit the record's 32-bit name field.
    if (entry == nullptr || entry->device != device || entry->category != category ||
        data.nameEnd - entry->nameBase > std::numeric_limits<quint32>::max() ||
        QByteArrayView(entry->path) != folder) {
        data.folders.push_back(
            {folder.toByteArray(), device, data.nameEnd, data.count, data.count, category});
        entry = &data.folders.back();
    }

    char *target =
        data.names[size_t(data.nameEnd / kNameChunkBytes)].get() + data.nameEnd % kNameChunkBytes;
    std::memcpy(target, name.data(), size_t(name.size()));
    target[name.size()] = '\0';

    // A record chunk is added exactly when the previous one is full, at counts 0, 4096, 8192 and
    // so on.
    if (data.count % kRecordsPerChunk == 0)
        data.records.push_back(std::unique_ptr<Record[]>(new Record[kRecordsPerChunk]));
    data.records.back()[size_t(data.count % kRecordsPerChunk)] =
        Record{inode, sharedData ? -std::max<qint64>(sizeBytes, 1) : sizeBytes, modifiedSeconds,
               quint32(data.folders.size() - 1), quint32(data.nameEnd - entry->nameBase)};
    data.nameEnd += needed;
    ++data.count;
    entry->end = data.count;
    // Shared files add nothing, and on overflow the total sticks at the qint64 maximum instead of
    // wrapping.
    if (!sharedData && __builtin_add_overflow(data.totalBytes, sizeBytes, &data.totalBytes))
        data.totalBytes = std::numeric_limits<qint64>::max();
}

// Rebuilds the full path as folder + '/' + name, so folder "" yields "/name"; the size is the
// absolute stored value, and shared is read from its sign.
CleanerItem CleanerItemList::at(qsizetype index) const
{
    const Record &record = m_data->record(index);
    const FolderEntry &folder = m_data->folders[record.folder];
    QByteArray path;
    const char *name = m_data->name(record);
    const qsizetype nameLength = qsizetype(std::strlen(name));
    path.reserve(folder.path.size() + 1 + nameLength);
    path.append(folder.path).append('/').append(name, nameLength);
    return CleanerItem{idFor(folder.device, record.inode),
                       std::move(path),
                       folder.category,
                       std::abs(record.sizeBytes),
                       folder.device,
                       record.inode,
                       record.modified,
                       record.sizeBytes < 0};
}

qsizetype CleanerItemList::folderCount() const
{
    return m_data ? qsizetype(m_data->folders.size()) : 0;
}

CleanerItemList::Folder CleanerItemList::folder(qsizetype index) const
{
    const FolderEntry &entry = m_data->folders[size_t(index)];
    return {QByteArrayView(entry.path), entry.device, entry.category, entry.first, entry.end};
}

QByteArrayView CleanerItemList::nameAt(qsizetype index) const
{
    return QByteArrayView(m_data->name(m_data->record(index)));
}

qint64 CleanerItemList::sizeAt(qsizetype index) const
{
    return std::abs(m_data->record(index).sizeBytes);
}

qint64 CleanerItemList::freeableAt(qsizetype index) const
{
    // Clamping at 0 turns a shared file's negative stored size into nothing freed.
    return std::max<qint64>(m_data->record(index).sizeBytes, 0);
}

bool CleanerItemList::isSharedAt(qsizetype index) const
{
    return m_data->record(index).sizeBytes < 0;
}

qint64 CleanerItemList::modifiedAt(qsizetype index) const
{
    return m_data->record(index).modified;
}

// Walks run by run so each kept entry's folder, device and category are at hand. Kept entries
// re-appended from one run merge into a single run again. keep receives indices of this list, not
// of the result.
CleanerItemList CleanerItemList::filtered(const std::function<bool(qsizetype)> &keep) const
{
    CleanerItemList result;
    for (qsizetype f = 0; f < folderCount(); ++f) {
        const Folder entry = folder(f);
        for (qsizetype i = entry.first; i < entry.end; ++i) {
            if (!keep(i))
                continue;
            const Record &record = m_data->record(i);
            result.append(entry.path, nameAt(i), entry.category, std::abs(record.sizeBytes),
                          entry.device, record.inode, record.modified, record.sizeBytes < 0);
        }
    }
    return result;
}

quint64 CleanerItemList::inodeAt(qsizetype index) const
{
    return m_data->record(index).inode;
}

// Compares entry by entry through the folders' values, not the run layout, so two lists whose runs
// were split differently still compare equal.
bool CleanerItemList::operator==(const CleanerItemList &other) const
{
    if (m_data == other.m_data)
        return true;
    if (size() != other.size() || totalBytes() != other.totalBytes())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const Record &a = m_data->record(i);
        const Record &b = other.m_data->record(i);
        const FolderEntry &folderA = m_data->folders[a.folder];
        const FolderEntry &folderB = other.m_data->folders[b.folder];
        if (a.inode != b.inode || a.sizeBytes != b.sizeBytes || a.modified != b.modified ||
            folderA.device != folderB.device || folderA.category != folderB.category ||
            folderA.path != folderB.path ||
            std::strcmp(m_data->name(a), other.m_data->name(b)) != 0)
            return false;
    }
    return true;
}

} // namespace norv
