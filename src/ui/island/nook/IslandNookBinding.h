#pragma once

#include "ui/island/nook/IslandNookMusicPanel.h"

namespace norv {

class IslandArtworkProcessor;
class IslandAudioOutputService;
class IslandCalendarReader;
class IslandClock;
class IslandMediaTransport;
class IslandNookPanelHost;
class NowPlayingMonitor;
class SystemMonitorService;

/** The live services a nook shows; any may be null (its panel then keeps its placeholders). */
struct IslandNookServices
{
    SystemMonitorService *monitor = nullptr;
    IslandClock *clock = nullptr;
    NowPlayingMonitor *nowPlaying = nullptr;
    /** Fed from nowPlaying's artwork here; gives the host the scaled cover. */
    IslandArtworkProcessor *artwork = nullptr;
    IslandAudioOutputService *outputs = nullptr;
    IslandCalendarReader *calendar = nullptr;
};

namespace IslandNookBinding {

/**
 * Feeds `host` the services' current values and every later change (connections live as long
 * as the host), and reloads the calendar when the calendar panel appears.
 */
void bind(IslandNookPanelHost &host, const IslandNookServices &services);

/** The music panel's transport and audio calls on the given services (null ones do nothing). */
IslandMusicControls musicControls(IslandMediaTransport *transport,
                                  IslandAudioOutputService *outputs);

} // namespace IslandNookBinding

} // namespace norv
