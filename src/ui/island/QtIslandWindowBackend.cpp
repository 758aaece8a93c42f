/*
 * Applies the island window's requests to a plain QWidget, dividing device-pixel rectangles by the
 * ratio last given to setFrame. The mask built in setBoundingRegion uses that stored ratio, so
 * setFrame should come first. Every call does nothing once the widget is destroyed.
 */
#include "ui/island/QtIslandWindowBackend.h"

#include <QRegion>

#include <cmath>

namespace norv {

QtIslandWindowBackend::QtIslandWindowBackend(QWidget &window, QObject *parent)
    : IslandWindowBackend(parent)
    , m_window(&window)
{}

void QtIslandWindowBackend::setFrame(const QRect &frame, qreal devicePixelRatio)
{
    // A ratio of zero or less is treated as 1. The ratio is stored even when the widget is gone.
    m_ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    if (!m_window)
        return;
    // Coordinates are rounded to the nearest whole unit, for example x 301 at ratio 2 gives 151.
    // The size is kept at least 1.
    const auto scaled = [this](int v) { return static_cast<int>(std::lround(v / m_ratio)); };
    m_window->setGeometry(scaled(frame.x()), scaled(frame.y()), std::max(1, scaled(frame.width())),
                          std::max(1, scaled(frame.height())));
}

void QtIslandWindowBackend::setInputRegion(const QList<QRect> &) {}

void QtIslandWindowBackend::setBoundingRegion(const QList<QRect> &region)
{
    if (!m_window)
        return;
    // An empty region removes the mask, so the whole window is shown.
    if (region.isEmpty()) {
        m_window->clearMask();
        return;
    }
    QRegion mask;
    // The origin is floored and the size ceiled. For example, x 3 and width 5 at ratio 2 give x 1
    // and width 3.
    for (const QRect &rect : region)
        mask += QRect(static_cast<int>(std::floor(rect.x() / m_ratio)),
                      static_cast<int>(std::floor(rect.y() / m_ratio)),
                      static_cast<int>(std::ceil(rect.width() / m_ratio)),
                      static_cast<int>(std::ceil(rect.height() / m_ratio)));
    m_window->setMask(mask);
}

void QtIslandWindowBackend::raise()
{
    if (m_window)
        m_window->raise();
}

void QtIslandWindowBackend::show()
{
    if (m_window)
        m_window->show();
}

void QtIslandWindowBackend::hide()
{
    if (m_window)
        m_window->hide();
}

} // namespace norv
