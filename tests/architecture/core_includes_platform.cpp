// Must not compile: core sees only core.
#include "platform/linux/diagnostics/JournalLogSink.h"
