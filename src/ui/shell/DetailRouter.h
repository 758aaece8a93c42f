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
 * destination is selected and discarded when another one is. The column is at most
 * kMaxColumnWidth wide and centred, so a wide window does not stretch text and cards from edge
 * to edge.
 */
class DetailRouter : public QWidget
{
    Q_OBJECT

public:
    DetailRouter(NavigationState &navigation, ScreenFactory factory, const QLocale &locale,
                 QWidget *parent = nullptr);

    /** The widest the title and screen get, margins included. */
    static constexpr int kMaxColumnWidth = 1200;

    QString title() const;
    /** The centred column holding the title and the screen. */
    QWidget *column() const { return m_column; }

    QWidget *currentScreen() const { return m_screen; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(NorvDestination destination);

    NavigationState &m_navigation;
    ScreenFactory m_factory;
    QLocale m_locale;
    void placeColumn();

    QWidget *m_column = nullptr;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_screen;
};

} // namespace norv
