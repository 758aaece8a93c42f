#pragma once

#include "core/island/IslandWindowBackend.h"

#include <QPointer>
#include <QWidget>

namespace norv {

/**
 * The island window through Qt alone, where no native backend is installed (offscreen, or a
 * platform without one): geometry, raising, showing. Qt offers no input-only region, so the
 * whole window takes the pointer (the hosting view still ignores presses outside the hit area);
 * a bounding region becomes the widget's mask. Reports a compositor, so no bounding shape is
 * asked for. Main thread.
 */
class QtIslandWindowBackend : public IslandWindowBackend
{
    Q_OBJECT

public:
    explicit QtIslandWindowBackend(QWidget &window, QObject *parent = nullptr);

    void setFrame(const QRect &frame, qreal devicePixelRatio) override;
    void setInputRegion(const QList<QRect> &region) override;
    void setBoundingRegion(const QList<QRect> &region) override;
    void raise() override;
    void show() override;
    void hide() override;
    bool compositorPresent() const override { return true; }

private:
    QPointer<QWidget> m_window;
    qreal m_ratio = 1;
};

} // namespace norv
