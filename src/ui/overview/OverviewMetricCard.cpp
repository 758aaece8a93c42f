/*
 * Builds a card that stacks a heading, a large value label, a one-line subtitle and an optional
 * chart vertically. setValue and setSubtitle only replace the two labels' texts, which value() and
 * subtitle() read back.
 */
#include "ui/overview/OverviewMetricCard.h"

#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace norv {

OverviewMetricCard::OverviewMetricCard(const QString &heading, QWidget *chart, QWidget *parent)
    : QFrame(parent)
    , m_chart(chart)
{
    NorvTheme::useCardBackground(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(4);
    // A one-word heading: a label that may wrap would be measured again at every width the
    // layout tries.
    QLabel *headingLabel = ScreenParts::caption(heading, this, 1.0);
    headingLabel->setWordWrap(false);
    layout->addWidget(headingLabel);
    // The labels start empty until the owner sets them; their object names let them be found by
    // name, as with findChild.
    m_value = ScreenParts::title(QString(), this, 1.6);
    m_value->setObjectName(QStringLiteral("metricValue"));
    layout->addWidget(m_value);
    m_subtitle = ScreenParts::caption(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("metricSubtitle"));
    m_subtitle->setWordWrap(false);
    layout->addWidget(m_subtitle);
    // A null chart is allowed, as the temperature card passes one. A given chart is reparented to
    // the card, which then deletes it along with itself.
    if (m_chart) {
        m_chart->setParent(this);
        layout->addWidget(m_chart);
    }
    // The stretch takes any extra height, so a card taller than its content keeps the labels and
    // chart at the top.
    layout->addStretch(1);
}

void OverviewMetricCard::setValue(const QString &value)
{
    m_value->setText(value);
}

void OverviewMetricCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

QString OverviewMetricCard::value() const
{
    return m_value->text();
}

QString OverviewMetricCard::subtitle() const
{
    return m_subtitle->text();
}

} // namespace norv
