#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace norv {

/**
 * A connected screen as the display logic sees it: a plain value, so the choice of screen can be
 * made and tested without a window system. The UI layer builds these from QScreen.
 */
struct ScreenDescription
{
    /** Stable id derived from the output name (stableDisplayId); 0 when the name is unknown. */
    quint32 id = 0;
    /** Name shown to the user. */
    QString name;
    /** Output (connector) name as the window system reports it, for example "eDP-1". */
    QString outputName;
    /** The laptop's own panel (isBuiltInOutputName). */
    bool builtIn = false;
    /** The primary screen of the session: the "main" screen. */
    bool primary = false;
    /** Full and usable area in Qt global coordinates (top-left origin, device-independent px). */
    QRect geometry;
    QRect availableGeometry;
    qreal devicePixelRatio = 1.0;

    friend bool operator==(const ScreenDescription &, const ScreenDescription &) = default;
};

/**
 * 32-bit FNV-1a of the UTF-8 output name. Stored in settings, so it must never change between
 * releases. 0 only for an empty name: a non-empty name that hashes to 0 gets 1 instead.
 */
quint32 stableDisplayId(const QString &outputName);

/** True for panels wired into the machine: output names starting with eDP, LVDS or DSI. */
bool isBuiltInOutputName(const QString &outputName);

/**
 * The name shown for a screen: the monitor's model with the output name in parentheses, so two
 * identical monitors stay apart ("DELL U2720Q (DP-1)"); the output name alone when the monitor
 * does not report a model.
 */
QString screenDisplayName(const QString &outputName, const QString &model);

/** A description with id, builtIn and name derived from the output name and monitor model. */
ScreenDescription describeScreen(const QString &outputName, const QString &model, bool primary,
                                 const QRect &geometry = {}, const QRect &availableGeometry = {},
                                 qreal devicePixelRatio = 1.0);

} // namespace norv
