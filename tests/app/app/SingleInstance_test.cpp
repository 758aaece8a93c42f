#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace norv {
namespace {

using Role = SingleInstance::Role;

// A listening socket owned by the test, standing where Norv might look.
struct Squatter
{
    int fd = -1;
    explicit Squatter(const QString &path)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0)
            << std::strerror(errno);
        EXPECT_EQ(::listen(fd, 8), 0);
    }
    ~Squatter() { ::close(fd); }
    bool wasContacted() const
    {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            ::close(client);
        return client >= 0;
    }
};

struct SingleInstanceTest : ::testing::Test
{
    QTemporaryDir dir; // created 0700
    QString folder() const { return dir.path(); }
};

TEST_F(SingleInstanceTest, SecondLaunchHandsOverAndTheSocketOfTheLiveInstanceStays)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim(), Role::primary);
    struct stat before
    {};
    ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &before), 0);
    EXPECT_EQ(before.st_mode & 077, 0u);
    QSignalSpy opened(&first, &SingleInstance::openRequested);

    for (int launch = 0; launch < 3; ++launch) {
        SingleInstance later(folder());
        EXPECT_EQ(later.claim(), Role::handedOver);
    }
    while (opened.size() < 3)
        ASSERT_TRUE(opened.wait());
    struct stat after
    {};
    ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the live instance's socket was replaced";
}

// Connects to the instance's socket and sends `bytes`; returns the connected descriptor.
int sendRaw(const QString &socketPath, const QByteArray &bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    return fd;
}

// Each request line reaches the instance as its own signal; an unknown line is ignored and an
// empty one asks nothing. Each case is followed by a plain "open" on the same connection, which
// marks the end of what the case delivered.
TEST_F(SingleInstanceTest, EachRequestLineBecomesItsSignal)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim(), Role::primary);
    QStringList seen;
    QObject::connect(&first, &SingleInstance::openRequested, [&] { seen << "open"; });
    QObject::connect(&first, &SingleInstance::openDestinationRequested,
                     [&](const QString &name) { seen << "open:" + name; });
    QObject::connect(&first, &SingleInstance::quitRequested, [&] { seen << "quit"; });

    const struct
    {
        QByteArray lines;
        QStringList expected;
    } cases[] = {
        {"open\n", {"open"}}, {"open systemMonitor\n", {"open:systemMonitor"}},
        {"quit\n", {"quit"}}, {"\n", {}},
        {"reboot\n", {}},     {"open settings\nquit\n", {"open:settings", "quit"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        seen.clear();
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        const int fd = sendRaw(first.socketPath(), c.lines + "open\n");
        while (opened.isEmpty())
            ASSERT_TRUE(opened.wait());
        ::close(fd);
        EXPECT_EQ(seen, c.expected + QStringList{"open"});
    }
}

// What a later launch was told to hand over is what the instance hears.
TEST_F(SingleInstanceTest, LaterLaunchHandsOverItsRequest)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim(), Role::primary);
    QSignalSpy destinations(&first, &SingleInstance::openDestinationRequested);
    QSignalSpy quits(&first, &SingleInstance::quitRequested);
    SingleInstance opener(folder());
    opener.setRequest("open diagnostics");
    ASSERT_EQ(opener.claim(), Role::handedOver);
    SingleInstance quitter(folder());
    quitter.setRequest("quit");
    ASSERT_EQ(quitter.claim(), Role::handedOver);
    while (destinations.isEmpty() || quits.isEmpty())
        ASSERT_TRUE(destinations.isEmpty() ? destinations.wait() : quits.wait());
    EXPECT_EQ(destinations.at(0).at(0).toString(), QStringLiteral("diagnostics"));
}

// A peer that never ends its line is cut off at the longest request, and the instance goes on
// serving others.
TEST_F(SingleInstanceTest, DropsARequestLineThatIsTooLong)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim(), Role::primary);
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QSignalSpy destinations(&first, &SingleInstance::openDestinationRequested);

    const QByteArray flood = "open " + QByteArray(SingleInstance::kMaxRequestSize * 4, 'x');
    const int fd = sendRaw(first.socketPath(), flood);

    SingleInstance later(folder());
    ASSERT_EQ(later.claim(), Role::handedOver);
    ASSERT_TRUE(opened.wait());
    // The instance hung up on the flood: reading finds the end of the stream.
    char byte;
    ssize_t got;
    const QDeadlineTimer patience(30000);
    while ((got = ::recv(fd, &byte, 1, MSG_DONTWAIT)) < 0 && errno == EAGAIN &&
           !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // Closed with the rest of the flood unread, the connection is reset rather than ended.
    EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET))
        << "the instance did not hang up: " << got << " " << std::strerror(errno);
    ::close(fd);
    EXPECT_EQ(destinations.size(), 0);
}

TEST_F(SingleInstanceTest, InstanceOfAnotherUserIsNotHandedTo)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.claim(), Role::primary);
    const uid_t someoneElse = ::getuid() + 1;
    SingleInstance later(folder(), [someoneElse](uid_t peer) { return peer == someoneElse; });
    EXPECT_EQ(later.claim(), Role::refused);
}

TEST_F(SingleInstanceTest, FolderThatIsNotPrivateIsNeverUsed)
{
    const struct
    {
        const char *name;
        mode_t mode;
        bool viaLink;
    } cases[] = {
        {"open to everyone", 0755, false},
        {"open to the group", 0770, false},
        {"a link to a private folder", 0700, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir base;
        const QString real = base.filePath(QStringLiteral("real"));
        ASSERT_EQ(::mkdir(QFile::encodeName(real).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);
        QString used = real;
        if (c.viaLink) {
            used = base.filePath(QStringLiteral("link"));
            ASSERT_TRUE(QFile::link(real, used));
        }
        SingleInstance norv(used);
        // Someone else listens at the very path Norv would connect to, and holds the lock.
        Squatter squatter(norv.socketPath());
        const int lock = ::open(QFile::encodeName(norv.lockPath()).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);

        EXPECT_EQ(norv.claim(0), Role::unavailable);
        EXPECT_FALSE(squatter.wasContacted());
        ::close(lock);
    }
}

TEST_F(SingleInstanceTest, LockHolderStillStartingIsWaitedForOrReplacedWhenItDies)
{
    SingleInstance probe(folder());
    const int lock =
        ::open(QFile::encodeName(probe.lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // A socket file left by an instance that crashed long ago: nobody listens on it.
    {
        Squatter stale(probe.socketPath());
    }

    auto claimElsewhere = [this] {
        return std::async(std::launch::async, [this] {
            SingleInstance later(folder());
            return later.claim(60000);
        });
    };
    // The holder starts listening only after the later launch began to wait.
    auto waiting = claimElsewhere();
    QFile::remove(probe.socketPath());
    {
        Squatter holder(probe.socketPath());
        EXPECT_EQ(waiting.get(), Role::handedOver);
        EXPECT_TRUE(holder.wasContacted());
    }

    // The holder dies before it listens: the waiting launch takes its place.
    QFile::remove(probe.socketPath());
    auto replacing = claimElsewhere();
    ::close(lock);
    EXPECT_EQ(replacing.get(), Role::primary);
}

TEST_F(SingleInstanceTest, RuntimeFolderOpenToOthersFallsBackToAPrivateOneUnderTheConfig)
{
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QString problem;
    const QString chosen = SingleInstance::privateFolder(&problem);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);

    EXPECT_TRUE(chosen.endsWith(QStringLiteral("/norv/run"))) << qPrintable(chosen);
    EXPECT_TRUE(SingleInstance::isPrivateFolder(chosen, ::getuid())) << qPrintable(problem);
    EXPECT_TRUE(SingleInstance::isPrivateFolder(dir.path(), ::getuid()));
}

} // namespace
} // namespace norv
