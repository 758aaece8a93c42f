// Generates a tree of nested folders (200,000 one-byte files by default; the first argument
// changes the count), then measures in one run:
//   scan:   GNU `find DIR -type f -printf '%s %T@\n'` against the engine's scan of DIR as a
//           custom folder (walk, ownership and open-file filter, the validator, hand-off);
//   delete: `find DIR -type f -delete` against the engine's clean of the same files. Every
//           round deletes two freshly generated trees, built and cache-warmed the same way, one
//           per side, and the side that goes first alternates between rounds (the second
//           argument sets the number of rounds, 3 by default). The engine's untimed scan runs
//           before its clean; then the parts of the clean are timed alone on fresh trees: the
//           open-file listing, the per-folder real-path check and a bare fstatat + unlinkat
//           loop over the scanned entries through O_PATH and through O_RDONLY folder
//           descriptors (against the median find time);
//   memory: the peak resident growth during the engine's scan, per listed file.
// It prints the figures and the ratios.

#include "core/base/Clock.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/cleaner/ProcOpenFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

/** A fresh tree at `root`, built and cache-warmed the same way for every side. */
void freshTree(const QString &root, int files)
{
    QDir(root).removeRecursively();
    ::sync();
    generate(QFile::encodeName(root), files);
    runFind({root, QStringLiteral("-type"), QStringLiteral("f")});
}

/**
 * The deleter's system calls alone over a scanned list: one openat2 per folder (no link
 * followed), then fstatat + unlinkat per file. Returns the number of files deleted.
 */
qsizetype bareDelete(const CleanerItemList &items, quint64 openFlags)
{
    qsizetype deleted = 0;
    for (qsizetype f = 0; f < items.folderCount(); ++f) {
        const CleanerItemList::Folder folder = items.folder(f);
        const QByteArray path = folder.path.toByteArray();
        open_how how{};
        how.flags = openFlags | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const int fd = int(::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how));
        if (fd < 0)
            continue;
        for (qsizetype i = folder.first; i < folder.end; ++i) {
            const char *name = items.nameAt(i).data();
            struct stat status;
            if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
                quint64(status.st_ino) == items.inodeAt(i) && ::unlinkat(fd, name, 0) == 0)
                ++deleted;
        }
        ::close(fd);
    }
    return deleted;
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
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // rounds show up as they finish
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
    const qsizetype listed =
        engine.categoryResults().isEmpty() ? 0 : engine.categoryResults().first().items.size();
    engine.toggleCategory(CleanerCategory::customLocations, true);

    auto scanFresh = [&] {
        freshTree(root, files);
        QEventLoop loop;
        QObject::connect(&engine, &CleanerEngine::scanFinished, &loop, &QEventLoop::quit);
        engine.scan({CleanerCategory::customLocations});
        loop.exec();
        engine.toggleCategory(CleanerCategory::customLocations, true);
        return engine.categoryResults().isEmpty() ? CleanerItemList()
                                                  : engine.categoryResults().first().items;
    };
    auto ourRound = [&] {
        scanFresh();
        QElapsedTimer clean;
        clean.start();
        QEventLoop loop;
        QObject::connect(&engine, &CleanerEngine::cleanFinished, &loop, &QEventLoop::quit);
        engine.cleanSelected();
        loop.exec();
        return seconds(clean);
    };
    auto findRound = [&] {
        freshTree(root, files);
        return runFind(
            {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-delete")});
    };
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QList<double> ourDeletes;
    QList<double> findDeletes;
    QList<double> ratios;
    qint64 freed = 0;
    for (int round = 0; round < rounds; ++round) {
        double ours = 0;
        double theirs = 0;
        if (round % 2 == 0) {
            ours = ourRound();
            theirs = findRound();
        } else {
            theirs = findRound();
            ours = ourRound();
        }
        freed = engine.phase().freedBytes;
        ourDeletes.append(ours);
        findDeletes.append(theirs);
        ratios.append(ours / theirs);
        std::printf("delete round %d (%s first): find -delete %.3f s   norv %.3f s   ratio %.2f\n",
                    round + 1, round % 2 == 0 ? "norv" : "find", theirs, ours, ours / theirs);
    }
    const double ourDelete = median(ourDeletes);
    const double findDelete = median(findDeletes);

    // The parts of the clean, each timed alone.
    const ProcOpenFiles procOpenFiles;
    timer.restart();
    const qsizetype openCount = qsizetype(procOpenFiles.openFiles().size());
    const double openFilesTime = seconds(timer);
    double realPathTime = 0;
    double bareRatios[2] = {0, 0};
    const quint64 bareFlags[2] = {O_PATH, O_RDONLY};
    for (int variant = 0; variant < 2; ++variant) {
        const CleanerItemList items = scanFresh();
        if (variant == 0) {
            timer.restart();
            for (qsizetype f = 0; f < items.folderCount(); ++f)
                (void)CleanerLocations::realPath(
                    QFile::decodeName(items.folder(f).path.toByteArray()));
            realPathTime = seconds(timer);
        }
        timer.restart();
        const qsizetype deleted = bareDelete(items, bareFlags[variant]);
        bareRatios[variant] = seconds(timer) / findDelete;
        if (deleted != items.size())
            std::printf("bare loop deleted %lld of %lld files\n", qint64(deleted),
                        qint64(items.size()));
    }
    QDir(root).removeRecursively();

    const double bytesPerFile = listed > 0 ? double(peak - rssBefore) * 1024.0 / double(listed) : 0;
    std::printf("files listed by norv: %lld, freed %lld bytes\n", qint64(listed), freed);
    std::printf("scan    find %.3f s (%.0f files/s)   norv %.3f s (%.0f files/s)   "
                "ratio of files/s norv/find = %.2f\n",
                findScan, files / findScan, ourScan, listed / ourScan,
                (listed / ourScan) / (files / findScan));
    std::printf("delete  find -delete %.3f s   norv %.3f s   time ratio norv/find = %.2f "
                "(medians of %d alternating rounds on fresh trees; median ratio %.2f)\n",
                findDelete, ourDelete, ourDelete / findDelete, rounds, median(ratios));
    std::printf("delete parts: open-file listing %.3f s (%lld files)   real-path check of every "
                "folder %.3f s   bare fstatat + unlinkat loop / find: O_PATH %.2f, O_RDONLY %.2f\n",
                openFilesTime, qint64(openCount), realPathTime, bareRatios[0], bareRatios[1]);
    std::printf("memory  peak growth during the scan %.1f MB = %.0f bytes per listed file\n",
                double(peak - rssBefore) / 1024.0, bytesPerFile);
    return 0;
}
