#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace norv::Icons {

/**
 * A bundled line icon drawn in `color`, so icons follow the theme's text colour. Falls back to
 * the desktop's icon theme when Norv does not bundle the name.
 */
QIcon tinted(const QString &name, const QColor &color, int size = 20);

/** The application icon. */
QIcon appIcon();

} // namespace norv::Icons
