#pragma once

#include "core/common/ScreenDescription.h"

#include <QString>

#include <optional>

namespace norv {

/**
 * Finds the camera housing of a notched Apple laptop running Linux. Only one case reports a
 * notch: the device-tree model starts with "Apple MacBook", the display driver shows the full
 * panel (module parameter show_notch of appledrm, or of its older name apple_dcp, reads Y), and
 * the screen is the built-in panel whose pixel height exceeds 10/16 of its pixel width by at
 * least 32 pixels. The inset is then that excess in points. Every other screen has none: with
 * the driver's default the notch rows are hidden and the panel is an ordinary rectangle.
 *
 * The debug override NORV_ISLAND_NOTCH=<T> forces an inset of T points (T > 0) on every screen
 * asked about, or no notch anywhere with 0; other values are ignored with a warning.
 *
 * Reads two or three small files per call; main thread is fine (procfs and sysfs do not block).
 */
class LinuxNotchDetector
{
public:
    /** `rootDir` stands for "/" (tests pass a fixture tree); `override` is the text of
     *  NORV_ISLAND_NOTCH, none when unset. */
    explicit LinuxNotchDetector(QString rootDir = QStringLiteral("/"),
                                std::optional<QString> override = environmentOverride());

    /** NORV_ISLAND_NOTCH when set (even empty), else none. */
    static std::optional<QString> environmentOverride();

    /** The top safe-area inset of `screen` in points; 0 for no notch. */
    double topSafeAreaInset(const ScreenDescription &screen) const;

    /** The machine is a MacBook whose driver shows the notch rows. */
    bool machineShowsNotch() const;

    /** The inset of a built-in panel of the given geometry on such a machine, by the size
     *  rule alone: (pixel height − pixel width × 10/16) / ratio when that excess is at least
     *  32 pixels, else 0. */
    static double panelInset(const ScreenDescription &screen);

    /** A valid override: a finite number ≥ 0 (surrounding spaces allowed); none otherwise. */
    static std::optional<double> parseOverride(const QString &text);

private:
    QString m_rootDir;
    std::optional<double> m_override;
};

} // namespace norv
