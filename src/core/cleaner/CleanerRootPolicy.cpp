/*
 * Decides whether a resolved folder may serve as a cleaning root and names the reason when it may
 * not. judgeRoot checks, in order, for the file system root, the home itself, an ancestor of the
 * home, a system tree (for custom folders only), and finally a refusal by the SafetyValidator's
 * protected-location rule. The first matching check wins. localizationKey and englishText map each
 * resulting problem to a screen key or a plain English phrase.
 */
#include "core/cleaner/CleanerRootPolicy.h"

#include "core/cleaner/SafetyValidator.h"

namespace norv::cleaner {

namespace {

// "/" contains every path. Otherwise the appended slash keeps "/home/al" from counting as below
// "/home/a".
bool isAtOrBelow(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isSystemTree(const QString &path, const QString &home)
{
    // Checked before the tree list below, which would otherwise refuse /var/tmp as part of /var.
    if (path == QLatin1String("/var/tmp") || path.startsWith(QLatin1String("/var/tmp/")))
        return false;
    // A home under /root, for example, keeps /root/.cache usable, while other paths under /root
    // are refused.
    if (isAtOrBelow(path, QStringLiteral("/root")))
        return !isAtOrBelow(path, home);
    for (const char *tree : {"/etc", "/usr", "/bin", "/sbin", "/boot", "/dev", "/proc", "/sys",
                             "/run", "/var", "/opt", "/srv"}) {
        if (isAtOrBelow(path, QLatin1String(tree)))
            return true;
    }
    // /lib, /lib32, /lib64, /libx32 and any other /lib* the distribution adds.
    const QString first = path.section(QLatin1Char('/'), 1, 1);
    // Any first component beginning with "lib" counts: "/lib64/x" yields "lib64".
    return first.startsWith(QLatin1String("lib"));
}

} // namespace

CleanerRootProblem judgeRoot(const QString &realPath, const QString &home,
                             const SafetyValidator &validator, bool customFolder)
{
    const QString path = SafetyValidator::standardized(realPath);
    if (path.isEmpty() || path == QLatin1String("/"))
        return CleanerRootProblem::filesystemRoot;
    if (path == home)
        return CleanerRootProblem::home;
    // A root that contains the home, such as "/home" for "/home/al", would reach every personal
    // file.
    if (isAtOrBelow(home, path))
        return CleanerRootProblem::homeAncestor;
    // Only custom folders are checked against system trees, so the fixed roots such as /tmp pass
    // here.
    if (customFolder && isSystemTree(path, home))
        return CleanerRootProblem::systemTree;
    // Judged as its own root, the folder is refused only by the rules about protected places.
    if (validator.judgeResolvedPath(path, {path}).reason ==
        SafetyValidator::reasonProtectedLocation())
        return CleanerRootProblem::protectedFolder;
    return CleanerRootProblem::none;
}

QString localizationKey(CleanerRootProblem problem)
{
    switch (problem) {
    case CleanerRootProblem::none:
        return {};
    case CleanerRootProblem::filesystemRoot:
        return QStringLiteral("cleaner.root.filesystemRoot");
    case CleanerRootProblem::home:
        return QStringLiteral("cleaner.root.home");
    case CleanerRootProblem::homeAncestor:
        return QStringLiteral("cleaner.root.homeAncestor");
    case CleanerRootProblem::protectedFolder:
        return QStringLiteral("cleaner.root.protectedFolder");
    case CleanerRootProblem::systemTree:
        return QStringLiteral("cleaner.root.systemTree");
    case CleanerRootProblem::symbolicLink:
        return QStringLiteral("cleaner.root.symbolicLink");
    }
    // Reached only for a value outside the listed cases; it yields no key.
    return {};
}

// not shown: the command line's and the journal's words; screens have their own keys.
QString englishText(CleanerRootProblem problem)
{
    switch (problem) {
    case CleanerRootProblem::none:
        return {};
    case CleanerRootProblem::filesystemRoot:
        return QStringLiteral("it is the root of the file system");
    case CleanerRootProblem::home:
        return QStringLiteral("it is your home folder");
    case CleanerRootProblem::homeAncestor:
        return QStringLiteral("your home folder lies inside it");
    case CleanerRootProblem::protectedFolder:
        return QStringLiteral("it is inside a protected personal folder");
    case CleanerRootProblem::systemTree:
        return QStringLiteral("it belongs to the system");
    case CleanerRootProblem::symbolicLink:
        return QStringLiteral("it is a symbolic link, which the cleaner does not follow");
    }
    // Like localizationKey, a value outside the listed cases yields empty text.
    return {};
}

} // namespace norv::cleaner
