/*
 * Draws the nook's section buttons on a centred capsule and turns left-clicks into section
 * selection on the shared IslandNookStore. The settings snapshot decides which sections are
 * offered. The store's selected section decides which button is wider and shows its title, so a
 * selection, settings or locale change brings new geometry and a repaint. itemWidth feeds itemRect
 * and sizeHint, so the hit test in mouseReleaseEvent matches what paintEvent draws.
 */
#include "ui/island/nook/IslandNookDockView.h"

#include "core/common/L10n.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/presentation/IslandNookChoices.h"
#include "ui/island/presentation/IslandSymbols.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

// Side padding counted only in sizeHint, the icon square, and the height of each pill.
constexpr double kPadding = 6;
constexpr double kIconSide = 16;
constexpr double kItemHeight = 30;

QColor rgba(const ColorComponents &c, double alpha = 1)
{
    return IslandSymbols::color(c.red, c.green, c.blue, alpha);
}

// The selected title's font. itemWidth measures with it and paintEvent draws with it, so the
// measured and drawn text agree.
QFont titleFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

IslandNookDockView::IslandNookDockView(IslandNookStore &store, IslandNookActions actions,
                                       QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_actions(std::move(actions))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The height is fixed at 42. Only the width follows the sections and the selected title.
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // A new selection changes which item is wide, so the geometry is requested again along with
    // the repaint.
    connect(&m_store, &IslandNookStore::selectedSectionChanged, this, [this] {
        updateGeometry();
        update();
    });
}

void IslandNookDockView::setSettings(const DynamicIslandSettingsSnapshot &settings)
{
    if (settings == m_settings)
        return;
    // Settings decide which sections are offered and how the capsule is filled, so both the size
    // and the painting change.
    m_settings = settings;
    updateGeometry();
    update();
}

void IslandNookDockView::setChrome(const IslandChromeColors &chrome)
{
    if (chrome == m_chrome)
        return;
    m_chrome = chrome;
    update();
}

void IslandNookDockView::setActionsEnabled(bool enabled)
{
    // Only mouseReleaseEvent reads this flag; the painting looks the same either way.
    m_actionsEnabled = enabled;
    update();
}

QList<IslandNookSection> IslandNookDockView::sections() const
{
    return IslandNookChoices::dockSections(m_settings);
}

double IslandNookDockView::itemWidth(IslandNookSection section) const
{
    // An unselected item is 12 + 16 + 12 = 40 px. The selected one adds a 6 px gap and its title's
    // advance, so a 50 px title gives 96 px.
    double width = 12 + kIconSide + 12;
    if (section == m_store.selectedSection()) {
        const QString title = L10n::tr(islandNookSection::localizationKey(section), locale());
        width += 6 + QFontMetricsF(titleFont(font())).horizontalAdvance(title);
    }
    return width;
}

QRectF IslandNookDockView::itemRect(IslandNookSection section) const
{
    // The total of all widths plus 6 px gaps is centred in the current width, then the loop walks
    // to the section. For widths 40, 96, 40, 40 in 260 px, the total is 234 and the row starts at
    // 13, so the second item sits at x = 59. Every item is vertically centred at (42 − 30)/2 = 6.
    const QList<IslandNookSection> offered = sections();
    double total = 0;
    for (IslandNookSection s : offered)
        total += itemWidth(s);
    total += kSpacing * double(std::max<qsizetype>(offered.size() - 1, 0));
    double x = (width() - total) / 2;
    for (IslandNookSection s : offered) {
        const double w = itemWidth(s);
        if (s == section)
            return QRectF(x, (height() - kItemHeight) / 2, w, kItemHeight);
        x += w + kSpacing;
    }
    // A section that is not offered gets an empty rect, which contains no point, so clicks never
    // select it.
    return {};
}

QSize IslandNookDockView::sizeHint() const
{
    // The preferred width is the items and gaps plus 6 px on each side. Any extra width becomes
    // equal margins, because itemRect centres the row.
    double total = 2 * kPadding;
    const QList<IslandNookSection> offered = sections();
    for (IslandNookSection s : offered)
        total += itemWidth(s);
    total += kSpacing * double(std::max<qsizetype>(offered.size() - 1, 0));
    return QSize(int(std::ceil(total)), kHeight);
}

void IslandNookDockView::changeEvent(QEvent *event)
{
    // Translated titles change the selected item's width, so a locale change affects the layout
    // and not only the text.
    if (event->type() == QEvent::LocaleChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void IslandNookDockView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release with actions enabled selects. The first item containing the point
    // wins, and bringForward runs before the store is changed.
    if (event->button() != Qt::LeftButton || !m_actionsEnabled)
        return;
    for (IslandNookSection section : sections()) {
        if (itemRect(section).contains(event->position())) {
            IslandNookActions::run(m_actions.bringForward);
            m_store.selectSection(section);
            return;
        }
    }
}

void IslandNookDockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the 1 px outline inside the widget. A radius of half the height
    // makes fully round ends.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    // With glass, the tint opacity is kept within 0.05–0.75. Otherwise the background opacity is
    // capped at 0.96, so 1.0 becomes 0.96. The outer clamp also raises a negative opacity to 0.
    const double fill = m_settings.liquidGlassEnabled
                            ? std::clamp(m_settings.liquidGlassTintOpacity, 0.05, 0.75)
                            : std::min(m_settings.backgroundOpacity, 0.96);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(std::clamp(fill, 0.0, 1.0))));
    painter.setPen(
        QPen(QColor::fromRgbF(1, 1, 1, m_settings.liquidGlassEnabled ? 0.12f : 0.1f), 1));
    painter.drawPath(shape);

    const QFont font = titleFont(this->font());
    painter.setFont(font);
    // Each pill uses the accent at 0.18 when selected and a faint white otherwise. The icon starts
    // 12 px in, a fallback glyph is drawn when the themed icon is null, and only the selected pill
    // draws its title right of the icon.
    for (IslandNookSection section : sections()) {
        const QRectF item = itemRect(section);
        const bool selected = section == m_store.selectedSection();
        QPainterPath pill;
        pill.addRoundedRect(item, item.height() / 2, item.height() / 2);
        painter.fillPath(pill,
                         selected ? rgba(m_chrome.accent, 0.18) : QColor::fromRgbF(1, 1, 1, 0.06f));
        const QColor tint = selected ? rgba(m_chrome.accent) : rgba(m_chrome.foreground, 0.82);
        const QRectF icon(item.left() + 12, item.center().y() - kIconSide / 2, kIconSide,
                          kIconSide);
        const QString symbol = islandNookSection::iconName(section);
        const QIcon image = IslandSymbols::icon(symbol, tint, int(kIconSide));
        if (image.isNull()) {
            painter.setPen(tint);
            painter.drawText(icon, Qt::AlignCenter, IslandSymbols::fallbackText(symbol));
        } else {
            image.paint(&painter, icon.toRect());
        }
        if (selected) {
            painter.setPen(tint);
            painter.drawText(QRectF(icon.right() + 6, item.top(), item.right() - icon.right() - 6,
                                    item.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             L10n::tr(islandNookSection::localizationKey(section), locale()));
        }
    }
}

} // namespace norv
