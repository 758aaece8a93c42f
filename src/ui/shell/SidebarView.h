#pragma once

#include "core/common/NorvDestination.h"

#include <QLocale>
#include <QWidget>

class QLabel;
class QListWidget;

namespace norv {

class NavigationState;

/**
 * The sidebar: the "Norv" header, one row per destination in sidebar order, and the version
 * footer. Follows the navigation state both ways; arrow keys move between destinations.
 */
class SidebarView : public QWidget
{
    Q_OBJECT

public:
    SidebarView(NavigationState &navigation, const QLocale &locale, QWidget *parent = nullptr);

    /** The row titles in order, as shown. */
    QStringList rowTitles() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applySecondaryColours();
    void showSelection(NorvDestination destination);

    NavigationState &m_navigation;
    QListWidget *m_list = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace norv
