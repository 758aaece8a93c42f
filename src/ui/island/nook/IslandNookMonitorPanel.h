#pragma once

#include "core/island/IslandContentMetrics.h"
#include "core/island/presentation/IslandChromeColors.h"
#include "core/island/presentation/IslandNookChoices.h"

#include <QList>
#include <QWidget>

namespace norv {

class LineChart;

/**
 * The nook's monitor panel: a header with the clock's time and date (each by its widget switch)
 * and a grid of metric tiles, 2 columns below a body width of 360 and 3 from 360. CPU and RAM
 * are cards with a compact LineChart of their history; the others are compact tiles. Drawn with
 * QPainter from the values it is given; it observes nothing itself (the panel host feeds it).
 */
class IslandNookMonitorPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kSpacing = 10;
    static constexpr double kPadding = 10;
    static constexpr double kMinTileHeight = 88;
    static constexpr double kSparklineHeight = 26;
    static constexpr double kHeaderHeight = 26;

    explicit IslandNookMonitorPanel(QWidget *parent = nullptr);

    void setSettings(const DynamicIslandSettingsSnapshot &settings);
    void setDashboard(const MonitorDashboard &dashboard);
    void setClockTexts(const QString &time, const QString &date);
    void setHistories(const QList<double> &cpu, const QList<double> &ram);
    void setChrome(const IslandChromeColors &chrome);
    void setContentMetrics(const IslandContentMetrics &metrics);

    int columnCount() const;
    bool showsHeader() const;
    /** The tiles shown, in order. */
    QList<IslandNookMetricTile> tiles() const { return m_tiles; }
    /** Each tile's rectangle in the panel, in order. */
    QList<QRectF> tileRects() const;
    QColor sparklineColor(IslandNookMetricTile::Sparkline which) const;
    /** The history chart of the CPU or RAM card. */
    LineChart *chart(IslandNookMetricTile::Sparkline which) const
    {
        return which == IslandNookMetricTile::Sparkline::cpu ? m_cpuChart : m_ramChart;
    }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeCharts();
    void applyChromeToCharts();
    double tileHeight(const IslandNookMetricTile &tile) const;

    DynamicIslandSettingsSnapshot m_settings;
    MonitorDashboard m_dashboard;
    QString m_time;
    QString m_date;
    LineChart *m_cpuChart = nullptr;
    LineChart *m_ramChart = nullptr;
    IslandChromeColors m_chrome;
    IslandContentMetrics m_metrics;
    QList<IslandNookMetricTile> m_tiles;
};

} // namespace norv
