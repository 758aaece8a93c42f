#include "core/island/IslandPresentationMode.h"

namespace norv {} // namespace norv
