#include "core/island/data/events/IslandActivityKind.h"

namespace norv {} // namespace norv
