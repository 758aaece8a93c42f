#pragma once

#include "core/common/NorvDestination.h"
#include "ui/shell/ScreenFactory.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace norv {

class NavigationState;

/**
 * The detail column: the destination's title over its screen. A screen is built when its
 * destination is selected and discarded when another one is.
 */
class DetailRouter : public QWidget
{
    Q_OBJECT

public:
    DetailRouter(NavigationState &navigation, ScreenFactory factory, const QLocale &locale,
                 QWidget *parent = nullptr);

    QString title() const;
    QWidget *currentScreen() const { return m_screen; }

private:
    void show(NorvDestination destination);

    NavigationState &m_navigation;
    ScreenFactory m_factory;
    QLocale m_locale;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_screen;
};

} // namespace norv
