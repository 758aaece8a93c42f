#include "core/island/data/nook/IslandFocusMode.h"

namespace norv {} // namespace norv
