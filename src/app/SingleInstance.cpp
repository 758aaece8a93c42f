/*
 * Makes one process per configuration directory the primary. claim takes an flock on a lock file
 * in a private folder and, holding it, listens on a Unix socket beside it. A process that cannot
 * take the lock connects to that socket instead and sends its one request line. Both ends check
 * the other side's uid with SO_PEERCRED before acting. The primary wraps each accepted connection
 * in a Client, which splits the stream into newline-terminated lines and turns each into a signal;
 * the destructor releases the socket file and the lock.
 */
#include "app/SingleInstance.h"

#include "core/base/NorvLogger.h"
#include "core/base/NorvPaths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace norv {

namespace {

const QLoggingCategory &appLog()
{
    return NorvLogger::log(NorvLogCategory::app);
}

// Reads the uid the kernel recorded for the other end of a connected Unix socket; nothing when the
// query fails.
std::optional<uid_t> peerUid(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

/** The socket address of `path`, or nothing when the path is too long for one. */
std::optional<sockaddr_un> socketAddress(const QByteArray &path)
{
    // Zero-initialised, so an accepted path always ends with a zero byte; a path as long as
    // sun_path or longer is refused because that byte would not fit.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

} // namespace

/**
 * One accepted connection: reads request lines and emits the instance's signal for each complete
 * one. Closes its descriptor when the peer hangs up, sends a line that is too long, or the
 * instance goes.
 */
class SingleInstance::Client : public QSocketNotifier
{
public:
    Client(int fd, SingleInstance *instance)
        : QSocketNotifier(fd, QSocketNotifier::Read, instance)
    {
        // Fires whenever the descriptor becomes readable; the notifier's parent is the instance,
        // so every client goes when the instance does.
        connect(this, &QSocketNotifier::activated, this, [this, instance] { take(instance); });
    }
    ~Client() override { ::close(int(socket())); }

private:
    void take(SingleInstance *instance)
    {
        char buffer[kMaxRequestSize];
        // Reads until the non-blocking socket runs dry (EAGAIN), keeps any unfinished line in
        // m_request for the next activation and dispatches each complete one: receiving "open\nqu"
        // emits openRequested and leaves "qu" waiting.
        for (;;) {
            const ssize_t got = ::recv(int(socket()), buffer, sizeof buffer, 0);
            if (got > 0) {
                m_request.append(buffer, got);
                qsizetype end;
                while ((end = m_request.indexOf('\n')) >= 0) {
                    const QByteArray line = m_request.left(end);
                    m_request.remove(0, end + 1);
                    dispatch(instance, line);
                }
                // A leftover of kMaxRequestSize bytes or more without a newline falls through to
                // the hang-up below.
                if (m_request.size() < kMaxRequestSize)
                    continue;
                qCWarning(appLog(), "Single instance: a request longer than %d bytes; hanging up",
                          kMaxRequestSize);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            // The peer hung up, the connection failed or the request was too long.
            setEnabled(false);
            // deleteLater rather than delete, since this runs inside the notifier's own activated
            // signal; the destructor then closes the descriptor.
            deleteLater();
            return;
        }
    }

    static void dispatch(SingleInstance *instance, const QByteArray &line)
    {
        static const QByteArray openWith = QByteArrayLiteral("open ");
        if (line.isEmpty()) {
            // A hidden start found Norv running: nothing to do.
        } else if (line == "open") {
            Q_EMIT instance->openRequested();
        } else if (line == "quit") {
            Q_EMIT instance->quitRequested();
        } else if (line.startsWith(openWith)) {
            // A line such as "open X" passes X, read as Latin-1, to openDestinationRequested; the
            // receiver decides whether X names a destination.
            Q_EMIT instance->openDestinationRequested(
                QString::fromLatin1(line.mid(openWith.size())));
        } else {
            qCWarning(appLog(), "Single instance: ignored an unknown request");
        }
    }

    QByteArray m_request;
};

// not shown: the problems are for the journal.
bool SingleInstance::isPrivateFolder(const QString &folder, uid_t uid, QString *problem)
{
    // Each refusal writes the folder and the reason into `problem` when given, and makes the check
    // fail.
    auto refuse = [&](const QString &why) {
        if (problem)
            *problem = folder + QStringLiteral(": ") + why;
        return false;
    };
    if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("not an absolute path"));
    struct stat status
    {};
    // lstat rather than stat, so a symbolic link is refused as not a directory instead of being
    // followed.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(status.st_mode))
        return refuse(QStringLiteral("not a directory"));
    if (status.st_uid != uid)
        return refuse(QStringLiteral("owned by uid %1").arg(status.st_uid));
    // Any group or other permission bit fails: mode 0755 gives 0755 & 077 = 055, refused as "mode
    // 0755 lets others in"; only owner bits, such as 0700, pass.
    if ((status.st_mode & 077) != 0)
        return refuse(QStringLiteral("mode %1 lets others in")
                          .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0')));
    return true;
}

QString SingleInstance::privateFolder(QString *problem)
{
    const uid_t uid = ::getuid();
    QString runtimeProblem;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when set and private; otherwise its refusal reason is kept for
    // the messages below.
    if (!runtime.isEmpty() && isPrivateFolder(runtime, uid, &runtimeProblem))
        return runtime;

    const QString fallback = paths::norvConfigDir() + QStringLiteral("/run");
    QDir().mkpath(paths::norvConfigDir());
    // mkdir with 0700 from the start: a folder that was ever open to others is not trusted.
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST) {
        if (problem)
            *problem =
                fallback + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // EEXIST is accepted above because the folder may be left from an earlier run; its owner and
    // mode are still checked here.
    QString fallbackProblem;
    if (isPrivateFolder(fallback, uid, &fallbackProblem)) {
        // The warning says why the runtime folder was passed over; it is skipped when the variable
        // was simply unset.
        if (!runtime.isEmpty())
            qCWarning(appLog(), "Single instance: %s; using %s", qUtf8Printable(runtimeProblem),
                      qUtf8Printable(fallback));
        return fallback;
    }
    // With both refused, `problem` carries both reasons, or only the fallback's when no runtime
    // folder was set; the empty result means no private folder.
    if (problem)
        *problem = runtime.isEmpty() ? fallbackProblem
                                     : runtimeProblem + QStringLiteral("; ") + fallbackProblem;
    return {};
}

SingleInstance::SingleInstance(const QString &folder, PeerCheck peerCheck, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_peerCheck(std::move(peerCheck))
{
    // Without a check from the caller, only this process's own user is accepted, both for incoming
    // connections and for the listener a hand-over reaches.
    if (!m_peerCheck) {
        const uid_t own = ::getuid();
        m_peerCheck = [own](uid_t peer) { return peer == own; };
    }
    // One instance per configuration directory, so a test or a second profile can run beside.
    const QByteArray configHash =
        QCryptographicHash::hash(paths::norvConfigDir().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    // The name takes the first 12 hex digits of the SHA-1 of the configuration directory, so two
    // processes share a lock and socket only when they share that directory.
    m_baseName = QStringLiteral("org.norv.app-") + QString::fromLatin1(configHash);
}

SingleInstance::~SingleInstance()
{
    // The socket file goes with the listening socket (this process made it while it held the
    // lock); the lock goes with its descriptor.
    if (m_listenFd >= 0) {
        // The notifier is deleted before its descriptor closes; the socket file is unlinked only
        // by the process that listened, so one that handed over leaves the primary's socket alone.
        delete m_listener;
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::lockPath() const
{
    return m_folder + QLatin1Char('/') + m_baseName + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return m_folder + QLatin1Char('/') + m_baseName + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::claim(int patienceMs)
{
    QString problem;
    if (!isPrivateFolder(m_folder, ::getuid(), &problem)) {
        qCCritical(appLog(), "Single instance: %s; not taking part", qUtf8Printable(problem));
        return Role::unavailable;
    }
    // Retries until the deadline: each pass tries the lock, then tries to hand the request to
    // whoever holds it.
    const QDeadlineTimer deadline(patienceMs);
    for (;;) {
        // Holding the lock but failing to listen gives unavailable, not primary; the lock
        // descriptor stays open until destruction.
        if (tryLock())
            return listen() ? Role::primary : Role::unavailable;
        // tryLock keeps its descriptor on EWOULDBLOCK, so a negative descriptor here means the
        // lock file could not be opened or locked, with errno from that call.
        if (m_lockFd < 0 && errno != EWOULDBLOCK) {
            qCCritical(appLog(), "Single instance: cannot open %s: %s", qUtf8Printable(lockPath()),
                       std::strerror(errno));
            return Role::unavailable;
        }
        // Only unreachable leads to another pass; with a patience of 0 the deadline has already
        // expired, so the first unreachable answer returns unanswered.
        switch (forward()) {
        case Forward::delivered:
            return Role::handedOver;
        case Forward::refused:
            return Role::refused;
        case Forward::unreachable:
            break;
        }
        if (deadline.hasExpired())
            return Role::unanswered;
        // The holder of the lock is still starting and not listening yet.
        QThread::msleep(20);
    }
}

bool SingleInstance::tryLock()
{
    if (m_lockFd < 0) {
        // Opened once and kept across retries; O_NOFOLLOW refuses a symbolic link at the lock path
        // and 0600 keeps a new file the user's.
        m_lockFd = ::open(QFile::encodeName(lockPath()).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0)
            return false;
    }
    // LOCK_NB returns at once with EWOULDBLOCK when another process holds the lock; the lock lasts
    // while this descriptor stays open.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    // errno is saved because close may change it, and claim reads it after this returns.
    const int saved = errno;
    if (saved != EWOULDBLOCK) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    errno = saved;
    return false;
}

bool SingleInstance::listen()
{
    const QByteArray path = QFile::encodeName(socketPath());
    const std::optional<sockaddr_un> address = socketAddress(path);
    const auto fail = [this](const char *why) {
        qCCritical(appLog(), "Single instance: cannot listen on %s: %s",
                   qUtf8Printable(socketPath()), why);
        return false;
    };
    if (!address)
        return fail("the path is too long for a socket"); // not shown: for the journal
    // Holding the lock, this process is the only instance: whatever is at the socket path is
    // left from one that died.
    ::unlink(path.constData());
    // Non-blocking, so the accept loop below stops on EAGAIN instead of blocking the event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(std::strerror(errno));
    // The folder is private already; the socket itself is the user's alone too.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(fd, 8) != 0) {
        // Any failure among bind, chmod and listen closes the socket and removes a file bind may
        // have made; errno is saved first because close and unlink can change it.
        const int saved = errno;
        ::close(fd);
        ::unlink(path.constData());
        return fail(std::strerror(saved));
    }
    m_listenFd = fd;
    m_listener = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listener, &QSocketNotifier::activated, this, [this] {
        // Accepts every pending connection on each activation; EINTR and ECONNABORTED retry, any
        // other error ends the pass until the next activation.
        for (;;) {
            const int client =
                ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            const std::optional<uid_t> peer = peerUid(client);
            // A peer whose uid cannot be read or fails the check is closed without anything being
            // read from it.
            if (!peer || !m_peerCheck(*peer)) {
                qCWarning(appLog(), "Single instance: ignored a request from uid %d",
                          peer ? int(*peer) : -1);
                ::close(client);
                continue;
            }
            // Parented to this instance, so the Client is freed by its own deleteLater or together
            // with the instance.
            new Client(client, this);
        }
    });
    return true;
}

SingleInstance::Forward SingleInstance::forward() const
{
    const QByteArray path = QFile::encodeName(socketPath());
    const std::optional<sockaddr_un> address = socketAddress(path);
    if (!address)
        return Forward::unreachable;

    // Blocking, unlike the listening side, so connect and send finish before this returns.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Forward::unreachable;
    Forward result = Forward::unreachable;
    // A failed connect leaves unreachable, which claim treats as a holder not yet listening.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) == 0) {
        const std::optional<uid_t> peer = peerUid(fd);
        // A listener owned by another uid gets refused and nothing is sent to it.
        if (!peer || !m_peerCheck(*peer)) {
            qCCritical(appLog(), "Single instance: %s is served by uid %d; not handing over",
                       path.constData(), peer ? int(*peer) : -1);
            result = Forward::refused;
        } else {
            const QByteArray line = m_request + '\n';
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a partial
            // send leaves the result unreachable.
            if (::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size())
                result = Forward::delivered;
        }
    }
    ::close(fd);
    return result;
}

} // namespace norv
