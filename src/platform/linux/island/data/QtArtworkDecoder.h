#pragma once

#include <QByteArray>
#include <QVariant>

#include <functional>

namespace norv {

/**
 * Cover images from a media player are untrusted: decoded through QImageReader with an
 * allocation limit and scaled to at most kMaxSide pixels on the longer side while reading, so a
 * small file declaring a huge image is refused before any large allocation.
 */
class QtArtworkDecoder
{
public:
    static constexpr int kAllocationLimitMB = 64;
    static constexpr int kMaxSide = 512;

    /** A QImage in a QVariant, or a null QVariant for bytes that are not a usable image. */
    static QVariant decode(const QByteArray &bytes);

    /**
     * Runs `decode` on the global thread pool and `done` with its result on the main thread
     * (through the application object's event queue), so a large cover never stalls a frame.
     */
    static void runInBackground(std::function<QVariant()> decode,
                                std::function<void(QVariant)> done);
};

} // namespace norv
