#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace norv {

/**
 * One metric of the overview: the heading, the value in a large bold font, a one-line subtitle
 * in caption size and the secondary colour, and an optional chart below (taken over as a child).
 */
class OverviewMetricCard : public QFrame
{
    Q_OBJECT

public:
    OverviewMetricCard(const QString &heading, QWidget *chart, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setSubtitle(const QString &subtitle);
    QString value() const;
    QString subtitle() const;
    QWidget *chart() const { return m_chart; }

private:
    QLabel *m_value = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_chart = nullptr;
};

} // namespace norv
