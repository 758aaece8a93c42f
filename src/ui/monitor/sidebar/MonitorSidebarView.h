#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace norv {

class LineChart;
class SystemMonitorService;

/**
 * The side panel's content: rows titled "CPU", "RAM", "SSD" and "TEMP" (fixed, not localized)
 * with a bold value each and, for CPU and RAM, a sparkline of their history. The TEMP row is
 * there only while a temperature is known. Follows every new dashboard; restarts the sampler
 * when it appears. Draws its own rounded, slightly translucent background.
 */
class MonitorSidebarView : public QWidget
{
    Q_OBJECT

public:
    /** Height of the CPU and RAM history lines. */
    static constexpr int sparklineHeight = 28;

    explicit MonitorSidebarView(SystemMonitorService &monitor, QWidget *parent = nullptr);

    /** Titles of the rows shown now, in order. */
    QStringList visibleRowTitles() const;
    /** The value text of the row with this title ("12.6%"); empty for an unknown title. */
    QString valueText(const QString &title) const;
    /** The sparkline of the row with this title, or null. */
    LineChart *sparkline(const QString &title) const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Row
    {
        QString title;
        QWidget *container = nullptr;
        QLabel *value = nullptr;
        LineChart *sparkline = nullptr;
    };

    void addRow(const QString &title, bool withHistory);
    void refresh();
    const Row *findRow(const QString &title) const;

    SystemMonitorService &m_monitor;
    QList<Row> m_rows;
};

} // namespace norv
