#pragma once

#include <QList>
#include <QPolygonF>
#include <QWidget>

namespace norv {

/**
 * The popover's small history chart: a line over the sample index, 40 points high, on a fixed
 * 0-100 % scale so CPU and memory lines compare at a glance. Cheap to repaint.
 */
class PopoverLineChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chartHeight = 40;

    explicit PopoverLineChart(QWidget *parent = nullptr);

    /** Repaints only when the values changed. */
    void setValues(const QList<double> &values);
    QList<double> values() const { return m_values; }

    /** The line through the values in a box of `size`: x by index, y from 0 % (bottom) to
     *  100 % (top), values outside 0-100 held at the edge. One value gives a flat line. */
    static QPolygonF linePoints(const QList<double> &values, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
};

} // namespace norv
