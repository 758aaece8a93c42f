#pragma once

#include "ui/monitor/tray/TrayReadout.h"

#include <QIcon>
#include <QImage>
#include <QList>

namespace norv {

/**
 * Draws the tray readout into a square icon. Tray hosts show a square of about 22 to 32 pixels,
 * so the icon holds what stays legible there: one figure as its prefix over a large value, or
 * the values of the first two figures on two rows; the tooltip carries all of them. White text
 * on a dark rounded plate reads on light and dark panels alike. No figures: Norv's symbol.
 */
class TrayIconPainter
{
public:
    /** The sizes the icon is drawn at (tray hosts pick the one closest to their panel). */
    static QList<int> sizes() { return {16, 22, 24, 32, 48, 64}; }

    /** How many figures the icon itself shows (the rest are in the tooltip only). */
    static constexpr int maxFiguresInIcon = 2;

    /** One size of the icon, `size` x `size` pixels. */
    static QImage render(const QList<TrayReadout::Figure> &figures, int size);
    /** Every size of sizes() in one icon. */
    static QIcon icon(const QList<TrayReadout::Figure> &figures);
};

} // namespace norv
