#pragma once

#include "core/island/presentation/IslandArtworkPalette.h"

#include <QImage>
#include <QObject>
#include <QVariant>

#include <optional>

namespace norv {

/**
 * Takes each new cover off the paint path: on a worker thread it reduces the cover to 8 × 8
 * (ARGB32, smooth scaling) for the average colour and scales a thumbnail for drawing, then hands
 * both back to the main thread. A cover is processed once (same image, no work); a result that
 * arrives after a newer cover was set is dropped. Main thread only.
 */
class IslandArtworkProcessor : public QObject
{
    Q_OBJECT

public:
    /** Longest side of the thumbnail in device pixels: the nook's art at 2x. */
    static constexpr int kThumbnailSide = 128;

    explicit IslandArtworkProcessor(QObject *parent = nullptr);
    ~IslandArtworkProcessor() override;

    /** A QImage in a QVariant (NowPlayingMonitor::artwork()), or null for none. */
    void setArtwork(const QVariant &artwork);

    /** The average colour of the current cover; none without a cover or when it is clear. */
    std::optional<ColorComponents> averageColor() const { return m_average; }
    /** The scaled cover, null without one. */
    QImage thumbnail() const { return m_thumbnail; }
    /** The palette over `accent` (the accent when there is no average). */
    IslandArtworkPalette palette(const ColorComponents &accent) const
    {
        return IslandArtworkPalette::from(m_average, accent);
    }
    /** True while a cover is being processed. */
    bool isBusy() const { return m_busy; }

    /** The cover reduced to 8 × 8 ARGB32 with smooth scaling, then averaged. Any thread. */
    static std::optional<ColorComponents> averageColor(const QImage &cover);

signals:
    /** The average colour and thumbnail of the current cover are ready (or cleared). */
    void artworkChanged();

private:
    qint64 m_cacheKey = 0;
    quint64 m_generation = 0;
    bool m_busy = false;
    std::optional<ColorComponents> m_average;
    QImage m_thumbnail;
};

} // namespace norv
