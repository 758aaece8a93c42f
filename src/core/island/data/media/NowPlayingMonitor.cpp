/*
 * Merges two sources of now-playing state into one published value: the adapter stream's updates
 * and the reader's polls. Once the stream has sent any update, polls are skipped while a title is
 * shown, until the stream reports a stall. Cover bytes from the adapter go through an optional
 * runner, with at most one decode running and only the newest cover waiting; a generation counter
 * drops results of superseded covers. Callbacks that may outlive the monitor hold a weak_ptr to
 * m_alive and do nothing once it has expired.
 */
#include "core/island/data/media/NowPlayingMonitor.h"

#include "core/island/data/media/IslandMediaRemoteStream.h"

namespace norv {

namespace {
/** Both without a cover, or both with the same image. */
bool sameArtwork(const QVariant &a, const QVariant &b)
{
    // Two null variants match whatever their types; otherwise both must be non-null and compare
    // equal.
    return (a.isNull() && b.isNull()) || (!a.isNull() && !b.isNull() && a == b);
}
} // namespace

NowPlayingMonitor::NowPlayingMonitor(TimerScheduler &scheduler, NowPlayingReader *reader,
                                     std::unique_ptr<IslandMediaRemoteStream> stream,
                                     ArtworkDecoder decodeArtwork, ArtworkRunner runArtwork,
                                     QObject *parent)
    : NowPlayingSource(parent)
    , m_scheduler(scheduler)
    , m_reader(reader)
    , m_stream(std::move(stream))
    , m_decodeArtwork(std::move(decodeArtwork))
    , m_runArtwork(std::move(runArtwork))
{
    // A null stream leaves the poll as the only source.
    if (m_stream) {
        connect(m_stream.get(), &IslandMediaRemoteStream::updated, this,
                &NowPlayingMonitor::applyAdapterUpdate);
        connect(m_stream.get(), &IslandMediaRemoteStream::stalled, this,
                &NowPlayingMonitor::adapterStalled);
        m_stream->start();
    }
    if (m_reader)
        connect(m_reader, &NowPlayingReader::changed, this, &NowPlayingMonitor::requestPoll);
    // Polls at once so that the state does not wait for the first 1.5 s tick.
    requestPoll();
    m_timer = m_scheduler.scheduleRepeating(kPollInterval, [this] { requestPoll(); });
}

NowPlayingMonitor::~NowPlayingMonitor()
{
    *m_alive = false;
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
}

void NowPlayingMonitor::requestPoll()
{
    // One read at a time: m_refreshInFlight is cleared only when the result reaches applyPoll.
    if (m_refreshInFlight || !m_reader)
        return;
    // With no title shown, for example after a stop update, polling goes on even while the adapter
    // is preferred.
    if (m_adapterPreferred && m_title)
        return;
    m_refreshInFlight = true;
    // The weak_ptr expires when the monitor and its m_alive are destroyed, so a read that ends
    // after that returns without touching the monitor.
    std::weak_ptr<bool> alive = m_alive;
    m_reader->read([this, alive](NowPlayingSnapshot snapshot) {
        if (alive.expired())
            return;
        applyPoll(snapshot);
    });
}

void NowPlayingMonitor::applyPoll(const NowPlayingSnapshot &snapshot)
{
    m_refreshInFlight = false;
    // A poll never touches album or artwork, and an identical snapshot emits nothing.
    if (snapshot == m_lastSnapshot)
        return;
    m_lastSnapshot = snapshot;
    m_title = snapshot.title;
    m_artist = snapshot.artist;
    m_isPlaying = snapshot.isPlaying;
    emit islandNowPlayingDidChange();
}

void NowPlayingMonitor::applyAdapterUpdate(const MediaStreamUpdate &update)
{
    // Any update, a stop included, makes the adapter preferred until adapterStalled().
    m_adapterPreferred = true;
    if (update.isStop()) {
        if (!m_title)
            return;
        // Emptying the last snapshot makes the next titled update or poll compare as changed and
        // emit.
        m_lastSnapshot = NowPlayingSnapshot{};
        m_title.reset();
        m_artist.reset();
        m_album.reset();
        m_isPlaying = false;
        m_artwork = QVariant();
        m_wantsArtwork = false;
        emit islandNowPlayingDidChange();
        return;
    }
    const NowPlayingSnapshot snapshot{update.title, update.artist, update.isPlaying};
    // Covers are used only when the update carries bytes and a decoder exists.
    const bool withArtwork = update.artworkData && m_decodeArtwork;
    // Bytes equal to the last cover sent reuse m_artworkDecoded instead of decoding again.
    if (withArtwork && *update.artworkData != m_artworkSource) {
        // The adapter repeats the cover with every state change of a track, so each distinct
        // cover is decoded once; a runner decodes it off the main thread, where a large cover
        // would cost tens of milliseconds of frames.
        m_applyingUpdate = true;
        // m_applyingUpdate keeps an in-place decode from emitting inside artworkDecoded, so a new
        // track with a new cover and no runner gives one emit carrying both texts and image.
        decodeArtwork(*update.artworkData);
        m_applyingUpdate = false;
    }
    // A cover still being decoded shows nothing until it is ready.
    const QVariant image = withArtwork && !m_artworkPending ? m_artworkDecoded : QVariant();
    // Set after decodeArtwork so that a later asynchronous result shows only if this update still
    // carries a cover.
    m_wantsArtwork = withArtwork;
    if (snapshot == m_lastSnapshot && sameArtwork(m_artwork, image))
        return;
    m_lastSnapshot = snapshot;
    m_title = update.title;
    m_artist = update.artist;
    m_album = update.album;
    m_isPlaying = update.isPlaying;
    m_artwork = image;
    emit islandNowPlayingDidChange();
}

void NowPlayingMonitor::adapterStalled()
{
    m_adapterPreferred = false;
    requestPoll();
}

void NowPlayingMonitor::decodeArtwork(const QByteArray &bytes)
{
    m_artworkSource = bytes;
    m_artworkDecoded = QVariant();
    m_artworkPending = true;
    // Each cover gets a fresh generation before it is decoded or queued, so only its result can
    // match m_artworkGeneration.
    const quint64 generation = ++m_artworkGeneration;
    if (!m_runArtwork) {
        artworkDecoded(generation, m_decodeArtwork(bytes));
        return;
    }
    // A newer cover overwrites the waiting one, bytes included.
    if (m_decodeRunning) {
        // One decode at a time: a player changing covers faster than they decode would
        // otherwise queue every one of them (and its bytes). Only the newest waits.
        m_queuedArtwork = QueuedArtwork{bytes, generation};
        return;
    }
    startDecode(bytes, generation);
}

void NowPlayingMonitor::startDecode(const QByteArray &bytes, quint64 generation)
{
    m_decodeRunning = true;
    std::weak_ptr<bool> alive = m_alive;
    // The decoder and bytes are captured by value, so the work run away from the main thread reads
    // no monitor member.
    m_runArtwork([decode = m_decodeArtwork, bytes] { return decode(bytes); },
                 [this, alive, generation](const QVariant &image) {
                     if (!alive.expired())
                         decodeFinished(generation, image);
                 });
}

void NowPlayingMonitor::decodeFinished(quint64 generation, const QVariant &image)
{
    m_decodeRunning = false;
    // The queued cover starts before this result is handled; example: A (generation 1) running, C
    // (3) queued after replacing B (2); A finishes, C starts, and A's result is dropped because 1
    // is not 3.
    if (m_queuedArtwork) {
        const QueuedArtwork next = std::move(*m_queuedArtwork);
        m_queuedArtwork.reset();
        startDecode(next.bytes, next.generation);
    }
    artworkDecoded(generation, image);
}

void NowPlayingMonitor::artworkDecoded(quint64 generation, const QVariant &image)
{
    if (generation != m_artworkGeneration)
        return; // a newer cover was sent meanwhile
    m_artworkDecoded = image;
    m_artworkPending = false;
    // The image is kept either way; it is not published while an update is being applied (that
    // update emits), when the track carries no cover, or when no title is shown.
    if (m_applyingUpdate || !m_wantsArtwork || !m_title)
        return;
    if (sameArtwork(m_artwork, image))
        return;
    m_artwork = image;
    emit islandNowPlayingDidChange();
}

} // namespace norv
