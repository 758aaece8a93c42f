// Opening a category's review list on 200,000 files (the first argument changes the count),
// offscreen: a real scan of a generated tree (2,000 folders) as a custom folder, made in the
// current folder, fills the engine, then, timed:
//   open:    the disclosure of the category's card, from the click until the list's first rows
//            are laid out and painted (model built from the results, sorted, view shown);
//   expand:  every folder opened at once and the view scrolled to its last row, painted;
//   peer:    the same folders and files as a QStandardItemModel in a plain QTreeView, from
//            building the items until the first paint (what a widget-per-row list costs).
// Each is the median of a few runs; the target for opening is under 300 ms.

#include "core/base/Clock.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/settings/PreferencesStore.h"
#include "ui/cleaner/CleanerCategoryCard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace norv;

namespace {

constexpr int kFolders = 2000;
constexpr int kRuns = 5;

void generate(const QByteArray &root, int files)
{
    ::mkdir(root.constData(), 0755);
    for (int folder = 0; folder < kFolders; ++folder) {
        const QByteArray a = root + "/a" + QByteArray::number(folder / 100);
        const QByteArray b = a + "/b" + QByteArray::number(folder % 100);
        ::mkdir(a.constData(), 0755);
        ::mkdir(b.constData(), 0755);
        for (int i = folder; i < files; i += kFolders) {
            const QByteArray file = b + "/file-" + QByteArray::number(i) + ".tmp";
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "xxxxxxxx", size_t(1 + i % 8));
                ::close(fd);
            }
        }
    }
}

/** Notes when a widget of `watched` paints. */
class PaintWatch : public QObject
{
public:
    QWidget *target = nullptr;
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == target)
            painted = true;
        return false;
    }
};

double waitForPaint(PaintWatch &watch, QWidget *target, const QElapsedTimer &timer)
{
    watch.target = target;
    watch.painted = false;
    target->update();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    // Not below the temp folder: files there belong to the temp categories, which want them old.
    QTemporaryDir base(QDir::currentPath() + QStringLiteral("/norv-review-bench-XXXXXX"));
    const QString root = CleanerLocations::realPath(base.path()) + QStringLiteral("/tree");
    std::printf("generating %d files in %d folders below %s\n", files, kFolders, qPrintable(root));
    generate(QFile::encodeName(root), files);

    auto store = PreferencesStore::inMemory();
    CleanerHistoryStore history(*store, Clock::system());
    CleanerEngine engine(*store, history, Clock::system(), CleanerLocations::current(), nullptr,
                         uint(::geteuid()));
    engine.addCustomRoot(root);
    bool scanned = false;
    QObject::connect(&engine, &CleanerEngine::scanFinished, [&] { scanned = true; });
    engine.scan({CleanerCategory::customLocations});
    while (!scanned)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    qsizetype listed = 0;
    for (const CleanerCategoryResult &result : engine.categoryResults())
        listed += result.items.size();
    std::printf("scanned: %lld files listed\n", qint64(listed));
    if (listed == 0) {
        std::printf("nothing to review: the tree was not scanned\n");
        return 1;
    }

    PaintWatch watch;
    app.installEventFilter(&watch);
    QList<double> open, expand, peer;
    for (int run = 0; run < kRuns; ++run) {
        CleanerCategoryCard card(CleanerCategory::customLocations, engine,
                                 QLocale(QLocale::English),
                                 [] { return QDateTime::currentDateTimeUtc(); });
        card.refresh();
        card.resize(900, 520);
        card.show();
        QCoreApplication::processEvents();
        auto *disclosure = card.findChild<QToolButton *>(QStringLiteral("cleanerCardReview"));

        QElapsedTimer timer;
        timer.start();
        disclosure->click();
        open.append(waitForPaint(watch, card.reviewList()->viewport(), timer));

        timer.restart();
        card.reviewList()->expandAll();
        card.reviewList()->scrollToBottom();
        expand.append(waitForPaint(watch, card.reviewList()->viewport(), timer));
        card.setReviewOpen(false);
        QCoreApplication::processEvents();
    }
    for (int run = 0; run < 2; ++run) {
        const CleanerItemList &items = engine.categoryResults().constFirst().items;
        QElapsedTimer timer;
        timer.start();
        QStandardItemModel model;
        model.setColumnCount(4);
        for (qsizetype f = 0; f < items.folderCount(); ++f) {
            const CleanerItemList::Folder folder = items.folder(f);
            auto *row = new QStandardItem(QFile::decodeName(folder.path.toByteArray()));
            row->setCheckable(true);
            for (qsizetype i = folder.first; i < folder.end; ++i) {
                auto *name = new QStandardItem(QFile::decodeName(items.nameAt(i).toByteArray()));
                name->setCheckable(true);
                row->appendRow({name, new QStandardItem(QString::number(items.sizeAt(i))),
                                new QStandardItem(QString::number(items.modifiedAt(i))),
                                new QStandardItem});
            }
            model.appendRow(row);
        }
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(900, 360);
        view.show();
        peer.append(waitForPaint(watch, view.viewport(), timer));
    }
    const double opened = median(open);
    std::printf("review list of %lld files: open %.1f ms (target < 300 ms: %s)   expand all + "
                "scroll to the end %.1f ms\n",
                qint64(listed), opened, opened < 300 ? "met" : "MISSED", median(expand));
    std::printf("peer QStandardItemModel tree of the same files: %.1f ms   ratio open/peer %.3f\n",
                median(peer), opened / std::max(median(peer), 0.001));
    return 0;
}
