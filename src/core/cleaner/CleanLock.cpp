#include "core/cleaner/CleanLock.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace norv {

namespace {

struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

CleanLock CleanLock::hold(const QString &path)
{
    CleanLock result;
    if (path.isEmpty())
        return result;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return result;
    struct flock lock = wholeFile(F_RDLCK);
    // Shared: two cleans may run together (each file is deleted once, by whoever comes first).
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return result;
    }
    result.m_fd = fd;
    return result;
}

bool CleanLock::isHeld(const QString &path)
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Would an exclusive lock conflict? Only with a clean's shared lock: nothing else takes it.
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

CleanLock::~CleanLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CleanLock::CleanLock(CleanLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{}

CleanLock &CleanLock::operator=(CleanLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

} // namespace norv
