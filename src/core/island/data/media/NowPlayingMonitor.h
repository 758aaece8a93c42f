#pragma once

#include "core/base/TimerScheduler.h"
#include "core/island/data/media/MediaStreamUpdate.h"
#include "core/island/data/media/NowPlayingReader.h"
#include "core/island/data/media/NowPlayingSource.h"

#include <QByteArray>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace norv {

class IslandMediaRemoteStream;

/**
 * What plays on the machine: title, artist, album, playing state and artwork, from the media
 * adapter's stream (preferred once it has spoken, until it hangs) and an in-process poll every
 * 1.5 s, on each player change and on request. Every accepted change emits
 * islandNowPlayingDidChange(). Main thread only.
 */
class NowPlayingMonitor : public NowPlayingSource
{
    Q_OBJECT

public:
    /** Artwork bytes to an image (in a QVariant), or a null QVariant for unusable bytes. */
    using ArtworkDecoder = std::function<QVariant(const QByteArray &)>;
    /**
     * Runs `decode` away from the main thread and then `done` with its result on the main
     * thread. Without one, covers are decoded in place.
     */
    using ArtworkRunner =
        std::function<void(std::function<QVariant()> decode, std::function<void(QVariant)> done)>;

    /**
     * In this order: connects and starts `stream` (may be null), connects the reader's change
     * watch, requests a poll and schedules the 1.5 s poll. `reader` may be null (no poll).
     */
    NowPlayingMonitor(TimerScheduler &scheduler, NowPlayingReader *reader,
                      std::unique_ptr<IslandMediaRemoteStream> stream, ArtworkDecoder decodeArtwork,
                      ArtworkRunner runArtwork = nullptr, QObject *parent = nullptr);
    ~NowPlayingMonitor() override;

    static constexpr std::chrono::milliseconds kPollInterval{1500};

    std::optional<QString> title() const override { return m_title; }
    std::optional<QString> artist() const override { return m_artist; }
    std::optional<QString> album() const { return m_album; }
    bool isPlaying() const override { return m_isPlaying; }
    /**
     * The decoded cover (a QImage in a QVariant), null when there is none. A new cover shows
     * once it is decoded: the track's texts are published first, the cover with a second
     * islandNowPlayingDidChange().
     */
    QVariant artwork() const { return m_artwork; }
    /** True while a cover the adapter sent is still being decoded. */
    bool artworkPending() const { return m_artworkPending; }
    /**
     * Covers waiting for the running decode to finish: 0 or 1, the newest (a newer cover
     * replaces a waiting older one).
     */
    int queuedArtworkDecodes() const { return m_queuedArtwork ? 1 : 0; }
    bool adapterPreferred() const { return m_adapterPreferred; }
    bool refreshInFlight() const { return m_refreshInFlight; }

    /** Requests one poll. */
    void refresh() override { requestPoll(); }
    /**
     * One poll unless one is running, or the adapter is preferred and a title is shown (the
     * adapter is then the source).
     */
    void requestPoll();
    /**
     * Applies one adapter update: identical title, artist, playing state and artwork change
     * nothing (the album alone is not applied). A stop update clears a shown track (title,
     * artist, album, artwork) so that the island does not keep a player that left; with
     * nothing shown it is ignored.
     */
    void applyAdapterUpdate(const MediaStreamUpdate &update);
    /**
     * The adapter went silent while a player was shown and is being restarted: the poll is the
     * source again (at once and every 1.5 s) until the adapter's next update.
     */
    void adapterStalled();

private:
    void applyPoll(const NowPlayingSnapshot &snapshot);
    /** Decodes a cover that differs from the last one, or queues it behind a running decode. */
    void decodeArtwork(const QByteArray &bytes);
    void startDecode(const QByteArray &bytes, quint64 generation);
    /** The running decode ended: starts the queued cover, then takes the result. */
    void decodeFinished(quint64 generation, const QVariant &image);
    /** A decode finished: keeps its image and shows it when the track still wants it. */
    void artworkDecoded(quint64 generation, const QVariant &image);

    TimerScheduler &m_scheduler;
    QPointer<NowPlayingReader> m_reader;
    std::unique_ptr<IslandMediaRemoteStream> m_stream;
    ArtworkDecoder m_decodeArtwork;
    ArtworkRunner m_runArtwork;
    TimerScheduler::TimerId m_timer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::optional<QString> m_title;
    std::optional<QString> m_artist;
    std::optional<QString> m_album;
    bool m_isPlaying = false;
    QVariant m_artwork;
    /** The last cover the adapter sent, and what it decoded to. */
    QByteArray m_artworkSource;
    QVariant m_artworkDecoded;
    /** Counts covers sent to the decoder; a result of an older one is dropped. */
    quint64 m_artworkGeneration = 0;
    bool m_artworkPending = false;
    struct QueuedArtwork
    {
        QByteArray bytes;
        quint64 generation = 0;
    };
    bool m_decodeRunning = false;
    std::optional<QueuedArtwork> m_queuedArtwork;
    /** The shown track carries the last cover sent (its image shows once decoded). */
    bool m_wantsArtwork = false;
    bool m_applyingUpdate = false;
    bool m_refreshInFlight = false;
    NowPlayingSnapshot m_lastSnapshot;
    bool m_adapterPreferred = false;
};

} // namespace norv
