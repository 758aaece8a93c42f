#pragma once

#include "core/island/IslandWindowBackend.h"

#include <QPointer>
#include <QWindow>

#include <cstdint>

struct xcb_connection_t;

namespace norv {

class X11IslandEnvironment;

/**
 * The island window on X11, on Qt's own xcb connection. The window is override-redirect (the
 * island widget asks Qt for it), so it floats over full-screen windows and is on every desktop.
 *
 * - Input region: the XShape INPUT shape, so the pointer falls through everywhere else while the
 *   drawing stays intact (QWindow::setMask would set the bounding shape and clip the drawing).
 * - Bounding region: the XShape BOUNDING shape, only asked for where no compositor runs; an
 *   empty region removes it.
 * - Frames are given in device pixels and set through QWindow in its logical pixels.
 * Main thread.
 */
class X11IslandWindowBackend : public IslandWindowBackend
{
    Q_OBJECT

public:
    /** Creates the native window if needed; `environment` reports the compositor and must
     *  outlive the backend. */
    X11IslandWindowBackend(QWindow &window, X11IslandEnvironment &environment,
                           QObject *parent = nullptr);

    void setFrame(const QRect &frame, qreal devicePixelRatio) override;
    void setInputRegion(const QList<QRect> &region) override;
    void setBoundingRegion(const QList<QRect> &region) override;
    /** KWin's `_KDE_NET_WM_BLUR_BEHIND_REGION` (CARDINAL x, y, w, h per rectangle); deleted
     *  for an empty region. Other compositors ignore the property. */
    void setBlurRegion(const QList<QRect> &region) override;
    void raise() override;
    void show() override;
    void hide() override;
    bool compositorPresent() const override;

private:
    void setShape(int kind, const QList<QRect> &region, bool reset);

    QPointer<QWindow> m_window;
    X11IslandEnvironment &m_environment;
    xcb_connection_t *m_connection = nullptr;
    bool m_shapeAvailable = false;
    uint32_t m_blurAtom = 0;
};

} // namespace norv
