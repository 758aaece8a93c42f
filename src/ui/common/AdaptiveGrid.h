#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

namespace norv {

/**
 * Widgets side by side in rows of up to `columns`, stacked in a single column while the grid is
 * narrower than kSingleColumnBelow (a content pane of about 1000 px once the screen's margins
 * are taken off), so cards neither squeeze their text nor leave half a row empty on a narrow
 * window. Widgets keep the order they were added in.
 */
class AdaptiveGrid : public QWidget
{
    Q_OBJECT

public:
    /** The grid's own width below which it shows one column. */
    static constexpr int kSingleColumnBelow = 940;

    explicit AdaptiveGrid(int columns, QWidget *parent = nullptr);

    /** Adds `widget` after the others (the grid takes it over). */
    void addWidget(QWidget *widget);
    void setSpacing(int spacing);

    /** How many columns the grid shows at `width`. */
    int columnsFor(int width) const;
    /** How many columns it shows now. */
    int columnCount() const { return m_shownColumns; }

    /** One widget wide: the grid goes to one column before it would squeeze two. */
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    int m_columns;
    int m_shownColumns = 1;
    QGridLayout *m_layout;
    QList<QWidget *> m_widgets;
};

} // namespace norv
