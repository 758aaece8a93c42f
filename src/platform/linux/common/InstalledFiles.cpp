#include "platform/linux/common/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace norv::installed {

namespace {

QString programFolder(const QString &given)
{
    if (!given.isEmpty())
        return given;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

QString helperProgram(const QString &name, const QString &programDir)
{
    const QString dir = programFolder(programDir);
    if (dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QStringList candidates{
        dir + QLatin1Char('/') + name,
        dir + QStringLiteral("/../libexec/norv/") + name,
        dir + QStringLiteral("/../tools/") + name + QLatin1Char('/') + name,
    };
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

QString document(const QString &name, const QString &programDir)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    QStringList folders;
    const QString fromEnv = qEnvironmentVariable("NORV_DOCS_DIR");
    if (!fromEnv.isEmpty())
        folders << fromEnv;
    const QString dir = programFolder(programDir);
    if (!dir.isEmpty())
        folders << dir + QStringLiteral("/../share/doc/norv");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &data : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are not part of the XDG contract and would depend on the working folder.
        if (data.startsWith(QLatin1Char('/')))
            folders << data + QStringLiteral("/doc/norv");
    }
    for (const QString &folder : folders) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isFile())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

} // namespace norv::installed
