/*
 * Draws the compact pill's contents with a QPainter, choosing a layout by the focus kind. The
 * layouts are: a symbol and elided title, leading and trailing symbols, a cover with a waveform, a
 * focus ring with an optional cover, or evenly split metric slots. The public cover, waveform and
 * capsule helpers are the pieces paint composes. Each helper saves and restores the painter, so
 * they can be called in any order. Symbols fall back to a text glyph where no icon exists.
 */
#include "ui/island/presentation/IslandPillPainter.h"

#include "ui/island/presentation/IslandSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace norv::IslandPillPainter {

namespace {

// kInset is the horizontal padding between the pill's edge and its content. Symbols are squares of
// kSymbolSide.
constexpr double kInset = 12;
constexpr double kSymbolSide = 16;

QColor withAlpha(QColor color, double alpha)
{
    // The alpha is multiplied rather than replaced: a foreground at 0.8 drawn at 0.15 ends at
    // 0.12.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor toColor(const IslandRGBA &c)
{
    return IslandSymbols::color(c.red, c.green, c.blue, c.alpha);
}

void paintSymbol(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &color)
{
    // The icon is requested at the box height. Without one, the fallback text is drawn at 80% of
    // that height, 12 px for a 16 px box.
    const QIcon icon = IslandSymbols::icon(symbol, color, int(box.height()));
    if (!icon.isNull()) {
        icon.paint(&painter, box.toRect());
        return;
    }
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(int(box.height() * 0.8));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, IslandSymbols::fallbackText(symbol));
    painter.restore();
}

QRectF symbolBox(double x, const QRectF &pill)
{
    return QRectF(x, pill.center().y() - kSymbolSide / 2, kSymbolSide, kSymbolSide);
}

} // namespace

void paintArtwork(QPainter &painter, const QRectF &box, const IslandPillStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The corner radius is 22% of the width, about 5.3 for a 24-wide box.
    clip.addRoundedRect(box, box.width() * 0.22, box.width() * 0.22);
    painter.setClipPath(clip);
    if (style.artwork.isNull()) {
        painter.fillRect(box, withAlpha(style.foreground, 0.15));
        // The placeholder symbol is inset a quarter on each side, so it fills the centre half of
        // the box.
        paintSymbol(
            painter,
            box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4),
            QStringLiteral("audio-x-generic"), style.foreground);
    } else {
        // The cover is scaled to cover the whole box and centred, and the clip trims the overflow.
        // For example, a 128 × 96 thumbnail in a 24 × 24 box becomes 32 × 24, drawn from 4 left of
        // the box.
        const QSizeF scaled =
            QSizeF(style.artwork.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center().x() - scaled.width() / 2,
                                 box.center().y() - scaled.height() / 2, scaled.width(),
                                 scaled.height()),
                          style.artwork);
    }
    painter.restore();
}

void paintWaveform(QPainter &painter, const QRectF &box, bool active, const IslandPillStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, toColor(style.palette.secondary));
    constexpr int kBars = 5;
    const double barWidth = 2.5;
    // Six pixels of padding sit at each end, and the rest is split into four gaps. In the 30-wide
    // box that paint uses, gap = (30 − 12 − 12.5) / 4 = 1.375.
    const double gap = (box.width() - 2 * 6 - kBars * barWidth) / (kBars - 1);
    const double maxHeight = box.height() - 8;
    for (int i = 0; i < kBars; ++i) {
        // Each bar is offset 0.19 of a cycle from the one before. The absolute sine keeps the
        // active level between 0.35 and 1. At rest every level is 0.25, which in a 16-high box
        // gives max(2, 8 × 0.25) = 2.
        const double level = active ? 0.35 + 0.65 * std::abs(std::sin((style.wavePhase + i * 0.19) *
                                                                      2 * std::numbers::pi))
                                    : 0.25;
        const double h = std::max(2.0, maxHeight * level);
        const QRectF bar(box.left() + 6 + i * (barWidth + gap), box.center().y() - h / 2, barWidth,
                         h);
        QPainterPath path;
        path.addRoundedRect(bar, barWidth / 2, barWidth / 2);
        painter.fillPath(path, toColor(style.palette.wave));
    }
    painter.restore();
}

double paintCapsule(QPainter &painter, const QRectF &box, const IslandFocusCompactCapsule &capsule,
                    const IslandPillStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is at most 18 across and inset 1.5 on each side: a 24-high box gives side 18 and a
    // 15 × 15 ring.
    const double side = std::min(box.height(), 18.0);
    const QRectF ring(box.left() + 1.5, box.center().y() - side / 2 + 1.5, side - 3, side - 3);
    const QColor accent =
        IslandSymbols::color(capsule.accent.red, capsule.accent.green, capsule.accent.blue);
    painter.setPen(QPen(withAlpha(accent, 0.25), IslandFocusCompactCapsule::kRingWidth));
    painter.drawEllipse(ring);
    // Qt's angles run counter-clockwise from three o'clock in 1/16 degree: start at the top and
    // sweep clockwise.
    painter.setPen(
        QPen(accent, IslandFocusCompactCapsule::kRingWidth, Qt::SolidLine, Qt::RoundCap));
    // A progress of 0.25 gives a span of −1440, a quarter turn from twelve to three o'clock.
    painter.drawArc(ring, 90 * 16, -qRound(capsule.progress() * 360 * 16));

    QFont font = style.font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    painter.setPen(accent);
    const QString text = capsule.timeText();
    // The text box gets 2 pixels over the measured width. The returned width, side + 6 + text
    // width, leaves them out.
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    painter.drawText(QRectF(box.left() + side + 6, box.top(), textWidth + 2, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
    return side + 6 + textWidth;
}

void paint(QPainter &painter, const QRectF &pill, const IslandPillContent &content,
           const IslandPillStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Every layout works inside the pill inset by kInset on the left and right, but uses the
    // pill's full height.
    const QRectF inner = pill.adjusted(kInset, 0, -kInset, 0);
    QFont font = style.font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);

    switch (content.focus.kind) {
    case CompactFocus::Kind::systemActivity: {
        paintSymbol(painter, symbolBox(inner.left(), pill), content.leadingSymbol,
                    style.foreground);
        painter.setPen(style.foreground);
        // The title starts 8 past the symbol and is elided on the right to fit the remaining
        // width.
        const QRectF text(inner.left() + kSymbolSide + 8, pill.top(),
                          inner.width() - kSymbolSide - 8, pill.height());
        painter.drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(content.title, Qt::ElideRight, int(text.width())));
        break;
    }
    case CompactFocus::Kind::restCapsule:
        // Each symbol's opacity scales the foreground alpha, so the content can fade the leading
        // and trailing symbols separately.
        paintSymbol(painter, symbolBox(inner.left(), pill), content.leadingSymbol,
                    withAlpha(style.foreground, content.leadingOpacity));
        paintSymbol(painter, symbolBox(inner.right() - kSymbolSide, pill), content.trailingSymbol,
                    withAlpha(style.foreground, content.trailingOpacity));
        break;
    case CompactFocus::Kind::media: {
        const double side = content.artworkSide;
        // The cover starts 4 left of the inset, 8 from the pill's edge. The waveform box is 30 ×
        // 16, ending at the right inset.
        paintArtwork(painter, QRectF(inner.left() - 4, pill.center().y() - side / 2, side, side),
                     style);
        if (content.showsWaveform)
            paintWaveform(painter, QRectF(inner.right() - 30, pill.center().y() - 8, 30, 16),
                          content.waveformActive, style);
        break;
    }
    case CompactFocus::Kind::focus:
    case CompactFocus::Kind::focusAndMedia:
        if (content.capsule)
            paintCapsule(painter, QRectF(inner.left(), pill.top(), inner.width(), pill.height()),
                         *content.capsule, style);
        if (content.showsArtwork) {
            const double side = content.artworkSide;
            // This mirrors the media layout: the cover ends 4 past the right inset, 8 from the
            // pill's edge.
            paintArtwork(painter,
                         QRectF(inner.right() - side + 4, pill.center().y() - side / 2, side, side),
                         style);
        }
        break;
    case CompactFocus::Kind::metrics: {
        // No widgets draws nothing. Otherwise the inner width is split evenly: 176 wide with two
        // widgets gives 88-wide slots.
        if (content.widgets.isEmpty())
            break;
        const double slot = inner.width() / double(content.widgets.size());
        QFont labelFont = font;
        labelFont.setPixelSize(9);
        for (qsizetype i = 0; i < content.widgets.size(); ++i) {
            const IslandCompactWidgetText &widget = content.widgets[i];
            const QRectF box(inner.left() + slot * double(i), pill.top(), slot, pill.height());
            const QFontMetricsF labelMetrics(labelFont);
            const QFontMetricsF valueMetrics(font);
            // A label is drawn at 9 px and 70% opacity, followed by a 3 px gap. An empty label
            // takes no space.
            const double labelWidth =
                widget.label.isEmpty() ? 0 : labelMetrics.horizontalAdvance(widget.label) + 3;
            const double total = labelWidth + valueMetrics.horizontalAdvance(widget.value);
            // The label and value are centred as a group. When they are wider than the slot, min
            // pins the start to the slot's left edge and the value is elided at the slot's right.
            double x = box.center().x() - std::min(total, box.width()) / 2;
            if (!widget.label.isEmpty()) {
                painter.setFont(labelFont);
                painter.setPen(withAlpha(style.foreground, 0.7));
                painter.drawText(QRectF(x, box.top(), labelWidth, box.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, widget.label);
                x += labelWidth;
            }
            painter.setFont(font);
            painter.setPen(style.foreground);
            painter.drawText(
                QRectF(x, box.top(), box.right() - x, box.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                valueMetrics.elidedText(widget.value, Qt::ElideRight, box.right() - x));
        }
        break;
    }
    }
    painter.restore();
}

} // namespace norv::IslandPillPainter
