#include "core/permissions/PermissionStatus.h"

#include <array>

namespace norv {} // namespace norv
