#pragma once

#include "ui/shell/ScreenFactory.h"

namespace norv {

/** The screens Norv has today, each given the shared services it works on. */
ScreenFactory appScreenFactory();

} // namespace norv
