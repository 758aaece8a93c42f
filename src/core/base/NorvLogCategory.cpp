#include "core/base/NorvLogCategory.h"

namespace norv {} // namespace norv
