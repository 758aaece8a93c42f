#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

namespace norv {

/**
 * Decides for one path whether the cleaner may delete it, and says why. Pure logic on path
 * texts; the only disk access is the resolution of symbolic links in rule 1. Any thread; the
 * tables are built at construction and never change.
 *
 * Rules, first match decides:
 *  1. the standardised path differs from its symlink-resolved path: "Symbolic link target
 *     outside direct path";
 *  2. a protected folder appears as a run of whole components: "Protected user location";
 *  3. a browser profile marker is a substring: "Browser profile area";
 *  4. the lower-cased path ends with a protected suffix: "Protected file type";
 *  5. a browser data marker is a substring: "Browser session data";
 *  6. the path equals a root or lies below it: allowed;
 *  7. otherwise "Outside allowlist".
 */
class SafetyValidator
{
public:
    struct Verdict
    {
        bool allowed = false;
        QString reason;
        bool operator==(const Verdict &) const = default;
    };

    /**
     * Remembers the last resolved parent folder, so judging many files of one folder resolves
     * the folder once and costs one lstat per file. Not shared between threads.
     */
    struct ResolutionCache
    {
        QString directParent;
        QString resolvedParent;
    };

    static QString reasonSymlink()
    {
        return QStringLiteral("Symbolic link target outside direct path");
    }
    static QString reasonProtectedLocation() { return QStringLiteral("Protected user location"); }
    static QString reasonBrowserProfile() { return QStringLiteral("Browser profile area"); }
    static QString reasonProtectedType() { return QStringLiteral("Protected file type"); }
    static QString reasonBrowserData() { return QStringLiteral("Browser session data"); }
    static QString reasonOutsideAllowlist() { return QStringLiteral("Outside allowlist"); }
    static QString reasonAllowed()
    {
        return QStringLiteral("Regenerable cache or temp file in allowlisted scope");
    }

    /** The fixed tables plus `userDirComponents`, the user's own XDG folders relative to home. */
    explicit SafetyValidator(const QStringList &userDirComponents = {});
    ~SafetyValidator();
    SafetyValidator(const SafetyValidator &);
    SafetyValidator &operator=(const SafetyValidator &);

    /** The protected folders, fixed ones first, then the user's XDG folders. */
    QStringList forbiddenPathComponents() const;
    static QStringList forbiddenSuffixes();
    static QStringList browserProfileMarkers();
    static QStringList browserDataMarkers();

    /** Every rule, rule 1 included. `cache` may be null. */
    Verdict isDeletionCandidateSafe(const QString &path, const QStringList &allowlistRoots,
                                    ResolutionCache *cache = nullptr) const;

    /**
     * Rules 2 to 7 only, for a standardised path the caller has proven free of symbolic links
     * (the scanner reached it by opening every folder with O_NOFOLLOW from a resolved root).
     */
    Verdict judgeResolvedPath(const QString &directPath, const QStringList &allowlistRoots) const;

    /**
     * What rules 2 to 7 say about the files of one folder, worked out once per folder so that
     * each file then costs only checks that involve its own name. Made by judgeFolder().
     */
    struct FolderVerdict
    {
        /** Every file of the folder is refused: a protected folder or a browser marker in the
         *  folder's own path, or the folder lies outside every root. */
        bool refusesAll = true;
        /** Some root lies below the folder: its files need the full rules. */
        bool needsFullRules = false;
        /** The folder's last components (UTF-8, no leading slash): long enough that every rule
         *  match that involves a file name lies within tail + "/" + name. */
        QByteArray tail;
        /** The folder's standardised path, and the roots it was judged with. */
        QString folder;
        QStringList roots;
    };

    /**
     * Judges the folder part of every path below `resolvedFolder`, a standardised path the
     * caller has proven free of symbolic links (as for judgeResolvedPath()).
     */
    FolderVerdict judgeFolder(const QString &resolvedFolder,
                              const QStringList &allowlistRoots) const;

    /**
     * Whether rules 2 to 7 allow the file `name` (one component, the file system's bytes) of a
     * judged folder: always the same answer as judgeResolvedPath(folder + "/" + name).allowed.
     * Pure and cheap for ASCII names; other names take the full rules.
     */
    bool allowsFile(const FolderVerdict &folder, QByteArrayView name) const;

    /** "." and ".." segments and repeated or trailing slashes removed; links not followed. */
    static QString standardized(const QString &path);

private:
    bool hasProtectedRun(QStringView direct) const;

    struct Tables;
    std::shared_ptr<const Tables> m_tables;
};

} // namespace norv
