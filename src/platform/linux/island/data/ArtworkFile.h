#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>

namespace norv {

/**
 * Where media covers may come from and what they may be. A cover is named by a media player
 * (MPRIS "mpris:artUrl"), so its path and its bytes are untrusted: only a regular file's first
 * kMaxBytes are read, and only raster images recognised by their first bytes (PNG, JPEG, GIF,
 * WebP) are kept, whatever the file is called. SVG and compressed SVG never pass: a few
 * kilobytes of svgz can unpack to gigabytes of XML before any size is known. Covers named by a
 * web address are not fetched. Qt Core and POSIX only (the media adapter builds it in).
 */
class ArtworkFile
{
public:
    /** Larger covers are refused whole, not cut. */
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    /** Longest time the adapter waits for one cover file (a stalled mount, a slow disk). */
    static constexpr std::chrono::milliseconds kReadLimit{2000};
    /** Reads still blocked after their limit; more are refused at once until one returns. */
    static constexpr int kMaxStuckReads = 2;

    struct Result
    {
        /** The cover's bytes, empty when refused. */
        QByteArray bytes;
        /** Why it was refused ("not a regular file", ...), empty when read. */
        QString refusal;
    };

    /**
     * The Qt image format of `head` ("png", "jpeg", "gif" or "webp") from its magic bytes, or an
     * empty array for anything else (SVG, gzip, BMP, text).
     */
    static QByteArray rasterFormat(QByteArrayView head);

    /**
     * Reads a cover file, blocking: opened without blocking on a FIFO or a device
     * (O_NONBLOCK), refused unless fstat() says it is a regular file of at most kMaxBytes
     * (symbolic links are followed), then checked by content. Any thread.
     */
    static Result read(const QString &path);

    /**
     * Runs `reader` (read() by default) on a thread of its own and waits at most `limit`. A
     * read that has not returned by then is left to finish on its own and counts as refused;
     * while kMaxStuckReads such reads are still blocked, further ones are refused without
     * starting.
     */
    static Result readWithin(const QString &path, std::chrono::milliseconds limit = kReadLimit,
                             std::function<Result(const QString &)> reader = &ArtworkFile::read);

    /** The bytes of a cover file the media adapter named, read by readWithin(); empty when
     *  refused. Norv's stream reads covers with it: the adapter's files are checked as any. */
    static QByteArray readAdapterCover(const QString &path);

    /** Reads started by readWithin() that passed their limit and have not returned yet. */
    static int stuckReads();

    /**
     * A "data:" URL's bytes (Base64 or percent-encoded), refused when the text is longer than
     * a kMaxBytes cover can be, or the bytes are not a raster image.
     */
    static Result fromDataUrl(const QString &url);
};

} // namespace norv
