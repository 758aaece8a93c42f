#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

class QAbstractButton;

namespace norv::IslandSymbols {

/**
 * The freedesktop icon name standing for a symbol name of the island ("mic.fill" →
 * "audio-input-microphone"); the one table for the island and its nook. An unknown symbol maps
 * to itself.
 */
QString iconName(const QString &symbol);

/** Every symbol of the table. */
QStringList symbols();

/** A short text standing for the symbol where no icon of its name exists (no icon theme). */
QString fallbackText(const QString &symbol);

/**
 * The symbol's icon tinted in `color`: Norv bundles one for every symbol of the table, so the
 * island looks the same on every desktop; other names come from the desktop's icon theme.
 */
QIcon icon(const QString &symbol, const QColor &color, int size = 16);

/** Puts the symbol's icon on `button`, or its fallback text when there is no such icon. */
void decorate(QAbstractButton *button, const QString &symbol, const QColor &color, int size = 16);

/** QColor of sRGB components (0…1) at `alpha`. */
QColor color(double red, double green, double blue, double alpha = 1);

} // namespace norv::IslandSymbols
