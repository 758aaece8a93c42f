/*
 * Wires the nook's panel host to whichever data services are present and builds the music control
 * callbacks. For each non-null service, bind connects the service's change signals to a feed that
 * pulls its current values into the host, then calls the feed once. The host is the context of
 * those connections, so they end when the host is destroyed. A now-playing update also hands the
 * track's artwork to the artwork processor, whose own signal then feeds the thumbnail to the host.
 * musicControls captures the transport and audio service through QPointer, so each control does
 * nothing once its service is gone.
 */
#include "ui/island/nook/IslandNookBinding.h"

#include "core/island/data/audio/IslandAudioOutputService.h"
#include "core/island/data/calendar/IslandCalendarReader.h"
#include "core/island/data/media/IslandMediaTransport.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "core/island/presentation/IslandClock.h"
#include "core/monitor/SystemMonitorService.h"
#include "ui/island/nook/IslandNookPanelHost.h"
#include "ui/island/presentation/IslandArtworkProcessor.h"

#include <QPointer>

namespace norv::IslandNookBinding {

void bind(IslandNookPanelHost &host, const IslandNookServices &services)
{
    IslandNookPanelHost *target = &host;
    if (SystemMonitorService *monitor = services.monitor) {
        const auto feed = [target, monitor] { target->setDashboard(monitor->dashboard()); };
        QObject::connect(monitor, &SystemMonitorService::dashboardChanged, target, feed);
        // The first call fills the host with current values before any change signal arrives.
        feed();
    }
    if (IslandClock *clock = services.clock) {
        const auto feed = [target, clock] {
            target->setClockTexts(clock->timeString(), clock->dateString());
        };
        QObject::connect(clock, &IslandClock::timeStringChanged, target, feed);
        QObject::connect(clock, &IslandClock::dateStringChanged, target, feed);
        feed();
    }
    if (IslandArtworkProcessor *artwork = services.artwork) {
        const auto feed = [target, artwork] { target->setArtwork(artwork->thumbnail()); };
        QObject::connect(artwork, &IslandArtworkProcessor::artworkChanged, target, feed);
        feed();
    }
    if (NowPlayingMonitor *nowPlaying = services.nowPlaying) {
        // The processor is held through QPointer, so the feed skips the artwork step when no
        // processor was given or it has been destroyed.
        const QPointer<IslandArtworkProcessor> artwork = services.artwork;
        const auto feed = [target, nowPlaying, artwork] {
            target->setNowPlaying(nowPlaying->title(), nowPlaying->artist(),
                                  nowPlaying->isPlaying());
            if (artwork)
                artwork->setArtwork(nowPlaying->artwork());
        };
        QObject::connect(nowPlaying, &NowPlayingSource::islandNowPlayingDidChange, target, feed);
        feed();
    }
    if (IslandAudioOutputService *outputs = services.outputs) {
        const auto feed = [target, outputs] {
            // Both signals refeed the full pair, so the host always gets the device list together
            // with its matching default.
            target->setOutputs(outputs->devices(), outputs->defaultDeviceID());
        };
        QObject::connect(outputs, &IslandAudioOutputService::devicesChanged, target, feed);
        QObject::connect(outputs, &IslandAudioOutputService::defaultDeviceIDChanged, target, feed);
        feed();
    }
    if (IslandCalendarReader *calendar = services.calendar) {
        const auto feed = [target, calendar] {
            target->setCalendar(calendar->authorization(), calendar->events());
        };
        QObject::connect(calendar, &IslandCalendarReader::eventsChanged, target, feed);
        QObject::connect(calendar, &IslandCalendarReader::authorizationChanged, target, feed);
        // The automatic access request on appearance only rescans: on Linux granting access
        // is a file chooser, which opens from the access button and never by itself.
        QObject::connect(target, &IslandNookPanelHost::calendarReloadRequested, calendar,
                         &IslandCalendarReader::reloadEvents);
        feed();
    }
}

IslandMusicControls musicControls(IslandMediaTransport *transport,
                                  IslandAudioOutputService *outputs)
{
    // A null argument gives controls that never act, and a service destroyed later turns its
    // controls into no-ops.
    const QPointer<IslandMediaTransport> media = transport;
    const QPointer<IslandAudioOutputService> audio = outputs;
    IslandMusicControls controls;
    controls.skipBackward = [media] {
        if (media)
            media->skipBackward();
    };
    controls.togglePlayPause = [media] {
        if (media)
            media->togglePlayPause();
    };
    controls.skipForward = [media] {
        if (media)
            media->skipForward();
    };
    controls.refreshOutputs = [audio] {
        if (audio)
            audio->refresh();
    };
    controls.setDefaultOutput = [audio](quint32 id) {
        if (audio)
            audio->setDefaultOutput(id);
    };
    return controls;
}

} // namespace norv::IslandNookBinding
