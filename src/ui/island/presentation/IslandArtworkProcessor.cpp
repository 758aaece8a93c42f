/*
 * Turns a cover into an average colour and a thumbnail off the main thread. setArtwork compares
 * the image's cache key with the last one and bumps a generation counter. A null cover clears the
 * results at once; any other cover starts a worker, and its QFutureWatcher delivers the result
 * back on this object's thread. A generation check drops stale results.
 */
#include "ui/island/presentation/IslandArtworkProcessor.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <span>

namespace norv {

namespace {

struct Processed
{
    std::optional<ColorComponents> average;
    QImage thumbnail;
};

} // namespace

IslandArtworkProcessor::IslandArtworkProcessor(QObject *parent)
    : QObject(parent)
{}

IslandArtworkProcessor::~IslandArtworkProcessor() = default;

std::optional<ColorComponents> IslandArtworkProcessor::averageColor(const QImage &cover)
{
    if (cover.isNull())
        return std::nullopt;
    const int side = IslandArtworkPalette::kSampleSide;
    const QImage reduced = cover.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    // A reduction that is not side × side gives no colour.
    if (reduced.width() != side || reduced.height() != side)
        return std::nullopt;
    // The pixels are packed row by row into a flat buffer, with row y starting at index y * side,
    // for the palette's span-based average.
    std::array<quint32, 64> pixels{};
    for (int y = 0; y < side; ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(reduced.constScanLine(y));
        std::copy(row, row + side, pixels.begin() + y * side);
    }
    return IslandArtworkPalette::averageColor(std::span<const quint32>(pixels));
}

void IslandArtworkProcessor::setArtwork(const QVariant &artwork)
{
    const QImage cover = artwork.value<QImage>();
    // A null cover maps to key 0, so a null cover after another null, or before any cover, does
    // nothing.
    const qint64 key = cover.isNull() ? 0 : cover.cacheKey();
    if (key == m_cacheKey)
        return;
    m_cacheKey = key;
    // The generation advances even when clearing, so a worker still running for the previous cover
    // finds its generation stale and drops its result.
    const quint64 generation = ++m_generation;
    if (cover.isNull()) {
        m_busy = false;
        // artworkChanged fires only if there was something to clear.
        const bool had = m_average.has_value() || !m_thumbnail.isNull();
        m_average.reset();
        m_thumbnail = QImage();
        if (had)
            emit artworkChanged();
        return;
    }
    m_busy = true;
    auto *watcher = new QFutureWatcher<Processed>(this);
    connect(watcher, &QFutureWatcher<Processed>::finished, this, [this, watcher, generation] {
        // The watcher is parented to this object and is freed here on both paths, whether the
        // result is used or dropped.
        watcher->deleteLater();
        if (generation != m_generation)
            return; // a newer cover replaced this one while it was processed
        const Processed result = watcher->result();
        m_busy = false;
        m_average = result.average;
        m_thumbnail = result.thumbnail;
        emit artworkChanged();
    });
    watcher->setFuture(QtConcurrent::run([cover] {
        Processed result;
        result.average = averageColor(cover);
        result.thumbnail = cover.scaled(kThumbnailSide, kThumbnailSide,
                                        Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return result;
    }));
}

} // namespace norv
