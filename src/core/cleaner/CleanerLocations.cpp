#include "core/cleaner/CleanerLocations.h"

#include "core/base/NorvPaths.h"
#include "core/cleaner/SafetyValidator.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

QString absoluteOr(const QString &value, const QString &fallback)
{
    // The XDG rules ignore relative values: they would depend on the working directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return fallback;
}

} // namespace

QStringList CleanerLocations::allowlist() const
{
    QStringList roots;
    for (const QString &root : {tempDirectory, cacheHome, stateHome, sharedTempDirectory}) {
        if (!root.isEmpty() && !roots.contains(root))
            roots.append(root);
    }
    for (const QString &root : devCacheRoots) {
        if (!root.isEmpty() && !roots.contains(root))
            roots.append(root);
    }
    return roots;
}

QString CleanerLocations::realPath(const QString &path)
{
    // The kernel's view of the path: ".." after a symbolic link climbs from the link's target,
    // so the text is resolved as written and only the part that does not exist is cleaned.
    QByteArray head = QFile::encodeName(path);
    QByteArray tail;
    while (!head.isEmpty()) {
        char buffer[PATH_MAX];
        if (::realpath(head.constData(), buffer) != nullptr) {
            QString resolved = QFile::decodeName(buffer);
            if (!tail.isEmpty())
                resolved += QLatin1Char('/') + QFile::decodeName(tail);
            return QDir::cleanPath(resolved);
        }
        struct stat status;
        if (::lstat(head.constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
            // A dangling link: it resolves to its target, never to itself.
            char target[PATH_MAX];
            const ssize_t length = ::readlink(head.constData(), target, sizeof target - 1);
            if (length > 0) {
                QString resolved = QFile::decodeName(QByteArray(target, int(length)));
                if (!resolved.startsWith(QLatin1Char('/'))) {
                    const qsizetype slash = head.lastIndexOf('/');
                    resolved = QFile::decodeName(head.left(slash)) + QLatin1Char('/') + resolved;
                }
                if (!tail.isEmpty())
                    resolved += QLatin1Char('/') + QFile::decodeName(tail);
                return QDir::cleanPath(resolved);
            }
        }
        while (head.size() > 1 && head.endsWith('/'))
            head.chop(1);
        const qsizetype slash = head.lastIndexOf('/');
        if (slash < 0)
            break;
        const QByteArray name = head.mid(slash + 1);
        tail = tail.isEmpty() ? name : name + '/' + tail;
        head.truncate(slash == 0 ? 1 : slash);
        if (slash == 0 && name.isEmpty())
            break;
    }
    return QDir::cleanPath(path);
}

QStringList CleanerLocations::parseUserDirs(const QByteArray &text, const QString &home)
{
    QStringList result;
    const QString prefix = home + QLatin1Char('/');
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine.trimmed());
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || !line.left(equals).startsWith(QLatin1String("XDG_")))
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) ||
            !value.endsWith(QLatin1Char('"')))
            continue;
        value = value.mid(1, value.size() - 2);
        value.replace(QLatin1String("\\\""), QLatin1String("\""));
        if (value.startsWith(QLatin1String("$HOME")))
            value = home + value.mid(5);
        if (!QDir::isAbsolutePath(value))
            continue;
        value = QDir::cleanPath(value);
        if (!value.startsWith(prefix))
            continue;
        const QString relative = value.mid(prefix.size());
        if (!relative.isEmpty() && !result.contains(relative))
            result.append(relative);
    }
    return result;
}

CleanerLocations CleanerLocations::forHome(const QString &homePath,
                                           const QHash<QString, QString> &environment)
{
    using Category = CleanerCategory;
    CleanerLocations locations;
    locations.home = realPath(homePath);
    const QString &home = locations.home;

    const QString configHome = absoluteOr(environment.value(QStringLiteral("XDG_CONFIG_HOME")),
                                          home + QStringLiteral("/.config"));
    QFile userDirs(configHome + QStringLiteral("/user-dirs.dirs"));
    if (userDirs.open(QIODevice::ReadOnly)) {
        // The file names folders below the home as the user typed it; compare against both the
        // typed and the real home so a home reached through a link still matches.
        const QByteArray text = userDirs.read(64 * 1024);
        locations.userDirComponents = parseUserDirs(text, home);
        if (QDir::cleanPath(homePath) != home) {
            for (const QString &relative : parseUserDirs(text, QDir::cleanPath(homePath))) {
                if (!locations.userDirComponents.contains(relative))
                    locations.userDirComponents.append(relative);
            }
        }
    }
    const SafetyValidator validator(locations.userDirComponents);

    // A root named by the environment is resolved and then judged: a shell profile that sets
    // TMPDIR or XDG_CACHE_HOME to the home must not turn the home into a cache.
    auto trusted = [&](const QString &variable, const QString &fallback,
                       const QList<Category> &categories) {
        const QString value = environment.value(variable);
        const bool fromEnvironment = !value.isEmpty() && QDir::isAbsolutePath(value);
        const QString named = fromEnvironment ? value : fallback;
        const QString real = realPath(named);
        CleanerRootProblem problem = cleaner::judgeRoot(real, home, validator, false);
        // A fixed folder below the home is used only as itself: a link there (~/.cache pointing
        // at a personal folder) would make its target a root.
        if (problem == CleanerRootProblem::none && !fromEnvironment &&
            fallback.startsWith(home + QLatin1Char('/')) && QDir::cleanPath(fallback) != real)
            problem = CleanerRootProblem::symbolicLink;
        if (problem == CleanerRootProblem::none)
            return real;
        locations.skippedRoots.append(
            {fromEnvironment ? variable : QString(), named, real, problem, categories});
        return QString();
    };
    locations.tempDirectory = trusted(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"),
                                      {Category::userTempFiles, Category::installerLeftovers});
    locations.cacheHome = trusted(QStringLiteral("XDG_CACHE_HOME"),
                                  home + QStringLiteral("/.cache"), {Category::userCaches});
    locations.stateHome =
        trusted(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"),
                {Category::diagnosticLogs});
    locations.sharedTempDirectory =
        trusted(QString(), QStringLiteral("/var/tmp"), {Category::appTempFiles});

    // The developer caches are fixed folders: each is used only when it is no link itself.
    auto developerRoot = [&](const QString &direct) {
        const QString real = realPath(direct);
        CleanerRootProblem problem = cleaner::judgeRoot(real, home, validator, false);
        if (problem == CleanerRootProblem::none && QDir::cleanPath(direct) != real)
            problem = CleanerRootProblem::symbolicLink;
        if (problem == CleanerRootProblem::none) {
            locations.devCacheRoots.append(real);
            return;
        }
        locations.skippedRoots.append({QString(), direct, real, problem, {Category::devCaches}});
    };
    if (!locations.cacheHome.isEmpty()) {
        for (const QString &name :
             {QStringLiteral("pip"), QStringLiteral("go-build"), QStringLiteral("yarn")})
            developerRoot(locations.cacheHome + QLatin1Char('/') + name);
    }
    for (const QString &relative :
         {QStringLiteral(".npm/_cacache"), QStringLiteral(".cargo/registry/cache"),
          QStringLiteral(".gradle/caches")})
        developerRoot(home + QLatin1Char('/') + relative);
    return locations;
}

CleanerLocations CleanerLocations::current()
{
    QHash<QString, QString> environment;
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    for (const QString &name :
         {QStringLiteral("TMPDIR"), QStringLiteral("XDG_CACHE_HOME"),
          QStringLiteral("XDG_STATE_HOME"), QStringLiteral("XDG_CONFIG_HOME")})
        environment.insert(name, process.value(name));
    QString home = process.value(QStringLiteral("HOME"));
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        if (const passwd *entry = ::getpwuid(::geteuid());
            entry != nullptr && entry->pw_dir != nullptr)
            home = QFile::decodeName(entry->pw_dir);
    }
    if (home.isEmpty())
        home = QDir::homePath();
    CleanerLocations locations = forHome(home, environment);
    // Next to the preferences store, so every process on the same history shares it.
    locations.cleanLockPath = paths::norvConfigDir() + QStringLiteral("/cleaner.lock");
    return locations;
}

} // namespace norv
