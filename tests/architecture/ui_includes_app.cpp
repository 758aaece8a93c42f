// Must not compile: the screens never reach the composition root.
#include "app/NorvApp.h"
