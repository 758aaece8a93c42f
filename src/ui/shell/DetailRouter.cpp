/*
 * Shows the selected destination as a bold title above its screen, inside a column that is at most
 * kMaxColumnWidth wide and centred in the widget. Each selection change replaces the screen: the
 * old one is deleted, and the factory builds the new one, with a placeholder when the factory
 * builds none.
 */
#include "ui/shell/DetailRouter.h"

#include "core/common/L10n.h"
#include "core/common/NavigationState.h"
#include "ui/shell/PlaceholderScreen.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace norv {

DetailRouter::DetailRouter(NavigationState &navigation, ScreenFactory factory,
                           const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_navigation(navigation)
    , m_factory(std::move(factory))
    , m_locale(locale)
{
    setObjectName(QStringLiteral("detailRouter"));
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("detailColumn"));
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(24, 18, 24, 4);
    m_layout->setSpacing(14);

    m_title = new QLabel(m_column);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addWidget(m_title);

    // The current selection is shown before the router listens for changes, so it never starts
    // empty.
    show(m_navigation.selection());
    connect(&m_navigation, &NavigationState::selectionChanged, this, &DetailRouter::show);
}

QString DetailRouter::title() const
{
    return m_title->text();
}

void DetailRouter::show(NorvDestination destination)
{
    m_title->setText(L10n::tr(localizationKey(destination), m_locale));
    // m_screen is a QPointer, so it reads null rather than dangling if the screen was deleted
    // elsewhere.
    if (m_screen)
        delete m_screen.data();

    auto navigate = [this](NorvDestination target) { m_navigation.setSelection(target); };
    // An empty factory, or one that returns null for this destination, gets a PlaceholderScreen
    // instead.
    QWidget *screen = m_factory ? m_factory(destination, navigate, m_locale, m_column) : nullptr;
    if (!screen)
        screen = new PlaceholderScreen(destination, m_locale, m_column);
    m_screen = screen;
    // Stretch 1 gives the screen all the height left under the title.
    m_layout->addWidget(screen, 1, Qt::Alignment());
    updateGeometry();
}

QSize DetailRouter::sizeHint() const
{
    return m_column->sizeHint().boundedTo(QSize(kMaxColumnWidth, QWIDGETSIZE_MAX));
}

QSize DetailRouter::minimumSizeHint() const
{
    return m_column->minimumSizeHint();
}

void DetailRouter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

void DetailRouter::placeColumn()
{
    // A width of 1600 gives a column 1200 wide at x 200, and a width of 900 gives the full 900 at
    // x 0.
    const int columnWidth = std::min(width(), kMaxColumnWidth);
    m_column->setGeometry((width() - columnWidth) / 2, 0, columnWidth, height());
}

} // namespace norv
