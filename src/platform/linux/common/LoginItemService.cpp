/*
 * Writes, removes and updates the autostart desktop entry that starts the program at login. The
 * asynchronous apply and refresh read the autostart directory (and, for apply, the running
 * executable's path) on the caller's thread. They then run applyNow or refreshNow on the global
 * thread pool, where a non-empty error string is logged and passed to the optional diagnostics
 * sink. applyNow builds the file text with desktopEntry, which quotes the executable through
 * quotedExec. Both writers go through QSaveFile, so a write that fails to commit leaves the
 * earlier entry as it was.
 */
#include "platform/linux/common/LoginItemService.h"

#include "core/diagnostics/DiagnosticsSink.h"

#include "core/base/NorvLogger.h"
#include "core/base/NorvPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QThreadPool>

namespace norv {

namespace {
const QString kEntryName = QStringLiteral("org.norv.app.desktop");

// Exec lines quote arguments with reserved characters (XDG desktop entry rules).
QString quotedExec(const QString &path)
{
    // Any one of these characters, space included, makes the whole path quoted; for example
    // /opt/My App/norv becomes "/opt/My App/norv", while /usr/bin/norv is returned as it is.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return path;
    QString escaped = path;
    // Backslashes are escaped first; doing it after the other replacements would double the
    // backslashes those insert.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    escaped.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
} // namespace

QByteArray LoginItemService::desktopEntry(const QString &executable)
{
    // A login starts Norv in the background: the tray and the island, no main window.
    QString exec = quotedExec(executable);
    // The desktop-entry string escapes apply on top of the Exec quoting.
    exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Norv\n"
                          "Exec=%1 --hidden\n"
                          "Icon=org.norv.app\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec)
        .toUtf8();
}

QString LoginItemService::applyNow(bool enabled, const QString &autostartDir,
                                   const QString &executable)
{
    // The same file name as refreshNow builds, so refresh finds the entry that apply wrote.
    const QString path = autostartDir + QLatin1Char('/') + kEntryName;
    if (!enabled) {
        QFile entry(path);
        // An entry that is already gone counts as success, so disabling twice reports nothing.
        if (!entry.exists() || entry.remove())
            return {};
        return entry.errorString();
    }
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(autostartDir))
        return QStringLiteral("cannot create %1").arg(autostartDir);
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly))
        return entry.errorString();
    // The write's own result is not checked; commit reports the failure and discards the temporary
    // file.
    entry.write(desktopEntry(executable));
    if (!entry.commit())
        return entry.errorString();
    return {};
}

QString LoginItemService::refreshNow(const QString &autostartDir)
{
    const QString path = autostartDir + QLatin1Char('/') + kEntryName;
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // Norv's own entry is a few hundred bytes; anything far larger is not one to edit.
    const QByteArray text = file.read(64 * 1024);
    file.close();
    // Each Exec line not already ending in " --hidden" gets it appended, keeping its program and
    // arguments; other lines are untouched.
    QList<QByteArray> lines = text.split('\n');
    bool changed = false;
    for (QByteArray &line : lines) {
        if (line.startsWith("Exec=") && !line.endsWith(" --hidden")) {
            line += " --hidden";
            changed = true;
        }
    }
    // An entry that needs no change is not rewritten at all.
    if (!changed)
        return {};
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly))
        return entry.errorString();
    // Joining on the same separator restores the original layout, including a final newline,
    // because split kept the empty piece after it.
    entry.write(lines.join('\n'));
    if (!entry.commit())
        return entry.errorString();
    return {};
}

namespace {

void reportFailure(DiagnosticsSink *diagnostics, const QString &error)
{
    // Every failure is logged at critical level; the sink, when given, gets it as well.
    qCCritical(NorvLogger::log(NorvLogCategory::app), "Login item: %s", qUtf8Printable(error));
    if (diagnostics) {
        diagnostics->report(DiagnosticsLevel::error, NorvLogCategory::app,
                            QStringLiteral("diag.event.autostartFailed"), {error});
    }
}

} // namespace

void LoginItemService::refresh(DiagnosticsSink *diagnostics)
{
    const QString dir = paths::autostartDir();
    // The directory and the sink pointer are copied into the task, so the sink has to stay alive
    // until the task has run.
    QThreadPool::globalInstance()->start([dir, diagnostics] {
        const QString error = refreshNow(dir);
        if (!error.isEmpty())
            reportFailure(diagnostics, error);
    });
}

void LoginItemService::apply(bool enabled, DiagnosticsSink *diagnostics)
{
    const QString dir = paths::autostartDir();
    // The executable path is read here on the calling thread and passed by value into the task.
    const QString executable = QCoreApplication::applicationFilePath();
    QThreadPool::globalInstance()->start([enabled, dir, executable, diagnostics] {
        const QString error = applyNow(enabled, dir, executable);
        if (!error.isEmpty())
            reportFailure(diagnostics, error);
    });
}

} // namespace norv
