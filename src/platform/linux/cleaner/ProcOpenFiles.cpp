#include "platform/linux/cleaner/ProcOpenFiles.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

bool isNumber(const char *name)
{
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

} // namespace

ProcOpenFiles::ProcOpenFiles(QString procRoot)
    : m_procRoot(std::move(procRoot))
{}

FileIdentitySet ProcOpenFiles::openFiles() const
{
    FileIdentitySet result;
    const int procFd =
        ::open(QFile::encodeName(m_procRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return result;
    DIR *processes = ::fdopendir(procFd);
    if (processes == nullptr) {
        ::close(procFd);
        return result;
    }
    while (const dirent *process = ::readdir(processes)) {
        if (!isNumber(process->d_name))
            continue;
        const QByteArray fdPath = QByteArray(process->d_name) + "/fd";
        const int fdDirFd =
            ::openat(procFd, fdPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDirFd < 0)
            continue; // gone, or another user's process
        DIR *descriptors = ::fdopendir(fdDirFd);
        if (descriptors == nullptr) {
            ::close(fdDirFd);
            continue;
        }
        while (const dirent *descriptor = ::readdir(descriptors)) {
            if (!isNumber(descriptor->d_name))
                continue;
            struct stat status;
            // Following the descriptor's link reaches the open file itself, even when its name
            // was unlinked or is not reachable from here.
            if (::fstatat(fdDirFd, descriptor->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
                result.insert({quint64(status.st_dev), quint64(status.st_ino)});
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return result;
}

} // namespace norv
