#pragma once

#include "core/settings/SettingsEnums.h"

#include <QColor>
#include <QObject>
#include <QPalette>

class QApplication;

namespace norv {

class AppConfiguration;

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

} // namespace NorvTheme

/**
 * Applies the theme setting to the application and follows its changes. "system" keeps the
 * palette the platform gave at start-up; light and dark use Norv's own palettes on the Fusion
 * style, so Norv looks the same on every desktop.
 */
class ThemeController : public QObject
{
    Q_OBJECT

public:
    ThemeController(QApplication &app, AppConfiguration &config, QObject *parent = nullptr);
    void apply(AppTheme theme);

private:
    QApplication &m_app;
    QPalette m_systemPalette;
};

} // namespace norv
