#include "ui/common/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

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
    QPixmap pixmap = QIcon(path).pixmap(QSize(size, size), ratio);
    // The bundled icons are black strokes; painting the colour through their alpha recolours them.
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}

QIcon appIcon()
{
    return QIcon(resourcePath(QStringLiteral("org.norv.app")));
}

} // namespace norv::Icons
