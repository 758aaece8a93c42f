#pragma once

#include "core/island/presentation/IslandArtworkPalette.h"
#include "core/island/presentation/IslandPillContent.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>

class QPainter;

namespace norv {

/** What the pill's drawing needs besides its content: colours, cover and animation phase. */
struct IslandPillStyle
{
    QColor foreground = Qt::white;
    QFont font;
    /** The artwork palette (its fallback uses the accent). */
    IslandArtworkPalette palette;
    /** The scaled cover (IslandArtworkProcessor::thumbnail()); null draws a placeholder. */
    QImage artwork;
    /** 0…1, advanced by the view while the waveform is active. */
    double wavePhase = 0;
};

/**
 * Draws the compact pill's content into the chrome's rectangle (the chrome itself is drawn
 * by the island view). Pure drawing: it allocates no images and scales no covers, so it is
 * cheap enough for every animation frame.
 */
namespace IslandPillPainter {

void paint(QPainter &painter, const QRectF &pill, const IslandPillContent &content,
           const IslandPillStyle &style);

/** The focus ring (a faint circle and an arc of the progress from the top, 3 wide) and the
 *  remaining time to its right. Returns the width used. */
double paintCapsule(QPainter &painter, const QRectF &box, const IslandFocusCompactCapsule &capsule,
                    const IslandPillStyle &style);

/** The album waveform: five bars in the palette's wave colour on its secondary colour,
 *  moving with `style.wavePhase` when active, resting low otherwise. */
void paintWaveform(QPainter &painter, const QRectF &box, bool active, const IslandPillStyle &style);

/** The cover clipped to a rounded square, or a "audio-x-generic" placeholder. */
void paintArtwork(QPainter &painter, const QRectF &box, const IslandPillStyle &style);

} // namespace IslandPillPainter

} // namespace norv
