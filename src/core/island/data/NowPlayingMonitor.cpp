/*
 * Merges two feeds of now-playing state into one set of fields: snapshots that the reader returns
 * when polled, and updates that the adapter stream pushes. Polls start at construction, on every
 * tick of the repeating timer and whenever the reader signals a change, with at most one read
 * outstanding. Once the adapter has sent anything, polling pauses while a title is held. Both
 * paths compare against m_lastSnapshot and emit islandNowPlayingDidChange only on a real change.
 * The shared m_alive flag lets a read's callback tell that the monitor is gone.
 */
#include "core/island/data/NowPlayingMonitor.h"

#include "core/island/data/IslandMediaRemoteStream.h"

namespace norv {

NowPlayingMonitor::NowPlayingMonitor(TimerScheduler &scheduler, NowPlayingReader *reader,
                                     std::unique_ptr<IslandMediaRemoteStream> stream,
                                     ArtworkDecoder decodeArtwork, QObject *parent)
    : NowPlayingSource(parent)
    , m_scheduler(scheduler)
    , m_reader(reader)
    , m_stream(std::move(stream))
    , m_decodeArtwork(std::move(decodeArtwork))
{
    // Without a stream the monitor lives on polling alone.
    if (m_stream) {
        connect(m_stream.get(), &IslandMediaRemoteStream::updated, this,
                &NowPlayingMonitor::applyAdapterUpdate);
        m_stream->start();
    }
    if (m_reader)
        connect(m_reader, &NowPlayingReader::changed, this, &NowPlayingMonitor::requestPoll);
    // Polls at once so the first state does not wait a full kPollInterval.
    requestPoll();
    m_timer = m_scheduler.scheduleRepeating(kPollInterval, [this] { requestPoll(); });
}

NowPlayingMonitor::~NowPlayingMonitor()
{
    *m_alive = false;
    // A timer id of 0 means nothing is scheduled.
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
}

void NowPlayingMonitor::requestPoll()
{
    if (m_refreshInFlight || !m_reader)
        return;
    // Once the adapter has spoken, a poll would replace its title, artist and state; after a stop
    // clears m_title, polling resumes.
    if (m_adapterPreferred && m_title)
        return;
    m_refreshInFlight = true;
    // The callback holds only a weak reference, so a read that finishes after the monitor is
    // destroyed finds it expired and does nothing.
    std::weak_ptr<bool> alive = m_alive;
    m_reader->read([this, alive](NowPlayingSnapshot snapshot) {
        if (alive.expired())
            return;
        applyPoll(snapshot);
    });
}

void NowPlayingMonitor::applyPoll(const NowPlayingSnapshot &snapshot)
{
    // Cleared before the equality check, so an unchanged snapshot still lets the next poll start.
    m_refreshInFlight = false;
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
    // Any update counts, a stop included, so polls stay paused until a title is cleared.
    m_adapterPreferred = true;
    if (update.isStop()) {
        if (!m_title)
            return;
        // Clearing the last snapshot makes the next poll or update count as a change even if it
        // repeats the old values.
        m_lastSnapshot = NowPlayingSnapshot{};
        m_title.reset();
        m_artist.reset();
        m_album.reset();
        m_isPlaying = false;
        m_artwork = QVariant();
        emit islandNowPlayingDidChange();
        return;
    }
    const NowPlayingSnapshot snapshot{update.title, update.artist, update.isPlaying};
    QVariant image;
    if (update.artworkData && m_decodeArtwork) {
        // The adapter repeats the cover with every state change of a track; decoding a large
        // cover takes tens of milliseconds of the main thread, so each distinct cover is decoded
        // once.
        if (*update.artworkData != m_artworkSource) {
            m_artworkSource = *update.artworkData;
            m_artworkDecoded = m_decodeArtwork(m_artworkSource);
        }
        image = m_artworkDecoded;
    }
    // Two null variants count as equal; a null and a decoded image never do.
    const bool sameArtwork = (m_artwork.isNull() && image.isNull()) ||
                             (!m_artwork.isNull() && !image.isNull() && m_artwork == image);
    // A play/pause toggle on the same track changes isPlaying and so emits; the same cover
    // repeated with the same state returns here.
    if (snapshot == m_lastSnapshot && sameArtwork)
        return;
    m_lastSnapshot = snapshot;
    m_title = update.title;
    m_artist = update.artist;
    m_album = update.album;
    m_isPlaying = update.isPlaying;
    m_artwork = image;
    emit islandNowPlayingDidChange();
}

} // namespace norv
