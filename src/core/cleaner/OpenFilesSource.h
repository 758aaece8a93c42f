#pragma once

#include <QtGlobal>

#include <functional>
#include <unordered_set>

namespace norv {

/** A file's identity on this machine: device and inode. */
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

struct FileIdentityHash
{
    size_t operator()(const FileIdentity &id) const noexcept
    {
        return std::hash<quint64>()(id.inode * 1000003ULL ^ id.device);
    }
};

using FileIdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;

/**
 * The files that running processes hold open right now. The cleaner neither lists nor deletes
 * them. Called on worker threads.
 */
class OpenFilesSource
{
public:
    virtual ~OpenFilesSource() = default;
    virtual FileIdentitySet openFiles() const = 0;
};

} // namespace norv
