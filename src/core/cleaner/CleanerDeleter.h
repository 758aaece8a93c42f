#pragma once

#include "core/cleaner/CleanerItem.h"

#include <QByteArray>
#include <QByteArrayView>

namespace norv {

/**
 * Deletes reviewed files through directory descriptors, never by a full path, so no symbolic
 * link anywhere in a path can redirect a deletion. The parent folder is opened from "/" with no
 * link followed at any step (openat2 with RESOLVE_NO_SYMLINKS, or a walk of openat calls with
 * O_NOFOLLOW | O_DIRECTORY where openat2 is missing); then the entry is checked with
 * fstatat(AT_SYMLINK_NOFOLLOW) to be the same regular file, of the same owner, the scan recorded
 * (device and inode), and only then unlinked. Every descriptor is opened with O_CLOEXEC.
 *
 * One instance serves one thread; it keeps the last parent folder open so the files of one
 * folder cost one check and one unlink each.
 */
class CleanerDeleter
{
public:
    enum class Outcome {
        deleted,
        /** The path now leads to another file, a non-file, or passes through a link. */
        changed,
        /** The file is no longer there (another clean removed it first). */
        gone,
        /** The system refused; `error` holds errno. */
        failed,
        /** enterFolder only: the folder is open, and no link was followed to reach it. */
        entered
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        int error = 0;
    };

    explicit CleanerDeleter(uint owner);
    ~CleanerDeleter();
    CleanerDeleter(const CleanerDeleter &) = delete;
    CleanerDeleter &operator=(const CleanerDeleter &) = delete;

    Result remove(const CleanerItem &item);
    /**
     * The same for the file `name` (one component, NUL-terminated) of `folder` (an absolute
     * path; "" for "/"), identified by `device` and `inode`. Consecutive calls for one folder
     * open it once.
     */
    Result removeIn(QByteArrayView folder, const char *name, quint64 device, quint64 inode);

    /**
     * Opens `folder` (an absolute path; "" for "/") for the following removeIn calls, with no
     * link followed. `changed` means a link or a non-folder is now on the path; `failed` holds
     * errno. Calling removeIn for the same folder afterwards reuses the descriptor.
     */
    Result enterFolder(QByteArrayView folder);

    /** Forces the component walk instead of openat2 (to test the fallback). */
    void setUseOpenat2(bool use) { m_useOpenat2 = use; }

private:
    int openParent(const QByteArray &parent, int *error);
    void closeCached();

    uint m_owner;
    bool m_useOpenat2 = true;
    QByteArray m_cachedParent;
    int m_cachedFd = -1;
};

} // namespace norv
