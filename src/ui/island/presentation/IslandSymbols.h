#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

class QAbstractButton;

namespace norv::IslandSymbols {

/** Every freedesktop icon name the island draws; Norv bundles an icon for each. */
QStringList iconNames();

/** A short text standing for the icon where no icon of its name exists (no icon theme). */
QString fallbackText(const QString &iconName);

/**
 * The icon of that freedesktop name tinted in `color`: Norv bundles one for every name of
 * iconNames(), so the island looks the same on every desktop; other names come from the
 * desktop's icon theme.
 */
QIcon icon(const QString &iconName, const QColor &color, int size = 16);

/** Puts the named icon on `button`, or its fallback text when there is no such icon. */
void decorate(QAbstractButton *button, const QString &iconName, const QColor &color, int size = 16);

/** QColor of sRGB components (0…1) at `alpha`. */
QColor color(double red, double green, double blue, double alpha = 1);

} // namespace norv::IslandSymbols
