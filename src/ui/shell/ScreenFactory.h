#pragma once

#include "core/common/NorvDestination.h"

#include <QLocale>

#include <functional>

class QWidget;

namespace norv {

/**
 * Builds the screen of a destination for the detail area, given the navigate callback and the
 * window's locale. Returns nullptr for a tool whose screen does not exist yet; the router then
 * shows a placeholder. The app supplies it, handing each screen the services it works on.
 */
using ScreenFactory = std::function<QWidget *(NorvDestination destination,
                                              const std::function<void(NorvDestination)> &navigate,
                                              const QLocale &locale, QWidget *parent)>;

} // namespace norv
