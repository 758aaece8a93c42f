/*
 * Supplies fixed accent colours, a dark and a light palette, and helpers that keep a widget's
 * secondary text or card background derived from the current application palette. ThemeController
 * picks a palette from the configured theme. For the system theme it follows the desktop's colour
 * scheme, and when the desktop states no preference it uses the palette captured at construction.
 * It installs the result on the application. Each PaletteFollower then re-derives its widget's
 * colours whenever a new palette reaches that widget.
 */
#include "ui/common/NorvTheme.h"

#include "core/common/ColorSchemeSource.h"
#include "core/settings/AppConfiguration.h"

#include <QApplication>
#include <QEvent>
#include <QStyleFactory>
#include <QWidget>

namespace norv {

namespace NorvTheme {

QColor sidebarSelection()
{
    return QColor(0x5b, 0x7c, 0xfa);
}

QColor accent()
{
    return QColor::fromRgbF(0.55f, 0.45f, 1.0f);
}

QColor info()
{
    return QColor(0x0a, 0x84, 0xff);
}

QColor success()
{
    return QColor(0x34, 0xc7, 0x59);
}

QColor warning()
{
    return QColor(0xff, 0x95, 0x00);
}

QColor danger()
{
    return QColor(0xd9, 0x3b, 0x3b);
}

QColor secondaryText(const QPalette &palette)
{
    QColor text = palette.color(QPalette::WindowText);
    // The text colour at 62% opacity, so the muted grey follows whichever palette is active.
    text.setAlphaF(0.62f);
    return text;
}

QColor cardBackground(const QPalette &palette)
{
    // Cards differ slightly from the window: 35% lighter on a dark palette, 4% darker on a light
    // one.
    return isDark(palette) ? palette.color(QPalette::Window).lighter(135)
                           : palette.color(QPalette::Window).darker(104);
}

bool isDark(const QPalette &palette)
{
    // A palette counts as dark when its window is darker than its text, so any palette is judged
    // without a fixed threshold.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

namespace {

/** Re-runs a widget's palette-derived styling when the application palette changes. */
class PaletteFollower : public QObject
{
public:
    // The follower is a child of the widget and is deleted with it. It restyles once right away,
    // so the widget has its derived colours before any palette change.
    PaletteFollower(QWidget *widget, std::function<void(QWidget *, const QPalette &)> restyle)
        : QObject(widget)
        , m_widget(widget)
        , m_restyle(std::move(restyle))
    {
        widget->installEventFilter(this);
        m_restyle(m_widget, QApplication::palette(m_widget));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new application palette reaches the widget as a change of its own palette (every
        // role it did not set itself changes). The application palette is read directly: the
        // widget's own palette still holds the colours derived from the old theme. Restyling
        // sets the palette again, which comes back here once: not restyled twice.
        const QEvent::Type type = event->type();
        // m_restyling blocks the PaletteChange that restyling itself sends, which would otherwise
        // call m_restyle again from inside itself.
        if (watched == m_widget && !m_restyling &&
            (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange)) {
            m_restyling = true;
            m_restyle(m_widget, QApplication::palette(m_widget));
            m_restyling = false;
        }
        // Always returns false, so the widget still handles the palette event itself.
        return false;
    }

private:
    QWidget *m_widget;
    bool m_restyling = false;
    std::function<void(QWidget *, const QPalette &)> m_restyle;
};

} // namespace

void followPalette(QWidget *widget, std::function<void(QWidget *, const QPalette &)> restyle)
{
    // Returns no handle; the widget owns the follower. Each call adds another follower, so calling
    // twice on one widget restyles it twice per change.
    new PaletteFollower(widget, std::move(restyle));
}

void useSecondaryText(QWidget *widget)
{
    followPalette(widget, [](QWidget *w, const QPalette &inherited) {
        // This starts from the widget's own palette, so roles set elsewhere on it are kept and
        // only WindowText is replaced.
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, secondaryText(inherited));
        w->setPalette(palette);
    });
}

void useCardBackground(QWidget *widget)
{
    // Without auto-fill, the widget would not paint its Window colour, and the card background
    // would not show.
    widget->setAutoFillBackground(true);
    followPalette(widget, [](QWidget *w, const QPalette &inherited) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, cardBackground(inherited));
        w->setPalette(palette);
    });
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x1f, 0x20, 0x24);
    const QColor base(0x17, 0x18, 0x1b);
    const QColor text(0xe8, 0xe8, 0xeb);
    const QColor disabled(0x7a, 0x7b, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x27, 0x2c));
    p.setColor(QPalette::ToolTipBase, QColor(0x2c, 0x2d, 0x33));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x2c, 0x2d, 0x33));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x3a, 0x3b, 0x42));
    p.setColor(QPalette::Midlight, QColor(0x32, 0x33, 0x39));
    p.setColor(QPalette::Mid, QColor(0x26, 0x27, 0x2c));
    p.setColor(QPalette::Dark, QColor(0x12, 0x12, 0x15));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, sidebarSelection());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x8a, 0xa4, 0xff));
    // Only these three text roles get a disabled colour; the other roles keep the same colour when
    // disabled.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QPalette lightPalette()
{
    QPalette p;
    const QColor text(0x1d, 0x1d, 0x1f);
    const QColor disabled(0x9a, 0x9a, 0xa0);
    p.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf6));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf0, 0xf3));
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xfb, 0xfb, 0xfc));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xe6, 0xe6, 0xea));
    p.setColor(QPalette::Mid, QColor(0xc8, 0xc8, 0xce));
    p.setColor(QPalette::Dark, QColor(0xa0, 0xa0, 0xa8));
    p.setColor(QPalette::Shadow, QColor(0x60, 0x60, 0x66));
    p.setColor(QPalette::Highlight, sidebarSelection());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x2f, 0x55, 0xe0));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace NorvTheme

// m_systemPalette is read before any palette is set here, so it holds the application palette from
// before this controller ran. It is the fallback for a desktop with no preference.
ThemeController::ThemeController(QApplication &app, AppConfiguration &config,
                                 ColorSchemeSource *desktop, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_config(config)
    , m_desktop(desktop)
    , m_systemPalette(QApplication::palette())
{
    // Fusion draws its controls from the palette, so the custom palettes take effect. If the style
    // cannot be created, the current style stays.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // The configured theme is applied before the connections are made, so the first palette does
    // not depend on a change signal.
    apply(config.theme());
    connect(&config, &AppConfiguration::themeChanged, this, [this] { apply(m_config.theme()); });
    if (m_desktop) {
        connect(m_desktop, &ColorSchemeSource::colorSchemeChanged, this, [this] {
            // Desktop scheme changes are ignored while the user has chosen dark or light
            // explicitly.
            if (m_config.theme() == AppTheme::system)
                apply(AppTheme::system);
        });
    }
}

void ThemeController::apply(AppTheme theme)
{
    switch (theme) {
    case AppTheme::dark:
        setPalette(NorvTheme::darkPalette());
        return;
    case AppTheme::light:
        setPalette(NorvTheme::lightPalette());
        return;
    case AppTheme::system:
        break;
    }
    // Without a desktop source, the system theme behaves as if the desktop had no preference.
    switch (m_desktop ? m_desktop->colorScheme() : DesktopColorScheme::noPreference) {
    case DesktopColorScheme::dark:
        setPalette(NorvTheme::darkPalette());
        return;
    case DesktopColorScheme::light:
        setPalette(NorvTheme::lightPalette());
        return;
    case DesktopColorScheme::noPreference:
        setPalette(m_systemPalette);
        return;
    }
}

// m_appliedOnce makes the first call always install, even if the palette happens to equal the
// default-constructed m_applied. Comparing resolveMask as well keeps palettes with equal colours
// but different explicitly set roles from counting as the same.
void ThemeController::setPalette(const QPalette &palette)
{
    // Setting an equal palette again would still restyle every widget.
    if (m_appliedOnce && palette == m_applied && palette.resolveMask() == m_applied.resolveMask())
        return;
    m_appliedOnce = true;
    m_applied = palette;
    m_app.setPalette(palette);
    // This is emitted only when the application palette was actually replaced, never for a skipped
    // repeat.
    Q_EMIT paletteApplied();
}

} // namespace norv
