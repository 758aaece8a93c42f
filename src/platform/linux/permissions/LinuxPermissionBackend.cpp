/*
 * Answers the two Linux input-permission checks and opens the place where the user grants them.
 * Every contact with the system goes through Options: systemOptions fills it with the live root,
 * access(2), a PATH lookup and a QProcess launcher, and a caller may pass its own root and
 * callbacks instead. The grant checks probe device nodes under the configured root on each call.
 * Every request to ask or to open settings passes through settingsCommand, which picks a desktop
 * settings program for notifications or else xdg-open on the help page. When no command exists, or
 * the launched one reports failure, showHelp is called with the kind.
 */
#include "platform/linux/permissions/LinuxPermissionBackend.h"

#include "platform/linux/common/InstalledFiles.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

namespace norv {

LinuxPermissionBackend::Options LinuxPermissionBackend::systemOptions()
{
    Options options;
    options.helpPagePath = findHelpPage();
    options.desktop =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // findExecutable gives an empty string when the name is not on PATH, which helpPageCommand and
    // settingsCommand treat as absent.
    options.findProgram = [](const QString &name) { return QStandardPaths::findExecutable(name); };
    options.launch = [](const QString &program, const QStringList &arguments,
                        std::function<void(bool)> finished) {
        // Parentless, so quitting Norv does not kill an opener that is still starting the
        // viewer; it deletes itself once it has reported.
        auto *process = new QProcess;
        // All three channels go to the null device, so nothing the opener prints is kept in Norv
        // and it reads no input from it.
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, finished](QProcess::ProcessError error) {
                             // Only a failure to start is reported here; after a crash QProcess
                             // also emits finished, which reports on its own, so answering other
                             // errors too would call finished twice.
                             if (error != QProcess::FailedToStart)
                                 return;
                             if (finished)
                                 finished(false);
                             process->deleteLater();
                         });
        QObject::connect(process, &QProcess::finished, process,
                         [process, finished](int code, QProcess::ExitStatus status) {
                             // Only a normal exit with code 0 counts as success; xdg-open exiting
                             // with 1 because no handler exists gives false, and openSettings then
                             // falls back to showHelp.
                             if (finished)
                                 finished(status == QProcess::NormalExit && code == 0);
                             process->deleteLater();
                         });
        process->start(program, arguments);
    };
    return options;
}

QString LinuxPermissionBackend::findHelpPage()
{
    return installed::document(QStringLiteral("permissions.md")); // a file, not a text key
}

bool LinuxPermissionBackend::systemAccess(const QString &path, int mode)
{
    // The path is converted to the local file-name encoding; any nonzero result, including a
    // missing file, gives false.
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

LinuxPermissionBackend::LinuxPermissionBackend(Options options)
    : m_options(std::move(options))
{}

QString LinuxPermissionBackend::path(const char *absolute) const
{
    // Example: root "/" gives "" + "/dev/uinput" = "/dev/uinput"; root "/tmp/fake" gives
    // "/tmp/fake/dev/uinput". Dropping "/" avoids a doubled slash, so a root ending in a slash
    // would produce one.
    const QString root = m_options.root == QLatin1String("/") ? QString() : m_options.root;
    return root + QLatin1String(absolute);
}

bool LinuxPermissionBackend::accessibilityGranted() const
{
    // Both read and write must pass; with no access callback the answer is "not granted" rather
    // than a call through an empty function.
    return m_options.access && m_options.access(path("/dev/uinput"), R_OK | W_OK);
}

InputDeviceSurvey LinuxPermissionBackend::inputDevices() const
{
    // A fresh survey on every call, with the same root and access check as accessibilityGranted,
    // so a change in group membership or device access shows at once.
    return InputDeviceSurvey::take(m_options.root, m_options.access);
}

bool LinuxPermissionBackend::inputMonitoringGranted() const
{
    // Any access other than denied counts as granted.
    return inputDevices().access() != InputAccess::denied;
}

void LinuxPermissionBackend::promptAccessibility()
{
    // For this kind and for input monitoring, settingsCommand yields the help-page command, so
    // both requests open the help.
    openSettings(PermissionKind::accessibility);
}

void LinuxPermissionBackend::requestInputMonitoring()
{
    openSettings(PermissionKind::inputMonitoring);
}

QStringList LinuxPermissionBackend::helpPageCommand() const
{
    // Empty when no help page is installed or no PATH lookup is given; openSettings then calls
    // showHelp directly.
    if (m_options.helpPagePath.isEmpty() || !m_options.findProgram)
        return {};
    const QString opener = m_options.findProgram(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return {};
    // The plain file: openers differ in whether they accept a fragment on a local file.
    return {opener, QUrl::fromLocalFile(m_options.helpPagePath).toString()};
}

QStringList LinuxPermissionBackend::settingsCommand(PermissionKind kind) const
{
    // Only notifications try a desktop settings program; every other kind goes straight to the
    // help page.
    if (kind == PermissionKind::notifications && m_options.findProgram) {
        // Example: "ubuntu:GNOME" splits into "ubuntu" and "GNOME", and the match ignores case.
        // GNOME is checked first, so a value naming both desktops prefers gnome-control-center.
        const QStringList desktops = m_options.desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive)) {
            const QString program = m_options.findProgram(QStringLiteral("gnome-control-center"));
            if (!program.isEmpty())
                return {program, QStringLiteral("notifications")};
        }
        if (desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
            // systemsettings is tried before systemsettings5; the first one found on PATH is used.
            for (const QString &name :
                 {QStringLiteral("systemsettings"), QStringLiteral("systemsettings5")}) {
                const QString program = m_options.findProgram(name);
                if (!program.isEmpty())
                    return {program, QStringLiteral("kcm_notifications")};
            }
        }
    }
    // Also reached when the session is GNOME or KDE but its settings program is not on PATH.
    return helpPageCommand();
}

void LinuxPermissionBackend::openSettings(PermissionKind kind)
{
    const QStringList command = settingsCommand(kind);
    // Copied so the completion callback holds no pointer to the backend, which may be destroyed
    // before the parentless process reports.
    const auto showHelp = m_options.showHelp;
    // With nothing to run, or no launcher to run it, the help is shown at once.
    if (command.isEmpty() || !m_options.launch) {
        if (showHelp)
            showHelp(kind);
        return;
    }
    // xdg-open exits non-zero when it finds no program for the file (or none of its helpers).
    m_options.launch(command.first(), command.mid(1), [showHelp, kind](bool ok) {
        if (!ok && showHelp)
            showHelp(kind);
    });
}

} // namespace norv
