#pragma once

#include "core/base/Clock.h"
#include "core/cleaner/CleanerCategory.h"
#include "core/cleaner/CleanerLocations.h"
#include "core/cleaner/OpenFilesSource.h"
#include "support/ManualTime.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace norv::test {

/**
 * Open files of nobody, but the `blockAt`-th call (1-based: each category's walk and each
 * clean's start asks once) blocks until released, so a test can act while that work waits.
 */
class GatedOpenFiles final : public OpenFilesSource
{
public:
    int blockAt = 0;
    mutable std::atomic_int calls{0};
    mutable QSemaphore entered;
    mutable QSemaphore release;
    FileIdentitySet openFiles() const override
    {
        if (++calls == blockAt) {
            entered.release();
            release.acquire();
        }
        return {};
    }
};

/** Every category. */
inline QSet<CleanerCategory> allCategories()
{
    const QList<CleanerCategory> all = cleaner::allCases();
    return {all.begin(), all.end()};
}

/** A fixed list of open files. */
class FixedOpenFiles final : public OpenFilesSource
{
public:
    FileIdentitySet files;
    FileIdentitySet openFiles() const override { return files; }
};

inline FileIdentity identityOf(const QString &path)
{
    struct stat status
    {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

/**
 * A home folder laid out like a Linux user's, in a temporary directory: .cache, .local/state,
 * a temp folder and a shared temp folder standing in for /tmp and /var/tmp.
 */
class FixtureHome
{
public:
    FixtureHome()
    {
        base = CleanerLocations::realPath(m_dir.path());
        home = base + QStringLiteral("/home/user");
        for (const char *folder : {"/.cache", "/.local/state", "/.config", "/Documents"})
            QDir().mkpath(home + QLatin1String(folder));
        QDir().mkpath(base + QStringLiteral("/tmp"));
        QDir().mkpath(base + QStringLiteral("/var-tmp"));
    }

    /** The locations of this home, /var/tmp moved into the fixture. */
    CleanerLocations locations(const QHash<QString, QString> &extra = {}) const
    {
        QHash<QString, QString> environment{
            {QStringLiteral("TMPDIR"), base + QStringLiteral("/tmp")}};
        environment.insert(extra);
        CleanerLocations result = CleanerLocations::forHome(home, environment);
        result.sharedTempDirectory = base + QStringLiteral("/var-tmp");
        return result;
    }

    QString tmp() const { return base + QStringLiteral("/tmp"); }
    QString cache() const { return home + QStringLiteral("/.cache"); }
    QString state() const { return home + QStringLiteral("/.local/state"); }
    QString varTmp() const { return base + QStringLiteral("/var-tmp"); }

    /** Writes `size` bytes at `path` (folders created) modified `ageDays` before `now`. */
    static QString file(const QString &path, qint64 size = 10, double ageDays = 1,
                        const QDateTime &now = ManualClock().now())
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        out.write(QByteArray(size, 'x'));
        out.close();
        const qint64 at = now.toSecsSinceEpoch() - qint64(ageDays * 86400);
        const timeval times[2] = {{time_t(at), 0}, {time_t(at), 0}};
        ::utimes(QFile::encodeName(path).constData(), times);
        return path;
    }

    static QString depthPath(const QString &root, int depth, const QString &name)
    {
        QString path = root;
        for (int i = 1; i < depth; ++i)
            path += QStringLiteral("/d%1").arg(i);
        return path + QLatin1Char('/') + name;
    }

    QString base;
    QString home;

private:
    QTemporaryDir m_dir;
};

} // namespace norv::test
