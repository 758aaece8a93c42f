#include "core/island/IslandInteractionPhase.h"

namespace norv {} // namespace norv
