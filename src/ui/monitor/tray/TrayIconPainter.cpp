/*
 * Renders the tray icon from readout figures. With no figures it paints the application icon;
 * otherwise it paints a dark rounded plate with white text. One figure shows its value alone, or a
 * smaller grey label above a larger value. Several figures stack their values in equal rows, up to
 * maxFiguresInIcon. icon renders every size from sizes() into one QIcon, and each text goes
 * through drawFitted, which takes its font size from fittedFont and centres the text in its box.
 */
#include "ui/monitor/tray/TrayIconPainter.h"

#include "ui/common/Icons.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace norv {

namespace {

/** The largest bold font whose text fits the box, at least 5 pixels. The advance grows about
 *  linearly with the size, so one measurement gives the size and a few steps correct hinting. */
QFont fittedFont(const QString &text, const QSizeF &box)
{
    QFont font;
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    auto fits = [&](int px) {
        font.setPixelSize(px);
        const QFontMetricsF metrics(font);
        return metrics.horizontalAdvance(text) <= box.width() &&
               metrics.capHeight() <= box.height();
    };
    // Example: at 20 px the text is 40 wide with cap height 14; in a 30×20 box the ratios are 0.75
    // and about 1.43, so the estimate is 15 px. The loop then steps down until both width and cap
    // height fit.
    int px = qMax(5, int(box.height()));
    font.setPixelSize(px);
    const QFontMetricsF reference(font);
    const qreal advance = reference.horizontalAdvance(text);
    const qreal cap = reference.capHeight();
    if (advance > 0 && cap > 0)
        px = int(px * qMin(box.width() / advance, box.height() / cap));
    // Bounded again because the ratio can overshoot the box height or drop below 5. At 5 px the
    // loop stops even if the text still overflows.
    px = qBound(5, px, qMax(5, int(box.height())));
    while (px > 5 && !fits(px))
        --px;
    font.setPixelSize(px);
    return font;
}

void drawFitted(QPainter &painter, const QString &text, const QRectF &box)
{
    const QFont font = fittedFont(text, box.size());
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Centre on the cap height rather than the line box, so digits sit in the middle of the row.
    const qreal baseline = box.center().y() + metrics.capHeight() / 2;
    const qreal x = box.center().x() - metrics.horizontalAdvance(text) / 2;
    painter.drawText(QPointF(x, baseline), text);
}

} // namespace

QImage TrayIconPainter::render(const QList<TrayReadout::Figure> &figures, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (figures.isEmpty()) {
        Icons::appIcon().paint(&painter, image.rect());
        return image;
    }

    const QRectF plate(0.5, 0.5, size - 1.0, size - 1.0);
    QPainterPath path;
    path.addRoundedRect(plate, size * 0.18, size * 0.18);
    painter.fillPath(path, QColor(24, 28, 36, 235));
    painter.setPen(Qt::white);

    const qreal inset = qMax(1.0, size * 0.06);
    const QRectF inner = plate.adjusted(inset, inset, -inset, -inset);
    if (figures.size() == 1) {
        const TrayReadout::Figure &figure = figures.first();
        if (figure.label.isEmpty()) {
            drawFitted(painter, figure.value, inner);
        } else {
            // The label gets 34 % of the inner height and the value gets what is left after an 8 %
            // gap. At size 32 the inset is 1.92 and the inner box is about 27.2 high, giving a
            // label of about 9.2, a gap of 2.2 and a value of about 15.8.
            const qreal labelHeight = inner.height() * 0.34;
            painter.setPen(QColor(200, 210, 225));
            drawFitted(painter, figure.label,
                       QRectF(inner.left(), inner.top(), inner.width(), labelHeight));
            painter.setPen(Qt::white);
            drawFitted(painter, figure.value,
                       QRectF(inner.left(), inner.top() + labelHeight + inner.height() * 0.08,
                              inner.width(), inner.height() - labelHeight - inner.height() * 0.08));
        }
        return image;
    }

    // Figures beyond maxFiguresInIcon are not drawn, and only values are drawn here, no labels.
    const int rows = int(qMin<qsizetype>(figures.size(), maxFiguresInIcon));
    // Rows share the height left after 12 % gaps: three rows in a 30-high box get a gap of 3.6 and
    // a row height of (30 − 7.2) / 3 = 7.6.
    const qreal gap = inner.height() * 0.12;
    const qreal rowHeight = (inner.height() - gap * (rows - 1)) / rows;
    for (int i = 0; i < rows; ++i) {
        const QRectF row(inner.left(), inner.top() + i * (rowHeight + gap), inner.width(),
                         rowHeight);
        drawFitted(painter, figures.at(i).value, row);
    }
    return image;
}

QIcon TrayIconPainter::icon(const QList<TrayReadout::Figure> &figures)
{
    QIcon icon;
    for (int size : sizes())
        icon.addPixmap(QPixmap::fromImage(render(figures, size)));
    return icon;
}

} // namespace norv
