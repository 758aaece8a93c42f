#include "core/island/data/IslandActivityKind.h"

namespace norv {} // namespace norv
