#pragma once

#include "core/settings/SettingsEnums.h"

#include <QColor>
#include <QObject>
#include <QPalette>

#include <functional>

class QApplication;
class QWidget;

namespace norv {

class AppConfiguration;
class ColorSchemeSource;

/** The shared colours of Norv's screens and the palettes behind the light and dark themes. */
namespace NorvTheme {

/** Fill of the selected sidebar row (drawn at 35 % opacity). */
QColor sidebarSelection();

// The status and highlight colours every screen shares, the same in both themes.
/** Charts, bars and the island settings' highlights. */
QColor accent();
/** A second series beside the accent: memory next to CPU. */
QColor info();
/** Something went well: a finished clean, a running service. */
QColor success();
/** Needs attention: a feature unavailable here, a pending change. */
QColor warning();
/** Something failed or is holding the user's devices. */
QColor danger();
/** Secondary text: captions, inactive sidebar rows, footers. */
QColor secondaryText(const QPalette &palette);
/** Card background that stands out slightly from the window. */
QColor cardBackground(const QPalette &palette);

QPalette darkPalette();
QPalette lightPalette();
/** True when a palette reads as dark (window darker than its text). */
bool isDark(const QPalette &palette);

/**
 * Calls `restyle` with the palette `widget` inherits from the application now, and again
 * whenever the widget's palette changes (a theme switch reaches every widget that way), so
 * colours taken from the palette never outlive the theme they were taken from. The link lives
 * as long as the widget.
 */
void followPalette(QWidget *widget, std::function<void(QWidget *, const QPalette &)> restyle);

/** Draws `widget`'s text in the secondary colour of the current theme, following switches. */
void useSecondaryText(QWidget *widget);

/** Fills `widget` with the card colour of the current theme, following switches. */
void useCardBackground(QWidget *widget);

} // namespace NorvTheme

/**
 * Applies the theme setting to the application and follows its changes. Light and dark use
 * Norv's own palettes on the Fusion style, so Norv looks the same on every desktop. "system"
 * follows the desktop's colour scheme from `desktop` live (Norv's dark or light palette); while
 * the desktop states no preference (or no source is given) it keeps the palette the platform
 * gave at start-up. Main thread.
 */
class ThemeController : public QObject
{
    Q_OBJECT

public:
    ThemeController(QApplication &app, AppConfiguration &config,
                    ColorSchemeSource *desktop = nullptr, QObject *parent = nullptr);
    void apply(AppTheme theme);

    /** The palette the application has now, for tests. */
    const QPalette &appliedPalette() const { return m_applied; }

Q_SIGNALS:
    /** The application palette was replaced; widgets take it from events Qt posts. */
    void paletteApplied();

private:
    void setPalette(const QPalette &palette);

    QApplication &m_app;
    AppConfiguration &m_config;
    ColorSchemeSource *m_desktop = nullptr;
    QPalette m_systemPalette;
    QPalette m_applied;
    bool m_appliedOnce = false;
};

} // namespace norv
