// Must not compile: the screens see core and ui, never the Linux backends.
#include "platform/linux/diagnostics/JournalLogSink.h"
