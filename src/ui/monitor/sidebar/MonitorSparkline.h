#pragma once

#include <QList>
#include <QPolygonF>
#include <QWidget>

namespace norv {

/**
 * The side panel's history line, 28 points high, scaled to its own series: the largest value
 * (but at least 1) reaches the top, so a quiet machine still shows its ups and downs.
 */
class MonitorSparkline : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sparklineHeight = 28;

    explicit MonitorSparkline(QWidget *parent = nullptr);

    /** Repaints only when the values changed. */
    void setValues(const QList<double> &values);
    QList<double> values() const { return m_values; }

    /**
     * The line in a box of `size`: point i at x = w / max(1, n - 1) x i and
     * y = h x (1 - value / scale) from the top, scale = max(largest value, 1). Empty for no values.
     */
    static QPolygonF linePoints(const QList<double> &values, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
};

} // namespace norv
