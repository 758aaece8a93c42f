#include "ui/common/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace norv::Icons {

namespace {
QString resourcePath(const QString &name)
{
    return QStringLiteral(":/norv/icons/") + name + QStringLiteral(".svg");
}
} // namespace

QIcon tinted(const QString &name, const QColor &color, int size)
{
    const QString path = resourcePath(name);
    if (!QFile::exists(path))
        return QIcon::fromTheme(name);
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Rows and buttons ask again at every repaint (a hover repaints a row): the SVG is parsed
    // and drawn once per name, colour, size and scale.
    const QString key = QStringLiteral("norv-icon:%1:%2:%3:%4")
                            .arg(name)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(size)
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // Drawn straight from the SVG rather than through QIcon, whose icon engine plugin would
        // be looked up and loaded for the first frame's sidebar and would parse each file twice.
        QSvgRenderer renderer(path);
        const QSize drawn = renderer.defaultSize().scaled(size, size, Qt::KeepAspectRatio);
        pixmap = QPixmap(drawn * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(drawn)));
        // The bundled icons are black strokes; painting the colour through their alpha
        // recolours them.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(drawn)), color);
        painter.end();
        QPixmapCache::insert(key, pixmap);
    }
    return QIcon(pixmap);
}

QIcon appIcon()
{
    return QIcon(resourcePath(QStringLiteral("org.norv.app")));
}

} // namespace norv::Icons
