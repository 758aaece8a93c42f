#include "core/island/data/IslandFocusMode.h"

namespace norv {} // namespace norv
