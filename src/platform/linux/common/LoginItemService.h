#pragma once

#include <QString>

namespace norv {

class DiagnosticsSink;

/**
 * Starts Norv at login through an XDG autostart entry ($XDG_CONFIG_HOME/autostart/
 * org.norv.app.desktop) that runs "norv --hidden": the tray and the island, no main window.
 * Failures are logged as "Login item: <reason>" and reported to `diagnostics` when given; the
 * caller's setting is left as the user chose it and nothing is retried.
 */
class LoginItemService
{
public:
    /** Writes (true) or removes (false) the entry on a worker thread; returns at once. */
    static void apply(bool enabled, DiagnosticsSink *diagnostics = nullptr);

    /** The same, synchronously, in `autostartDir`; returns an empty string or the reason it failed.
     */
    static QString applyNow(bool enabled, const QString &autostartDir, const QString &executable);

    /** Brings an entry written by an earlier version up to date on a worker thread: one whose
     *  Exec line lacks --hidden (it opened the main window at every login) gets it, keeping
     *  its program. No entry, or an up-to-date one, is left alone. Returns at once. */
    static void refresh(DiagnosticsSink *diagnostics = nullptr);
    /** The same, synchronously, in `autostartDir`; returns an empty string or the reason it
     *  failed. */
    static QString refreshNow(const QString &autostartDir);

    /** The autostart entry's text for the given executable (Exec quoted by the XDG rules). */
    static QByteArray desktopEntry(const QString &executable);
};

} // namespace norv
