#pragma once

#include <functional>

namespace norv {

/**
 * What the nook's controls do outside the island, handed over by the app so the panels reach no
 * platform code. Every member may be empty (the control then does only its in-process part).
 */
struct IslandNookActions
{
    /** Raises the island window only; no other window is raised or loses focus. */
    std::function<void()> bringForward;
    /** The desktop's sound settings (GNOME Settings' sound panel, KDE's audio module, else
     *  pavucontrol). */
    std::function<void()> openSoundSettings;
    /** Raises the active media player, else starts the default application for audio/mpeg. */
    std::function<void()> openMusicPlayer;
    /** The calendar reader's file chooser for .ics files and folders, then a reload. */
    std::function<void()> chooseCalendarSources;
    /** Starts the default application for text/calendar. */
    std::function<void()> newCalendarEvent;

    static void run(const std::function<void()> &action)
    {
        if (action)
            action();
    }
};

} // namespace norv
