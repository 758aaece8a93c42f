#include "core/diagnostics/NorvLogCategory.h"

namespace norv {} // namespace norv
