/*
 * Fills the detail area for a destination that has no screen. It shows the destination's icon,
 * tinted in the secondary text colour, above a bold localized title and a wrapped body text, all
 * centred between stretches.
 */
#include "ui/shell/PlaceholderScreen.h"

#include "core/common/L10n.h"
#include "ui/common/Icons.h"
#include "ui/common/NorvTheme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace norv {

PlaceholderScreen::PlaceholderScreen(NorvDestination destination, const QLocale &locale,
                                     QWidget *parent)
    : QWidget(parent)
{
    // The object name is "placeholder." plus the destination's string form.
    setObjectName(QStringLiteral("placeholder.") + toString(destination));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);

    auto *icon = new QLabel(this);
    // The 48 px pixmap is set in a callback that receives the palette, so its tint comes from that
    // palette's secondary text colour.
    NorvTheme::followPalette(icon, [destination](QWidget *w, const QPalette &palette) {
        static_cast<QLabel *>(w)->setPixmap(
            Icons::tinted(iconName(destination), NorvTheme::secondaryText(palette), 48)
                .pixmap(48, 48));
    });
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *title =
        new QLabel(L10n::tr(QStringLiteral("placeholder.unavailable.title"), locale), this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *body = new QLabel(L10n::tr(QStringLiteral("placeholder.unavailable.body"), locale), this);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    NorvTheme::useSecondaryText(body);
    layout->addWidget(body);
    // Stretch 1 above and 2 below places the content about a third of the way down.
    layout->addStretch(2);
}

} // namespace norv
