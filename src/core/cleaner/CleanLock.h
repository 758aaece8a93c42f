#pragma once

#include <QString>

namespace norv {

/**
 * Tells every process on the same history that a clean is running: a clean holds a shared
 * open-file-description lock on one file for its whole length, and a scan asks whether anyone
 * holds it. Open-file-description locks belong to the descriptor, not the process, so the
 * question is answered the same from the process that cleans and from any other. An empty path
 * or a file that cannot be opened means no lock: the cleaner then works as if alone.
 */
class CleanLock
{
public:
    /** Takes the shared lock on `path` (created 0600 when missing) until destroyed. */
    static CleanLock hold(const QString &path);
    /** Whether some clean holds the lock on `path` now. */
    static bool isHeld(const QString &path);

    CleanLock() = default;
    ~CleanLock();
    CleanLock(CleanLock &&other) noexcept;
    CleanLock &operator=(CleanLock &&other) noexcept;
    CleanLock(const CleanLock &) = delete;
    CleanLock &operator=(const CleanLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace norv
