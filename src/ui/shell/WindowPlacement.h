#pragma once

#include "core/common/NorvDestination.h"

#include <QList>
#include <QRect>

#include <optional>

class QWidget;

namespace norv {

class PreferencesStore;

/**
 * The main window's size, position, maximized state and sidebar row, kept in the preferences
 * store so the next start opens where the last one left off. Main thread.
 */
namespace WindowPlacement {

/** Store keys: the window's saveGeometry() bytes and the destination's raw name. */
inline constexpr char kGeometryKey[] = "window.main.geometry";
inline constexpr char kDestinationKey[] = "window.main.destination";

/** Saves `window`'s geometry (with its maximized state). */
void saveGeometry(const QWidget &window, PreferencesStore &store);
/** Gives `window` the stored geometry, moved onto the primary screen when it lies off every
 *  current screen; false (window untouched) when none is stored or it cannot be read. */
bool restoreGeometry(QWidget &window, const PreferencesStore &store);

void saveDestination(NorvDestination destination, PreferencesStore &store);
std::optional<NorvDestination> storedDestination(const PreferencesStore &store);

/**
 * `frame` as it is when it shows on one of `screens` (at least a 100 × 60 corner of it);
 * otherwise moved into `primary` (the available area of the primary screen), centred and shrunk
 * to fit it.
 */
QRect ontoScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primary);

} // namespace WindowPlacement

} // namespace norv
