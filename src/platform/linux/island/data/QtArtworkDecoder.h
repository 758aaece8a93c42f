#pragma once

#include <QByteArray>
#include <QVariant>

#include <functional>

namespace norv {

/**
 * Cover images from a media player are untrusted. Only raster formats recognised by their first
 * bytes are decoded (PNG, JPEG, GIF's first frame, WebP where Qt has its plugin), with that
 * format forced on QImageReader so that no other plugin (SVG above all) ever sees the bytes. The
 * header's dimensions are checked before anything is decoded: a side above kMaxDimension is
 * refused, and the image is scaled to at most kMaxSide pixels on the longer side.
 */
class QtArtworkDecoder
{
public:
    static constexpr int kAllocationLimitMB = 64;
    /** 4096 x 4096 x 4 bytes is the allocation limit: no cover needs more. */
    static constexpr int kMaxDimension = 4096;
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
