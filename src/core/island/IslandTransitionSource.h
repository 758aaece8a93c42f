#pragma once

namespace norv {

/** Who asked for an expansion change; recorded by callers, it never changes the outcome. */
enum class IslandTransitionSource { tap, hover, programmatic };

} // namespace norv
