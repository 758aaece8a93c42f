#pragma once

#include <QColor>
#include <QList>
#include <QLocale>
#include <QPolygonF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace norv {

/** One line of a LineChart: its values (oldest first), its colour, and whether the area under
 *  it is filled. */
struct LineChartSeries
{
    QList<double> values;
    QColor color;
    bool filled = false;

    bool operator==(const LineChartSeries &) const = default;
};

/** How a chart writes its values: a tick of the value axis, and the reading under the pointer. */
struct LineChartUnits
{
    std::function<QString(double)> axis;
    std::function<QString(double)> reading;

    /** "50%" on the axis, "12.5%" as a reading; the decimal separator of `locale`. */
    static LineChartUnits percent(const QLocale &locale);
    /** "60 °C" on the axis, "47.5 °C" as a reading. */
    static LineChartUnits celsius(const QLocale &locale);
    /** A byte count per second through ByteCountFormat: "1.5 MB/s", "1,5 МБ/с". */
    static LineChartUnits bytesPerSecond(const QLocale &locale);
};

/**
 * Norv's one chart of a history: one or more series over their sample index, the newest at the
 * right edge. The `axes` style writes the value axis on the left (units from LineChartUnits)
 * and the time span under the plot ("2 min" ... "now"); the `compact` style is the bare lines for
 * small places. Moving the pointer over the chart shows a vertical line and the values under it.
 *
 * Colours: the series' own (NorvTheme::accent() by default); grid, labels and the reading follow
 * the widget's palette (WindowText, Window), so a parent on a dark surface sets those. Texts are
 * in the language of the widget's locale(). Setting equal values does not repaint. Main thread.
 */
class LineChart : public QWidget
{
    Q_OBJECT

public:
    enum class Style { axes, compact };
    /** Values above the scale's maximum: held at the top edge, or the top grows to the peak. */
    enum class Overflow { clamp, grow };

    static constexpr double kDefaultLineWidth = 1.5;

    explicit LineChart(Style style, QWidget *parent = nullptr);

    Style style() const { return m_style; }

    /** The first series' values; the chart keeps one series at least. */
    void setValues(const QList<double> &values);
    QList<double> values() const { return m_series.first().values; }
    void setColor(const QColor &color);
    QColor color() const { return m_series.first().color; }
    void setFilled(bool filled);
    /** Every series at once; an empty list leaves one empty series. */
    void setSeries(const QList<LineChartSeries> &series);
    QList<LineChartSeries> series() const { return m_series; }

    /** Values run from `minimum` (bottom) to `maximum` (top); ignored unless maximum > minimum.
     *  With `grow`, the top is the larger of `maximum` and the peak, rounded up to a readable
     *  step (1, 2, 2.5, 5 x 10^n) in the axes style. Default 0-100, clamp. */
    void setScale(double minimum, double maximum, Overflow overflow);
    /** How many samples the width stands for; 0 (the default) fits the values to the width. */
    void setCapacity(int samples);
    /** Seconds between samples, for the time axis (default 2). */
    void setSampleInterval(double seconds);
    void setUnits(const LineChartUnits &units);
    void setLineWidth(double width);

    /** The value at the top edge of the plot for the current values. */
    double scaleTop() const;
    /** Where the lines are drawn inside the widget. */
    QRectF plotRect() const;
    /** The value axis, bottom to top; empty in the compact style. */
    QStringList valueAxisLabels() const;
    /** The time axis, left then right ("2 min", "now"); empty in the compact style. */
    QStringList timeAxisLabels() const;
    /** The series' points in plotRect(), one polygon per series. */
    QList<QPolygonF> seriesPoints() const;

    /** Samples back from the newest under the pointer (0 = newest), or none. */
    std::optional<int> hoveredAge() const { return m_hoveredAge; }
    /** The readings under the pointer, one per series that has a value there. */
    QString hoverText() const;

    /**
     * The value mapping: `values` laid into `plot` with `places` places from left to right
     * (the last value on the right edge; fewer places than values counts as one per value),
     * `bottom` at the lower edge and `top` at the upper one. Values outside are held at the edge;
     * values that are not numbers lie on the bottom. One value is one point, none is empty.
     */
    static QPolygonF linePoints(const QList<double> &values, double bottom, double top, int places,
                                const QRectF &plot);
    /** The top of the scale for values peaking at `peak` (see setScale). */
    static double scaleTop(double peak, double minimum, double maximum, Overflow overflow,
                           bool rounded);
    /** A time span as the time axis writes it: "40 s", "2 min". */
    static QString spanText(double seconds, const QLocale &locale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int placeCount() const;
    QFont labelFont() const;
    QList<double> axisValues() const;
    void setHoveredAge(std::optional<int> age);

    Style m_style;
    QList<LineChartSeries> m_series;
    double m_minimum = 0;
    double m_maximum = 100;
    Overflow m_overflow = Overflow::clamp;
    int m_capacity = 0;
    double m_sampleInterval = 2;
    double m_lineWidth = kDefaultLineWidth;
    LineChartUnits m_units;
    std::optional<int> m_hoveredAge;
};

} // namespace norv
