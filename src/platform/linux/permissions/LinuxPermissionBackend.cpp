#include "platform/linux/permissions/LinuxPermissionBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
    options.findProgram = [](const QString &name) { return QStandardPaths::findExecutable(name); };
    options.launch = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return options;
}

QString LinuxPermissionBackend::findHelpPage()
{
    const QString name = QStringLiteral("permissions") + QStringLiteral(".md");
    QStringList candidates;
    const QString fromEnv = qEnvironmentVariable("NORV_DOCS_DIR");
    if (!fromEnv.isEmpty())
        candidates << QDir(fromEnv).filePath(name);
    if (QCoreApplication::instance()) {
        candidates << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("../share/doc/norv/") + name);
    }
    candidates << QStringLiteral("/usr/share/doc/norv/") + name
               << QStringLiteral("/usr/local/share/doc/norv/") + name
               << QStringLiteral(NORV_SOURCE_DIR "/docs/") + name;
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

LinuxPermissionBackend::LinuxPermissionBackend(Options options)
    : m_options(std::move(options))
{}

bool LinuxPermissionBackend::accessibilityGranted() const
{
    return ::access(QFile::encodeName(m_options.uinputPath).constData(), R_OK | W_OK) == 0;
}

bool LinuxPermissionBackend::inputMonitoringGranted() const
{
    const QDir dir(m_options.inputDir);
    const QStringList nodes = dir.entryList({QStringLiteral("event*")},
                                            QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    if (nodes.isEmpty())
        return false;
    for (const QString &node : nodes) {
        if (::access(QFile::encodeName(dir.filePath(node)).constData(), R_OK) != 0)
            return false;
    }
    return true;
}

void LinuxPermissionBackend::promptAccessibility()
{
    openSettings(PermissionKind::accessibility);
}

void LinuxPermissionBackend::requestInputMonitoring()
{
    openSettings(PermissionKind::inputMonitoring);
}

QStringList LinuxPermissionBackend::helpPageCommand() const
{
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
    if (kind == PermissionKind::notifications && m_options.findProgram) {
        const QStringList desktops = m_options.desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive)) {
            const QString program = m_options.findProgram(QStringLiteral("gnome-control-center"));
            if (!program.isEmpty())
                return {program, QStringLiteral("notifications")};
        }
        if (desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
            for (const QString &name :
                 {QStringLiteral("systemsettings"), QStringLiteral("systemsettings5")}) {
                const QString program = m_options.findProgram(name);
                if (!program.isEmpty())
                    return {program, QStringLiteral("kcm_notifications")};
            }
        }
    }
    return helpPageCommand();
}

void LinuxPermissionBackend::openSettings(PermissionKind kind)
{
    const QStringList command = settingsCommand(kind);
    if (command.isEmpty() || !m_options.launch)
        return;
    // Like an unopenable settings page, an opener that does not start is ignored.
    m_options.launch(command.first(), command.mid(1));
}

} // namespace norv
