/*
 * Builds a NowPlayingSnapshot for the active MPRIS player in two asynchronous steps: readPlayers
 * refreshes the players and their statuses, then readMetadata asks the active player for its title
 * and artists. The done callback is called exactly once per read() on each path that reaches it.
 * Separately, every playersChanged from MprisClient restarts a single-shot 50 ms timer, so a burst
 * of changes within 50 ms emits changed() once.
 */
#include "platform/linux/island/data/MprisNowPlayingReader.h"

#include <memory>

namespace norv {

MprisNowPlayingReader::MprisNowPlayingReader(QDBusConnection bus, QObject *parent)
    : NowPlayingReader(parent)
    , m_client(std::move(bus))
{
    // Single-shot and restarted by each playersChanged: changes at 0, 20 and 40 ms emit changed()
    // once, at 90 ms.
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(50);
    connect(&m_coalesce, &QTimer::timeout, this, &NowPlayingReader::changed);
    connect(&m_client, &MprisClient::playersChanged, &m_coalesce, qOverload<>(&QTimer::start));
    m_client.watch();
}

void MprisNowPlayingReader::read(std::function<void(NowPlayingSnapshot)> done)
{
    // Held in one shared object so the outer and the nested callback both reach the same caller's
    // function.
    auto callback = std::make_shared<std::function<void(NowPlayingSnapshot)>>(std::move(done));
    m_client.readPlayers(kStatusTimeoutMs, [this, callback](const QList<MprisClient::Player> &) {
        const std::optional<QString> active = m_client.activePlayer();
        if (!active) {
            (*callback)({});
            return;
        }
        // The status was read by readPlayers just before; only the exact value "Playing" counts as
        // playing.
        const bool playing = m_client.history().player(*active)->status == QLatin1String("Playing");
        m_client.readMetadata(*active, kMetadataTimeoutMs,
                              [callback, playing](const std::optional<mpris::Metadata> &meta) {
                                  // A reply that did not arrive within kMetadataTimeoutMs.
                                  if (!meta) {
                                      // No answer in time: something plays, but what is not known.
                                      (*callback)({QString(), std::nullopt, true});
                                      return;
                                  }
                                  NowPlayingSnapshot snapshot;
                                  snapshot.isPlaying = playing;
                                  // A paused player with no title yields an empty snapshot, while
                                  // a playing one without a title keeps an empty but present
                                  // title. Example: title "", artists ["A", "B"], playing → title
                                  // "", artist "A, B", isPlaying true.
                                  if (!meta->title.isEmpty())
                                      snapshot.title = meta->title;
                                  else if (playing)
                                      snapshot.title = QString(); // untitled: worded by the screens
                                  if (!meta->artists.isEmpty())
                                      snapshot.artist = meta->artists.join(QStringLiteral(", "));
                                  if (!snapshot.title && !playing)
                                      snapshot = {};
                                  (*callback)(snapshot);
                              });
    });
}

} // namespace norv
