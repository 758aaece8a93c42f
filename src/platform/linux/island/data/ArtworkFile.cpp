#include "platform/linux/island/data/ArtworkFile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

std::atomic<int> g_stuckReads{0};

ArtworkFile::Result refused(const char *why)
{
    return {QByteArray(), QString::fromLatin1(why)};
}

ArtworkFile::Result checked(QByteArray bytes)
{
    if (bytes.isEmpty())
        return refused("empty");
    if (bytes.size() > ArtworkFile::kMaxBytes)
        return refused("too large");
    if (ArtworkFile::rasterFormat(bytes).isEmpty())
        return refused("not a raster image");
    return {std::move(bytes), QString()};
}

} // namespace

QByteArray ArtworkFile::rasterFormat(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return QByteArrayLiteral("png");
    if (head.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith(QByteArrayView("GIF87a")) || head.startsWith(QByteArrayView("GIF89a")))
        return QByteArrayLiteral("gif");
    if (head.size() >= 12 && head.startsWith(QByteArrayView("RIFF")) &&
        head.sliced(8, 4) == QByteArrayView("WEBP"))
        return QByteArrayLiteral("webp");
    return {};
}

ArtworkFile::Result ArtworkFile::read(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO without a writer, or some devices, would otherwise wait forever
    // before fstat() could tell what the path is.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused("cannot open");
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused("not a regular file");
    }
    if (st.st_size > kMaxBytes) {
        ::close(fd);
        return refused("too large");
    }
    // The file may grow between fstat() and read(): one byte more than allowed tells.
    QByteArray bytes(qsizetype(kMaxBytes + 1), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return refused("read error");
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    bytes.squeeze();
    return checked(std::move(bytes));
}

ArtworkFile::Result ArtworkFile::readWithin(const QString &path, std::chrono::milliseconds limit,
                                            std::function<Result(const QString &)> reader)
{
    if (g_stuckReads.load() >= kMaxStuckReads)
        return refused("earlier reads still blocked");
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        Result result;
    };
    auto shared = std::make_shared<Shared>();
    // A read blocked in the kernel (a hard NFS mount that went away) cannot be interrupted: it
    // keeps its thread, which is why the waiting side only gives up on it.
    std::thread([shared, path, reader = std::move(reader)] {
        Result result = reader(path);
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->done = true;
        if (shared->abandoned)
            --g_stuckReads;
        shared->finished.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->finished.wait_for(lock, limit, [&] { return shared->done; })) {
        shared->abandoned = true;
        ++g_stuckReads;
        return refused("timed out");
    }
    return std::move(shared->result);
}

int ArtworkFile::stuckReads()
{
    return g_stuckReads.load();
}

ArtworkFile::Result ArtworkFile::fromDataUrl(const QString &url)
{
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (!url.startsWith(QLatin1String("data:")) || comma < 0)
        return refused("not a data URL");
    const qsizetype textLength = url.size() - comma - 1;
    const bool base64 = url.left(comma).endsWith(QLatin1String(";base64"));
    // Base64 takes 4 characters for 3 bytes, percent-encoding up to 3 for 1: anything longer
    // cannot be a cover of the allowed size, and is refused before it is decoded.
    if (textLength > (base64 ? (kMaxBytes + 2) / 3 * 4 + 64 : kMaxBytes * 3))
        return refused("too large");
    const QByteArray text = url.mid(comma + 1).toLatin1();
    return checked(base64 ? QByteArray::fromBase64(text) : QByteArray::fromPercentEncoding(text));
}

QByteArray ArtworkFile::readAdapterCover(const QString &path)
{
    return readWithin(path).bytes;
}

} // namespace norv
