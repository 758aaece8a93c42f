#include "platform/linux/island/data/QtArtworkDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

namespace norv {

QVariant QtArtworkDecoder::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // The header's claim decides before anything is allocated: a declared image whose decoded
    // form would pass the limit is refused even if the reader could scale it while reading.
    const qint64 declaredBytes = qint64(size.width()) * size.height() * 4;
    if (declaredBytes > qint64(kAllocationLimitMB) * 1024 * 1024)
        return {};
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
