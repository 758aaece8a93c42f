// Generates a tree of nested folders (200,000 one-byte files by default; the first argument
// changes the count), then measures in one run:
//   scan:   GNU `find DIR -type f -printf '%s %T@\n'` against the engine's scan of DIR as a
//           custom folder (walk, ownership and open-file filter, the validator, hand-off);
//   delete: `find DIR -type f -delete` against the engine's clean of the same files, each on a
//           freshly generated copy;
//   memory: the peak resident growth during the engine's scan, per listed file.
// It prints the figures and the ratios.

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/cleaner/ProcOpenFiles.h"
#include "core/common/Clock.h"
#include "core/settings/PreferencesStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace norv;

namespace {

void generate(const QByteArray &root, int files)
{
    // 20 x 10 x 10 folders three levels deep, files spread evenly over the leaves.
    const int leaves = 2000;
    ::mkdir(root.constData(), 0755);
    for (int leaf = 0; leaf < leaves; ++leaf) {
        const QByteArray a = root + "/a" + QByteArray::number(leaf / 100);
        const QByteArray b = a + "/b" + QByteArray::number(leaf / 10 % 10);
        const QByteArray c = b + "/c" + QByteArray::number(leaf % 10);
        ::mkdir(a.constData(), 0755);
        ::mkdir(b.constData(), 0755);
        ::mkdir(c.constData(), 0755);
        for (int i = leaf; i < files; i += leaves) {
            const QByteArray file = c + "/file-" + QByteArray::number(i) + ".tmp";
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "x", 1);
                ::close(fd);
            }
        }
    }
    ::sync();
}

double runFind(const QStringList &arguments)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    find.start(QStringLiteral("find"), arguments);
    find.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

void resetPeak()
{
    // Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current size.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

class SystemClockRef : public Clock
{
public:
    QDateTime now() const override { return Clock::system().now(); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/norv-cleaner-bench-XXXXXX"));
    const QString root = CleanerLocations::realPath(base.path()) + QStringLiteral("/tree");
    const QByteArray nativeRoot = QFile::encodeName(root);
    std::printf("generating %d files below %s\n", files, nativeRoot.constData());
    generate(nativeRoot, files);

    auto store = PreferencesStore::inMemory();
    SystemClockRef clock;
    CleanerHistoryStore history(*store, clock);
    CleanerLocations locations = CleanerLocations::current();
    CleanerEngine engine(*store, history, clock, locations, std::make_shared<ProcOpenFiles>(),
                         uint(::geteuid()));
    engine.addCustomRoot(root);

    // Warm the cache for both sides alike, then scan.
    runFind({root, QStringLiteral("-type"), QStringLiteral("f")});
    const double findScan = runFind({root, QStringLiteral("-type"), QStringLiteral("f"),
                                     QStringLiteral("-printf"), QStringLiteral("%s %T@\\n")});
    resetPeak();
    const qint64 rssBefore = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    {
        QEventLoop loop;
        QObject::connect(&engine, &CleanerEngine::scanFinished, &loop, &QEventLoop::quit);
        engine.scan({CleanerCategory::customLocations});
        loop.exec();
    }
    const double ourScan = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peak = statusKb("VmHWM:");
    const qsizetype listed = engine.categoryResults().isEmpty() ? 0 : engine.categoryResults().first().items.size();
    engine.toggleCategory(CleanerCategory::customLocations, true);

    timer.restart();
    {
        QEventLoop loop;
        QObject::connect(&engine, &CleanerEngine::cleanFinished, &loop, &QEventLoop::quit);
        engine.cleanSelected();
        loop.exec();
    }
    const double ourDelete = double(timer.nsecsElapsed()) / 1e9;
    const qint64 freed = engine.phase().freedBytes;

    QDir(root).removeRecursively();
    generate(nativeRoot, files);
    runFind({root, QStringLiteral("-type"), QStringLiteral("f")});
    const double findDelete =
        runFind({root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-delete")});

    const double bytesPerFile = listed > 0 ? double(peak - rssBefore) * 1024.0 / double(listed) : 0;
    std::printf("files listed by norv: %lld, freed %lld bytes\n", qint64(listed), freed);
    std::printf("scan    find %.3f s (%.0f files/s)   norv %.3f s (%.0f files/s)   "
                "ratio of files/s norv/find = %.2f\n",
                findScan, files / findScan, ourScan, listed / ourScan,
                (listed / ourScan) / (files / findScan));
    std::printf("delete  find -delete %.3f s   norv %.3f s   time ratio norv/find = %.2f\n",
                findDelete, ourDelete, ourDelete / findDelete);
    std::printf("memory  peak growth during the scan %.1f MB = %.0f bytes per listed file\n",
                double(peak - rssBefore) / 1024.0, bytesPerFile);
    return 0;
}
