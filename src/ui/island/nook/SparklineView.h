#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QPainter;

namespace norv {

/**
 * A line through a list of values, scaled to the largest (at least 1): no values draw nothing,
 * one value draws a single point. Stroked 2 wide with round caps and joins.
 */
class SparklineView : public QWidget
{
    Q_OBJECT

public:
    explicit SparklineView(QWidget *parent = nullptr);

    void setValues(const QList<double> &values);
    QList<double> values() const { return m_values; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    /** Draws `values` into `box`; used by this view and by panels drawing their own tiles. */
    static void paint(QPainter &painter, const QRectF &box, const QList<double> &values,
                      const QColor &color);

    QSize sizeHint() const override { return {120, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
    QColor m_color = Qt::white;
};

} // namespace norv
