#pragma once

#include "ui/shell/ScreenFactory.h"

namespace norv {

class AppServices;

/** The screens Norv has today, each given the services it works on. */
ScreenFactory appScreenFactory(AppServices &services);

} // namespace norv
