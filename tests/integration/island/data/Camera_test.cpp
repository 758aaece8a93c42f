/*
 * Runs the inotify camera watch and the camera activity provider against a character node made in
 * a temporary folder, with shell children opening that node to act as camera users. CameraRig
 * builds, in member order, a cross-process lock, the folder, a timer scheduler, the watch on that
 * folder and a provider with camera events enabled, then records every provider change in
 * `reports`. Each test needs root for mknod, starts the provider and only then opens the node, so
 * `reports` holds the full sequence of changes.
 */
#include "integration/island/data/IslandDataTestSupport.h"
#include "unit/island/data/IslandDataFakes.h"

#include "core/base/QtTimerScheduler.h"
#include "core/island/data/camera/CameraActivityProvider.h"
#include "platform/linux/island/data/InotifyCameraWatch.h"

#include <QEventLoop>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace norv;

namespace {

// Runs a nested event loop for `ms` milliseconds, so that timers and watch notifications are
// delivered; a plain sleep would block them.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/**
 * Camera tests run one at a time across processes: the watch finds holders by device number,
 * so two tests run side by side by ctest would each see the other's holder of (1, 7).
 */
struct CameraTestLock
{
    // flock blocks until any other process holding the lock on the same file closes it; if the
    // open fails, the test runs unlocked.
    CameraTestLock()
        : fd(::open("/tmp/norv-camera-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    // Closing the descriptor drops the flock, which lets the next waiting test process go on.
    ~CameraTestLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

/** A stand-in for /dev/video0: a character node of /dev/full (1, 7), which nothing holds. */
struct CameraRig
{
    // The watch can be given dir.path() here because `dir` is declared before `watch`; the
    // settings lambda turns camera events on, so the provider reports.
    CameraRig()
        : watch(dir.path())
        , provider(scheduler, &watch, [] {
            DynamicIslandSettingsSnapshot s;
            s.eventCameraEnabled = true;
            return s;
        })
    {
        node = dir.filePath(QStringLiteral("video0"));
        // `made` stays false when mknod fails, for example without root; the tests assert on it
        // before going on.
        made = ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
        // A cleared activity is recorded as "none", so a test compares the whole on/off sequence,
        // e.g. {"camera.active", "none"}.
        provider.onChange = [this](const std::optional<IslandActivity> &a) {
            reports.append(a ? a->id : QStringLiteral("none"));
        };
    }
    // The shell opens the node on descriptor 3 through exec, and sleep inherits that descriptor,
    // so the node stays held for `seconds`; the caller owns the returned process.
    QProcess *holdFor(double seconds)
    {
        auto *p = new QProcess;
        p->start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("exec 3<'%1'; sleep %2").arg(node).arg(seconds)});
        p->waitForStarted(2000);
        return p;
    }

    // Declared first, so it is taken before the node exists and, with members destroyed in reverse
    // order, released after the provider and watch are gone.
    CameraTestLock lock;
    QTemporaryDir dir;
    QString node;
    bool made = false;
    QtTimerScheduler scheduler;
    InotifyCameraWatch watch;
    CameraActivityProvider provider;
    QStringList reports;
};

} // namespace

TEST(CameraIntegration, AHolderForTwoSecondsGivesTheActivityAndItsCloseClearsIt)
{
    CameraRig rig;
    ASSERT_TRUE(rig.made) << "mknod needs root";
    ASSERT_TRUE(rig.watch.isAvailable());
    rig.provider.start();
    std::unique_ptr<QProcess> holder(rig.holdFor(2));
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.provider.isActive(); }));
    EXPECT_EQ(rig.reports, QStringList{"camera.active"});
    EXPECT_GE(rig.watch.holderCount(), 1); // the shell and its sleep both hold it
    holder->waitForFinished(4000);
    ASSERT_TRUE(test::processEventsUntil([&] { return !rig.provider.isActive(); }));
    EXPECT_EQ(rig.reports, (QStringList{"camera.active", "none"}));
}

TEST(CameraIntegration, QuickOpenAndNorvsOwnDescriptorGiveNothing)
{
    CameraRig rig;
    ASSERT_TRUE(rig.made);
    rig.provider.start();
    std::unique_ptr<QProcess> quick(rig.holdFor(0.1));
    quick->waitForFinished(2000);
    // Gives the provider 1.5 s in which it could report the 0.1 s open; an empty `reports` shows
    // that such a brief holder is ignored.
    wait(1500);
    EXPECT_TRUE(rig.reports.isEmpty());

    QFile own(rig.node);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    wait(1500);
    EXPECT_TRUE(rig.reports.isEmpty());
    EXPECT_EQ(rig.watch.holderCount(), 0);
}

TEST(CameraIntegration, ANodeThatAppearsLaterIsWatched)
{
    CameraRig rig;
    ASSERT_TRUE(rig.made);
    rig.provider.start();
    const QString late = rig.dir.filePath(QStringLiteral("video2"));
    ASSERT_EQ(::mknod(QFile::encodeName(late).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    // Lets the watch handle the new node's creation before a holder opens it.
    wait(100);
    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<'%1'; sleep 2").arg(late)});
    EXPECT_TRUE(test::processEventsUntil([&] { return rig.provider.isActive(); }));
    holder.waitForFinished(4000);
}
