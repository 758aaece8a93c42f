/*
 * Turns cover-image bytes into a QImage inside a QVariant, and runs such work off the main thread.
 * decode refuses empty or oversized input and any bytes ArtworkFile::rasterFormat does not name,
 * then reads only the header to check the size before the full read. runInBackground runs a decode
 * function on the global thread pool and posts its result back to the application object's thread.
 */
#include "platform/linux/island/data/QtArtworkDecoder.h"

#include "platform/linux/island/data/ArtworkFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

namespace norv {

QVariant QtArtworkDecoder::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > ArtworkFile::kMaxBytes)
        return {};
    const QByteArray format = ArtworkFile::rasterFormat(bytes);
    if (format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Both switches keep the reader on the format named by the leading bytes, so no other image
    // plugin is tried on the data.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(kAllocationLimitMB);
    // Only the header is read here: its claim decides before anything is allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    if (size.width() > kMaxDimension || size.height() > kMaxDimension)
        return {};
    // Example: a 2000 x 1000 header is read as 512 x 256, while a side of 4097 was already refused
    // above.
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QVariant::fromValue(image);
}

void QtArtworkDecoder::runInBackground(std::function<QVariant()> decode,
                                       std::function<void(QVariant)> done)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        done(decode()); // no event loop to come back through
        return;
    }
    QThreadPool::globalInstance()->start([decode = std::move(decode), done = std::move(done)] {
        QVariant image = decode();
        if (QCoreApplication *app = QCoreApplication::instance()) // gone when quitting
            QMetaObject::invokeMethod(
                app, [done, image = std::move(image)] { done(image); }, Qt::QueuedConnection);
    });
}

} // namespace norv
