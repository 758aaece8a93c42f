#pragma once

#include "core/island/data/media/NowPlayingReader.h"
#include "platform/linux/mpris/MprisClient.h"

#include <QDBusConnection>
#include <QTimer>

namespace norv {

/**
 * The in-process now-playing poll over MPRIS (MprisClient): asynchronous calls on the session
 * bus, bounded by 0.25 s for the players and their playback status and 0.35 s for the active
 * player's metadata (no metadata in time: an empty title, playing; the screens word an untitled
 * track). The active player is Norv's one rule (mpris::activePlayer) over the statuses this reader
 * has seen. Player appearances and property changes emit changed(), coalesced over 50 ms. Main
 * thread.
 */
class MprisNowPlayingReader final : public NowPlayingReader
{
    Q_OBJECT

public:
    explicit MprisNowPlayingReader(QDBusConnection bus, QObject *parent = nullptr);

    static constexpr int kStatusTimeoutMs = 250;
    static constexpr int kMetadataTimeoutMs = 350;

    void read(std::function<void(NowPlayingSnapshot)> done) override;

private:
    MprisClient m_client;
    QTimer m_coalesce;
};

} // namespace norv
