// The now-playing monitor and the media transport on Linux: MPRIS on the session bus, Norv's
// media adapter, XTest media keys.

#include "core/island/data/IslandMediaRemoteStream.h"
#include "core/island/data/IslandMediaTransport.h"
#include "core/island/data/NowPlayingMonitor.h"
#include "platform/linux/island/data/ArtworkFile.h"
#include "platform/linux/island/data/MediaAdapterLocator.h"
#include "platform/linux/island/data/MprisNowPlayingReader.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"
#include "platform/linux/island/data/XTestMediaKeys.h"

#include <QDBusConnection>

namespace norv {

// Built on first call; the reader is constructed before the monitor, so as a function-local static
// it is destroyed after the monitor that points to it.
NowPlayingMonitor &NowPlayingMonitor::shared()
{
    static MprisNowPlayingReader reader(QDBusConnection::sessionBus());
    static NowPlayingMonitor instance(
        TimerScheduler::mainThread(), &reader,
        std::make_unique<IslandMediaRemoteStream>(TimerScheduler::mainThread(),
                                                  &MediaAdapterLocator::locate,
                                                  &ArtworkFile::readAdapterCover),
        &QtArtworkDecoder::decode, &QtArtworkDecoder::runInBackground);
    return instance;
}

IslandMediaTransport &IslandMediaTransport::shared()
{
    // The transport finds the adapter the same way as the monitor, sends keys through
    // XTestMediaKeys, and after a command asks the shared monitor to poll, which builds the
    // monitor if it does not exist yet.
    static IslandMediaTransport instance(TimerScheduler::mainThread(),
                                         {&MediaAdapterLocator::locate,
                                          [](MediaCommand c) { XTestMediaKeys::press(c); }, nullptr,
                                          [] { NowPlayingMonitor::shared().requestPoll(); }});
    return instance;
}

} // namespace norv
