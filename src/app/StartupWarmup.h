#pragma once

#include <future>

namespace norv {

/**
 * Work the first frame needs that touches neither the display nor any service: fontconfig's
 * configuration and font caches (which Qt's font database reads when the first widget asks for a
 * font) and the parsed interface texts. It runs on a thread of its own, started before the
 * application object connects to the display server, so it overlaps that connection instead of
 * adding to it. Both parts are safe to race: fontconfig initializes its configuration once and
 * atomically, and the text tables are parsed under std::call_once, so whichever thread asks first
 * does the work and the other waits for it.
 */
class StartupWarmup
{
public:
    StartupWarmup();
    /** Waits for the thread: nothing it touches may be torn down under it. */
    ~StartupWarmup();
    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    std::future<void> m_done;
};

} // namespace norv
