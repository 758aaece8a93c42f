#pragma once

#include "core/monitor/MemoryReclaimPolicy.h"

#include <functional>

namespace norv {

/**
 * The two reclaim actions: this process's allocator returns its free memory, then the system
 * reclaim tool runs off the main thread.
 */
class MemoryReclaimExecutor
{
public:
    virtual ~MemoryReclaimExecutor() = default;
    /** Called on the main thread; `done` runs later on the main thread with how the system tool
     *  ended and what it released. Never calls `done` synchronously. */
    virtual void reclaimInactiveMemory(std::function<void(MemoryReclaimOutcome)> done) = 0;
};

} // namespace norv
