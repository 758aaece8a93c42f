/*
 * Resolves a scanned file's parent folder to a directory descriptor without following links, then
 * checks the file and unlinks it relative to that descriptor. enterFolder opens and caches the
 * folder, trying openat2 first and falling back for good to walkComponents. removeIn validates the
 * name, reuses the cached descriptor, and compares type, device, inode and owner before unlinking.
 * remove splits a full path into folder and name and hands both to removeIn.
 */
#include "core/cleaner/CleanerDeleter.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace norv {

namespace {

// O_PATH opens a directory only to resolve names under it. O_NOFOLLOW together with O_DIRECTORY
// makes a link at that component fail instead of being entered.
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empty and "." components are skipped, so "//a/./b" opens a then b, and "/" alone returns the
// root's descriptor. The caller owns the returned descriptor. On failure every descriptor opened
// here is closed and errno is left in error.
int walkComponents(const QByteArray &parent, int *error)
{
    int fd = ::open("/", kDirectoryFlags);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    for (const QByteArray &component : parent.split('/')) {
        if (component.isEmpty() || component == ".")
            continue;
        if (component == "..") {
            // Climbing is never part of a scanned path; refusing it keeps the walk below "/".
            ::close(fd);
            *error = EINVAL;
            return -1;
        }
        const int next = ::openat(fd, component.constData(), kDirectoryFlags);
        // Kept before close, which may overwrite errno.
        const int saved = errno;
        ::close(fd);
        if (next < 0) {
            *error = saved;
            return -1;
        }
        fd = next;
    }
    return fd;
}

} // namespace

CleanerDeleter::CleanerDeleter(uint owner)
    : m_owner(owner)
{}

CleanerDeleter::~CleanerDeleter()
{
    closeCached();
}

void CleanerDeleter::closeCached()
{
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    m_cachedFd = -1;
    m_cachedParent.clear();
}

int CleanerDeleter::openParent(const QByteArray &parent, int *error)
{
    if (m_useOpenat2) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        // RESOLVE_NO_SYMLINKS refuses a link at any component, doing for the whole path what
        // O_NOFOLLOW does for one step.
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, parent.constData(), &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        // Any other error is returned as it is. Only a missing or blocked syscall switches to the
        // walk, and the switch lasts for the rest of this instance's life.
        if (errno != ENOSYS && errno != EPERM) {
            *error = errno;
            return -1;
        }
        // Kernels before 5.6 (and some sandboxes) lack openat2: walk one component at a time.
        m_useOpenat2 = false;
    }
    return walkComponents(parent, error);
}

CleanerDeleter::Result CleanerDeleter::remove(const CleanerItem &item)
{
    const QByteArray &path = item.nativePath;
    const qsizetype slash = path.lastIndexOf('/');
    // Needs an absolute path with a name after its last slash: "/a/b" gives folder "/a" and name
    // "b", "/x" gives folder "" (the root), and "/a/" is refused.
    if (!path.startsWith('/') || slash < 0 || slash == path.size() - 1)
        return {Outcome::failed, EINVAL};
    const QByteArray name = path.mid(slash + 1);
    return removeIn(QByteArrayView(path).first(slash), name.constData(), item.device, item.inode);
}

CleanerDeleter::Result CleanerDeleter::enterFolder(QByteArrayView folder)
{
    // A cache hit needs the same folder text; "" and "/" count as the same folder.
    if (m_cachedFd < 0 || QByteArrayView(m_cachedParent) != (folder.isEmpty() ? "/" : folder)) {
        closeCached();
        const QByteArray parent = folder.isEmpty() ? QByteArray("/") : folder.toByteArray();
        // ".." components are refused by their text before anything is opened.
        if (!parent.startsWith('/') || parent.contains("/../") || parent.endsWith("/.."))
            return {Outcome::failed, EINVAL};
        int error = 0;
        const int fd = openParent(parent, &error);
        if (fd < 0) {
            // A missing folder means its files are gone rather than failed. ELOOP or ENOTDIR mean
            // that a link or a non-folder now sits on the path.
            if (error == ENOENT)
                return {Outcome::gone, error};
            return {error == ELOOP || error == ENOTDIR ? Outcome::changed : Outcome::failed, error};
        }
        m_cachedFd = fd;
        m_cachedParent = parent;
    }

    return {Outcome::entered, 0};
}

CleanerDeleter::Result CleanerDeleter::removeIn(QByteArrayView folder, const char *name,
                                                quint64 device, quint64 inode)
{
    const QByteArrayView nameView(name);
    // The name must be a single real component, so the unlink can only reach an entry of the
    // opened folder.
    if (nameView.isEmpty() || nameView == "." || nameView == ".." || nameView.contains('/'))
        return {Outcome::failed, EINVAL};
    const Result entered = enterFolder(folder);
    if (entered.outcome != Outcome::entered)
        return entered;

    struct stat status;
    // AT_SYMLINK_NOFOLLOW stats a link itself; a link then fails the regular-file test below and
    // is reported as changed.
    if (::fstatat(m_cachedFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno == ENOENT ? Outcome::gone : Outcome::failed, errno};
    // Any mismatch with the scan's device, inode or owner means the entry is not the file that was
    // reviewed, so nothing is removed.
    if (!S_ISREG(status.st_mode) || quint64(status.st_dev) != device ||
        quint64(status.st_ino) != inode || status.st_uid != m_owner)
        return {Outcome::changed, 0};
    // Flags 0 removes a non-directory entry. ENOENT here means someone else removed the file
    // between the check and the unlink.
    if (::unlinkat(m_cachedFd, name, 0) != 0)
        return {errno == ENOENT ? Outcome::gone : Outcome::failed, errno};
    return {Outcome::deleted, 0};
}

} // namespace norv
