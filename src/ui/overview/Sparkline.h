#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace norv {

/**
 * The overview's small CPU line. With fewer than two values nothing is drawn; otherwise the
 * largest value (but at least 1) reaches the top and point i sits at x = w x i / (n - 1),
 * y = h - value / scale x h, stroked 2 wide in accent purple.
 */
class Sparkline : public QWidget
{
    Q_OBJECT

public:
    explicit Sparkline(QWidget *parent = nullptr);

    /** Repaints only when the values changed. */
    void setValues(const QList<double> &values);
    QList<double> values() const { return m_values; }
    /** Whether the current values make a line. */
    bool drawsLine() const { return m_values.size() >= 2; }

    QSize sizeHint() const override { return {200, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
};

} // namespace norv
