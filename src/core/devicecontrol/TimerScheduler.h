#pragma once
// Moved: the scheduler is shared by every subsystem now.
#include "core/common/TimerScheduler.h"
