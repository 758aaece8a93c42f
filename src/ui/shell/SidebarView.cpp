/*
 * Builds the sidebar widget: a bold header label, a frameless list with one row per entry of
 * kAllDestinations, and a smaller version footer, with rows drawn by a private delegate. The list
 * and NavigationState follow each other: a current-row change sets the selection, and
 * selectionChanged moves the current row back through showSelection, which stops the round trip at
 * a row that is already current. A row maps to kAllDestinations[row] one way and a destination's
 * integer value is used as its row the other way, so the two must agree. Palette changes recolour
 * the footer.
 */
#include "ui/shell/SidebarView.h"

#include "core/common/L10n.h"
#include "core/common/NavigationState.h"
#include "ui/common/Icons.h"
#include "ui/common/NorvTheme.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace norv {

namespace {

// Fixed height of every row, returned by the delegate's sizeHint whatever the text's own height.
constexpr int kRowHeight = 34;
// Item data role holding the destination as an int; the delegate reads it to pick the row's icon.
constexpr int kDestinationRole = Qt::UserRole + 1;

// Selected rows: primary text on a rounded selection fill at 35 %; the others: secondary text.
class SidebarRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Keeps the style's width and forces the height to kRowHeight.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }

    // Draws the whole row itself instead of the base style: a translucent fill, a focus ring, an
    // 18-pixel tinted icon and the elided title.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QPalette &palette = option.palette;
        // Insets the fill 6 pixels left and right and 1 top and bottom, so two highlighted
        // neighbours stay 2 pixels apart.
        const QRectF row = QRectF(option.rect).adjusted(6, 1, -6, -1);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected || hovered) {
            QColor fill = NorvTheme::sidebarSelection();
            // Selection and hover share one colour and differ only in opacity: 35 % when selected,
            // 12 % when only hovered.
            fill.setAlphaF(selected ? 0.35f : 0.12f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(row, 7, 7);
        }
        // The ring is drawn only on a selected row that also has focus; the 0.6 inset keeps the
        // 1.2-pixel pen inside the fill's edge.
        if (option.state & QStyle::State_HasFocus && selected) {
            QColor ring = NorvTheme::sidebarSelection();
            ring.setAlphaF(0.8f);
            painter->setPen(QPen(ring, 1.2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(row.adjusted(0.6, 0.6, -0.6, -0.6), 7, 7);
        }

        const QColor textColor =
            selected ? palette.color(QPalette::WindowText) : NorvTheme::secondaryText(palette);
        // The icon comes from the destination stored under kDestinationRole and takes the same
        // colour as the text.
        const auto destination = static_cast<NorvDestination>(index.data(kDestinationRole).toInt());
        const QIcon icon = Icons::tinted(iconName(destination), textColor, 18);
        // Centres the icon vertically with half its size: a row at top 0 and 34 high has centre y
        // 16, so the icon spans 7 to 24.
        const QRect iconRect(int(row.left()) + 10, option.rect.center().y() - 9, 18, 18);
        icon.paint(painter, iconRect);

        painter->setPen(textColor);
        // The title starts 10 pixels right of the icon and stops 14 pixels short of the already
        // inset fill edge; a longer title ends in an ellipsis.
        const QRect textRect(iconRect.right() + 10, option.rect.top(),
                             int(row.right()) - iconRect.right() - 14, option.rect.height());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, textRect.width()));
        // Restores pen, brush and render hints so the next row starts from the view's own painter
        // state.
        painter->restore();
    }
};

} // namespace

SidebarView::SidebarView(NavigationState &navigation, const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_navigation(navigation)
{
    // Object names let style sheets or lookups by name find the header, list and footer.
    setObjectName(QStringLiteral("sidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 14, 8, 10);
    layout->setSpacing(8);

    auto *header = new QLabel(QStringLiteral("Norv"), this);
    header->setObjectName(QStringLiteral("sidebarHeader"));
    QFont headerFont = header->font();
    // The header is 1.6 times the default point size and bold; the footer below uses 0.9 times.
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.6);
    headerFont.setBold(true);
    header->setFont(headerFont);
    header->setContentsMargins(10, 0, 0, 6);
    layout->addWidget(header);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new SidebarRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither list nor viewport paints a background, so the card colour filled in paintEvent shows
    // behind the rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // The tooltip repeats the localized title, which the delegate may cut short with an ellipsis.
    for (NorvDestination destination : kAllDestinations) {
        auto *item = new QListWidgetItem(L10n::tr(localizationKey(destination), locale), m_list);
        item->setData(kDestinationRole, static_cast<int>(destination));
        item->setToolTip(item->text());
    }
    layout->addWidget(m_list, 1);

    // NORV_VERSION has to be a string literal, since it is joined to "v" by literal concatenation.
    auto *footer = m_footer = new QLabel(QStringLiteral("v" NORV_VERSION), this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    QFont footerFont = footer->font();
    footerFont.setPointSizeF(footerFont.pointSizeF() * 0.9);
    footer->setFont(footerFont);
    footer->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(footer);

    // Runs before the connections, so this first setCurrentRow does not write back to the
    // navigation state.
    applySecondaryColours();
    showSelection(m_navigation.selection());
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Ignores -1 (no current row) and any row past the last destination.
        if (row >= 0 && row < int(kAllDestinations.size()))
            m_navigation.setSelection(kAllDestinations[std::size_t(row)]);
    });
    connect(&m_navigation, &NavigationState::selectionChanged, this, &SidebarView::showSelection);
    // Focus given to the sidebar goes to the list, where arrow keys move between destinations.
    setFocusProxy(m_list);
}

QStringList SidebarView::rowTitles() const
{
    QStringList titles;
    for (int row = 0; row < m_list->count(); ++row)
        titles << m_list->item(row)->text();
    return titles;
}

// Fills the whole widget with the card background, which the transparent list lets through.
void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), NorvTheme::cardBackground(palette()));
}

void SidebarView::changeEvent(QEvent *event)
{
    // The footer holds its own copied palette, so it is rebuilt whenever this widget's palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        applySecondaryColours();
    QWidget::changeEvent(event);
}

void SidebarView::applySecondaryColours()
{
    QPalette footerPalette = palette();
    footerPalette.setColor(QPalette::WindowText, NorvTheme::secondaryText(palette()));
    m_footer->setPalette(footerPalette);
}

void SidebarView::showSelection(NorvDestination destination)
{
    // The equality check avoids re-emitting currentRowChanged and calling setSelection again with
    // the same destination.
    const int row = int(destination);
    if (m_list->currentRow() != row)
        m_list->setCurrentRow(row);
}

} // namespace norv
