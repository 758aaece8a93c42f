#pragma once

namespace norv {

/**
 * Hands the Linux backends to the core services that reach the system through an installed
 * backend (permissions, the input devices). Call once, before the event loop starts.
 */
void installPlatformBackends();

} // namespace norv
