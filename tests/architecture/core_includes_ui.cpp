// Must not compile: core sees only core.
#include "ui/common/NorvTheme.h"
