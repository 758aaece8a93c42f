/*
 * Keeps the current cover as a file in a private folder and hands out its path. publish checks the
 * folder once through ensureFolder, whose first successful check also sweeps files left by dead
 * processes with removeStale. It then writes the bytes to a temporary file and renames it to a
 * name built from the pid and a content hash, and unlinks the previous file. m_current names the
 * live file and is mirrored into a fixed char buffer that the signal-time remover reads. clear and
 * the destructor unlink that file.
 */
#include "CoverFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("media-cover-");

// The current file's path for the signal handler (unlink is async-signal-safe; QString is not).
char g_currentPath[4096];

// Copies the encoded path with its terminating NUL, hence size + 1. A path too long for the buffer
// empties it, so the handler unlinks nothing rather than a truncated name.
void setCurrentForSignals(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= qsizetype(sizeof g_currentPath)) {
        g_currentPath[0] = '\0';
        return;
    }
    std::memcpy(g_currentPath, encoded.constData(), size_t(encoded.size()) + 1);
}

} // namespace

CoverFiles::CoverFiles(const QString &folder)
    : m_folder(folder)
{
    if (m_folder.isEmpty()) {
        // Qt's runtime location is $XDG_RUNTIME_DIR, checked to be the user's own and private,
        // or a private folder it makes when the variable is unset.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // With no runtime location m_folder stays empty, and ensureFolder then refuses every
        // publish.
        if (!runtime.isEmpty())
            m_folder = runtime + QStringLiteral("/norv");
    }
}

CoverFiles::~CoverFiles()
{
    clear();
}

bool CoverFiles::ensureFolder()
{
    // The outcome of the first check is kept, so a folder that failed once is not tried again and
    // every later publish returns empty.
    if (m_folderChecked)
        return m_folderUsable;
    m_folderChecked = true;
    if (m_folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(m_folder);
    // EEXIST is accepted because the folder may be left from an earlier run; the lstat test below
    // decides whether it is used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "norv-media-adapter: cannot create %s: %s\n", path.constData(),
                     std::strerror(errno));
        return false;
    }
    // A folder that is a link, someone else's or open to others is not used.
    struct stat status
    {};
    // lstat does not follow links, so a link under the folder's name fails S_ISDIR. A nonzero mode
    // & 077 means a group or other permission bit is set.
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & 077) != 0) {
        std::fprintf(stderr, "norv-media-adapter: %s is not a private folder; no covers\n",
                     path.constData());
        return false;
    }
    m_folderUsable = true;
    // Runs only once per process, and only after the folder has passed the checks.
    removeStale();
    return true;
}

void CoverFiles::removeStale()
{
    const QStringList names =
        QDir(m_folder).entryList({kPrefix + QLatin1Char('*')}, QDir::Files | QDir::System);
    for (const QString &name : names) {
        // media-cover-<pid>-<hash>, or media-cover-<pid>.XXXXXX while being written.
        QString pidText = name.mid(kPrefix.size());
        // For "media-cover-1234-ab…" or "media-cover-1234.Xy9z1Q", pidText is cut at index 4,
        // leaving "1234".
        const qsizetype end = pidText.indexOf(QRegularExpression(QStringLiteral("[-.]")));
        if (end > 0)
            pidText.truncate(end);
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        // A zero or negative pid is skipped, because kill would then address process groups rather
        // than one process.
        if (!ok || pid <= 0)
            continue;
        // The file is removed only when kill reports ESRCH (no such process). EPERM means a live
        // process of another user holds that pid, so the file is kept.
        if (pid == qint64(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        ::unlink(QFile::encodeName(m_folder + QLatin1Char('/') + name).constData());
    }
}

QString CoverFiles::publish(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        clear();
        return QString();
    }
    if (!ensureFolder())
        return QString();
    // The name uses the first 32 hex digits of the SHA-256 digest. The same bytes give the same
    // path, so the check below skips rewriting an unchanged cover.
    const QString name =
        kPrefix + QString::number(::getpid()) + QLatin1Char('-') +
        QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32));
    const QString path = m_folder + QLatin1Char('/') + name;
    if (path == m_current)
        return m_current;

    QByteArray temporary =
        QFile::encodeName(m_folder + QLatin1Char('/') + kPrefix + QString::number(::getpid()) +
                          QStringLiteral(".XXXXXX"));
    // mkstemp creates the file 0600, with O_EXCL.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return QString();
    qsizetype written = 0;
    // Repeats after short writes and EINTR; a zero or failed write leaves written below
    // bytes.size().
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // close runs only after every byte is written, because && stops early.
    const bool complete = written == bytes.size() && ::close(fd) == 0;
    if (!complete || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        if (written != bytes.size())
            ::close(fd);
        ::unlink(temporary.constData());
        return QString();
    }
    // The signal copy names the new file before the old one is unlinked. A signal in between
    // leaves the old file under this pid for removeStale of a later adapter.
    const QString previous = m_current;
    m_current = path;
    setCurrentForSignals(m_current);
    if (!previous.isEmpty())
        ::unlink(QFile::encodeName(previous).constData());
    return m_current;
}

void CoverFiles::clear()
{
    if (m_current.isEmpty())
        return;
    // The handler's copy is emptied first, so a signal from here on removes nothing.
    setCurrentForSignals(QString());
    ::unlink(QFile::encodeName(m_current).constData());
    m_current.clear();
}

void CoverFiles::removeCurrentFromSignalHandler()
{
    // Reads only the static buffer and calls unlink, with no allocation.
    if (g_currentPath[0] != '\0')
        ::unlink(g_currentPath);
}
