#pragma once

#include <QLabel>
#include <QLocale>
#include <QStringList>
#include <QWidget>

namespace norv {

class LineChart;
class SystemMonitorService;

/**
 * The side panel's content: rows named "cpu", "ram", "disk" and "temperature", captioned in the
 * interface language ("CPU", "RAM", "Disk", "Temp" / "ЦП", "ОЗУ", "Диск", "Темп."), with a bold
 * value each and, for CPU and RAM, a sparkline of their history. The temperature row is
 * there only while a temperature is known. Follows every new dashboard; restarts the sampler
 * when it appears. Draws its own rounded, slightly translucent background.
 */
class MonitorSidebarView : public QWidget
{
    Q_OBJECT

public:
    /** Height of the CPU and RAM history lines. */
    static constexpr int sparklineHeight = 28;

    MonitorSidebarView(SystemMonitorService &monitor, const QLocale &locale,
                       QWidget *parent = nullptr);

    /** Re-captions the rows in the language of `locale`. */
    void setLocale(const QLocale &locale);
    /** The caption shown for the row with this title; empty for an unknown title. */
    QString captionText(const QString &title) const;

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
        QString captionKey;
        QWidget *container = nullptr;
        QLabel *caption = nullptr;
        QLabel *value = nullptr;
        LineChart *sparkline = nullptr;
    };

    void addRow(const QString &title, const QString &captionKey, bool withHistory);
    void refresh();
    const Row *findRow(const QString &title) const;

    SystemMonitorService &m_monitor;
    QLocale m_locale;
    QList<Row> m_rows;
};

} // namespace norv
