#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace norv {

/**
 * A series of values over their sample index (oldest at the left), drawn as a line or as a
 * filled area with QPainter. The vertical scale is fixed (0..100 by default) so that a chart of
 * percentages does not jump; values outside it are clipped. Setting equal values does not
 * repaint.
 */
class HistoryChart : public QWidget
{
    Q_OBJECT

public:
    enum class Style { line, area };

    explicit HistoryChart(Style style, QWidget *parent = nullptr);

    void setValues(const QList<double> &values);
    QList<double> values() const { return m_values; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setRange(double minimum, double maximum);
    /** Small axis captions: `x` under the bottom right corner, `y` at the top left. */
    void setAxisLabels(const QString &x, const QString &y);
    /** How many samples the width stands for; fewer values start at the left. */
    void setCapacity(int samples);
    Style style() const { return m_style; }

    QSize sizeHint() const override { return {320, 90}; }
    QSize minimumSizeHint() const override { return {80, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QList<double> m_values;
    QColor m_color{0x5e, 0x9c, 0xf5};
    double m_minimum = 0;
    double m_maximum = 100;
    int m_capacity = 60;
    QString m_xLabel;
    QString m_yLabel;
};

} // namespace norv
