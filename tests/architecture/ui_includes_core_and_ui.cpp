// Must compile: the same setup with a header of the layer itself, so the probes above fail
// for the include alone.
#include "core/base/Clock.h"
#include "ui/common/NorvTheme.h"
