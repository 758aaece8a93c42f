/*
 * Watches video capture nodes with inotify and counts the processes that hold them. start() opens
 * a non-blocking inotify descriptor. It watches the device directory for new entries and each
 * existing video* character node for open and close, then hands the descriptor to a
 * QSocketNotifier. readEvents() drains the queue, watches new nodes, forgets vanished ones and
 * emits deviceActivity at most once per batch. holderCount() works apart from events: it turns the
 * watched names into device numbers and scans the proc tree for same-user processes holding one of
 * them. After stop(), start() can be called again.
 */
#include "platform/linux/island/data/InotifyCameraWatch.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

bool isVideoNode(const QString &name)
{
    // Any name with this prefix matches, e.g. "video0" and "video10".
    return name.startsWith(QLatin1String("video"));
}

} // namespace

InotifyCameraWatch::InotifyCameraWatch(QString deviceDir, QString procRoot, QObject *parent)
    : CameraDeviceWatch(parent)
    , m_deviceDir(std::move(deviceDir))
    , m_procRoot(std::move(procRoot))
{}

InotifyCameraWatch::~InotifyCameraWatch()
{
    stop();
}

bool InotifyCameraWatch::isAvailable() const
{
    // inotify support is probed once per process with a throwaway descriptor; the static result is
    // shared by all instances.
    static const bool available = [] {
        const int fd = inotify_init1(IN_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }();
    return available;
}

bool InotifyCameraWatch::start()
{
    // Calling start() again while started changes nothing.
    if (m_fd >= 0)
        return true;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    // If this watch fails, m_dirWatch is -1, which no event descriptor equals, so only the nodes
    // found now are followed.
    m_dirWatch = inotify_add_watch(m_fd, QFile::encodeName(m_deviceDir).constData(),
                                   IN_CREATE | IN_ATTRIB | IN_ONLYDIR);
    // QDir::System is needed to list device nodes at all; watchNode then keeps only character
    // devices.
    const QStringList nodes =
        QDir(m_deviceDir).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString &name : nodes)
        watchNode(name);
    // The notifier calls readEvents whenever the descriptor becomes readable.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyCameraWatch::readEvents);
    return true;
}

void InotifyCameraWatch::stop()
{
    if (m_fd < 0)
        return;
    // Closing the inotify descriptor drops all of its watches at once, so only the bookkeeping is
    // reset here.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    m_dirWatch = -1;
    m_nodes.clear();
}

void InotifyCameraWatch::watchNode(const QString &name)
{
    const QByteArray path = QFile::encodeName(m_deviceDir + QLatin1Char('/') + name);
    struct stat st;
    // stat() follows symbolic links; anything that is not a character device, such as a directory
    // named video-something, is skipped.
    if (::stat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return;
    // IN_CLOSE covers both IN_CLOSE_WRITE and IN_CLOSE_NOWRITE.
    const int wd = inotify_add_watch(m_fd, path.constData(), IN_OPEN | IN_CLOSE);
    if (wd >= 0)
        m_nodes.insert(wd, name);
}

void InotifyCameraWatch::readEvents()
{
    // The buffer is aligned so the records can be read in place as inotify_event.
    alignas(inotify_event) char buffer[4096];
    bool activity = false;
    for (;;) {
        // The descriptor is non-blocking, so the loop drains every queued event and stops once
        // read() returns -1 (EAGAIN) or 0.
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each record is a header followed by len name bytes: with len 16, the next record
            // starts sizeof(inotify_event) + 16 further on.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->wd == m_dirWatch) {
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                // This is a linear scan over the watched names; names already watched are skipped,
                // e.g. a directory event for an existing video0.
                if (isVideoNode(name) && !m_nodes.values().contains(name)) {
                    watchNode(name);
                    activity = true;
                }
                continue;
            }
            if (event->mask & IN_IGNORED) {
                // The kernel sends IN_IGNORED when a watch ends, for example when its node is
                // removed.
                m_nodes.remove(event->wd); // the node went away
                activity = true;
                continue;
            }
            if (event->mask & (IN_OPEN | IN_CLOSE))
                activity = true;
        }
    }
    if (activity)
        emit deviceActivity();
}

int InotifyCameraWatch::holderCount() const
{
    // A set of device numbers, so two names for the same device are counted once.
    QSet<dev_t> devices;
    for (const QString &name : m_nodes) {
        struct stat st;
        const QByteArray path = QFile::encodeName(m_deviceDir + QLatin1Char('/') + name);
        if (::stat(path.constData(), &st) == 0 && S_ISCHR(st.st_mode))
            devices.insert(st.st_rdev);
    }
    if (devices.isEmpty())
        return 0;
    const QByteArray proc = QFile::encodeName(m_procRoot);
    DIR *dir = ::opendir(proc.constData());
    if (!dir)
        return 0;
    const pid_t self = ::getpid();
    const uid_t uid = ::getuid();
    int holders = 0;
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        // Only all-digit entries are processes; entries such as "self" fail the end check, and
        // this process is skipped.
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        const QByteArray pidDir = proc + '/' + entry->d_name;
        struct stat owner;
        // Processes whose proc directory belongs to another user are skipped.
        if (::stat(pidDir.constData(), &owner) != 0 || owner.st_uid != uid)
            continue;
        const QByteArray fdDir = pidDir + "/fd";
        DIR *fds = ::opendir(fdDir.constData());
        if (!fds)
            continue; // another user's, or gone
        bool holds = false;
        while (const dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            struct stat target;
            const QByteArray link = fdDir + '/' + fd->d_name;
            // stat() on an fd link follows it to the open file, so the match is made on the device
            // number.
            if (::stat(link.constData(), &target) == 0 && S_ISCHR(target.st_mode) &&
                devices.contains(target.st_rdev)) {
                holds = true;
                break;
            }
        }
        ::closedir(fds);
        // Each process counts once, however many camera descriptors it holds.
        holders += holds ? 1 : 0;
    }
    ::closedir(dir);
    return holders;
}

} // namespace norv
