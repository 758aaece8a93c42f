#include "core/devicecontrol/InputLockMode.h"

namespace norv {} // namespace norv
