#pragma once

#include <QColor>
#include <QWidget>

namespace norv {

/** A thin horizontal bar filled to a fraction (0..1, clamped), drawn with QPainter. */
class UsageBar : public QWidget
{
    Q_OBJECT

public:
    explicit UsageBar(QWidget *parent = nullptr);

    /** NaN counts as 0. Repaints only on a change. */
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    void setColor(const QColor &color);

    QSize sizeHint() const override { return {200, 10}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
    QColor m_color{0x5e, 0x9c, 0xf5};
};

} // namespace norv
