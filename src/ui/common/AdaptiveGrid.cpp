/*
 * Keeps the added widgets in a QGridLayout and re-places all of them when the width crosses
 * kSingleColumnBelow. resizeEvent chooses the column count, and arrange empties the layout and
 * refills it row by row in insertion order.
 */
#include "ui/common/AdaptiveGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace norv {

AdaptiveGrid::AdaptiveGrid(int columns, QWidget *parent)
    : QWidget(parent)
    , m_columns(std::max(1, columns))
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
}

void AdaptiveGrid::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_widgets.append(widget);
    // This uses the count already shown (1 until the first resize), so the new widget sits in the
    // current arrangement until a resize changes the count.
    arrange(m_shownColumns);
}

void AdaptiveGrid::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

int AdaptiveGrid::columnsFor(int width) const
{
    return width < kSingleColumnBelow ? 1 : m_columns;
}

QSize AdaptiveGrid::minimumSizeHint() const
{
    int width = 0;
    for (QWidget *w : m_widgets)
        width = std::max(width, w->minimumSizeHint().width());
    return {width, m_layout->minimumSize().height()};
}

void AdaptiveGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_shownColumns)
        arrange(columns);
}

void AdaptiveGrid::arrange(int columns)
{
    m_shownColumns = columns;
    for (QWidget *w : std::as_const(m_widgets))
        m_layout->removeWidget(w);
    // Columns past the shown count get no stretch, so one column can take the full width. For
    // example, with 3 columns shown as 1, column 0 stretches and columns 1 and 2 do not.
    for (int c = 0; c < m_columns; ++c)
        m_layout->setColumnStretch(c, c < columns ? 1 : 0);
    for (qsizetype i = 0; i < m_widgets.size(); ++i)
        m_layout->addWidget(m_widgets[i], int(i / columns), int(i % columns));
    updateGeometry();
}

} // namespace norv
