#include "core/cleaner/CleanerScanner.h"

#include <QHash>

#include <algorithm>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

constexpr int kCustomRootDepth = 14;

bool isLogFolderName(QByteArrayView name)
{
    return name == "log" || name == "logs";
}

// A more specific category's hold on the folder being walked: files it would list are its own.
struct Claim
{
    CleanerScanPlan::NameFilter filter;
    bool insideLogFolder;
};

struct WalkContext
{
    const CleanerScanPlan &plan;
    CleanerCategory category;
    const QStringList &roots;
    const SafetyValidator &validator;
    const FileIdentitySet &openFiles;
    const std::atomic_bool *cancelled;
    uint owner;
    qint64 cutoffSeconds;   // files modified after this are too young; INT64_MAX for no limit
    qint64 untouchedCutoff; // files modified or changed after this are too young
    quint64 rootDevice;
    const QSet<QByteArray> &exclusions;
    // Roots of more specific categories, by path: entering one hands its files to that category.
    const QHash<QByteArray, CleanerScanPlan::NameFilter> &claimRoots;
    CleanerItemList &out;
};

bool claimedByName(const QList<Claim> &claims, QByteArrayView name)
{
    for (const Claim &claim : claims) {
        if (CleanerScanner::passesNameFilter(claim.filter, name, claim.insideLogFolder))
            return true;
    }
    return false;
}

bool claimsAll(const QList<Claim> &claims)
{
    for (const Claim &claim : claims) {
        if (claim.filter == CleanerScanPlan::NameFilter::none)
            return true;
    }
    return false;
}

void walkDirectory(WalkContext &context, int directoryFd, QByteArray &path, int depth,
                   bool insideLogFolder, const QList<Claim> &claims)
{
    DIR *directory = ::fdopendir(directoryFd);
    if (directory == nullptr) {
        ::close(directoryFd);
        return;
    }
    const qsizetype pathLength = path.size();
    // The folder part of every file here is judged once, when the first candidate turns up;
    // each file then costs only the checks that involve its own name.
    std::optional<SafetyValidator::FolderVerdict> folderVerdict;
    while (const dirent *entry = ::readdir(directory)) {
        if (context.cancelled != nullptr && context.cancelled->load(std::memory_order_relaxed))
            break;
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue; // hidden, and "." / ".."
        if (depth > context.plan.maxDepth)
            break; // every entry here is too deep

        unsigned char type = entry->d_type;
        struct stat status;
        bool haveStatus = false;
        if (type == DT_UNKNOWN || type == DT_REG) {
            if (::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            haveStatus = true;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR) {
            if (depth >= context.plan.maxDepth)
                continue; // its entries would lie beyond the depth limit
            path.append('/').append(name);
            QList<Claim> childClaims = claims;
            const bool logFolder = isLogFolderName(QByteArrayView(name));
            for (Claim &claim : childClaims)
                claim.insideLogFolder = claim.insideLogFolder || logFolder;
            if (const auto claimed = context.claimRoots.constFind(path);
                claimed != context.claimRoots.cend())
                childClaims.append({claimed.value(), false});
            const bool pruned =
                claimsAll(childClaims) ||
                (!context.exclusions.isEmpty() && context.exclusions.contains(path)) ||
                (context.plan.skipBrowserProfiles &&
                 context.validator.judgeResolvedPath(QFile::decodeName(path), context.roots)
                         .reason == SafetyValidator::reasonBrowserProfile());
            int childFd = pruned ? -1
                                 : ::openat(directoryFd, name,
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                // Another file system mounted here (a network share, a USB disk, a tmpfs) is
                // not the root's: it is left alone, as find -xdev does.
                struct stat childStatus;
                if (::fstat(childFd, &childStatus) != 0 ||
                    quint64(childStatus.st_dev) != context.rootDevice) {
                    ::close(childFd);
                    childFd = -1;
                }
            }
            if (childFd >= 0)
                walkDirectory(context, childFd, path, depth + 1, insideLogFolder || logFolder,
                              childClaims);
            path.truncate(pathLength);
            continue;
        }
        if (type != DT_REG || !haveStatus)
            continue; // links, devices, sockets, fifos
        if (status.st_uid != context.owner)
            continue;
        if (quint64(status.st_dev) != context.rootDevice)
            continue; // a file mounted over an entry
        const QByteArrayView nameView(name);
        if (!CleanerScanner::passesNameFilter(context.plan.nameFilter, nameView, insideLogFolder))
            continue;
        if (!claims.isEmpty() && claimedByName(claims, nameView))
            continue; // a more specific category lists it
        if (qint64(status.st_mtim.tv_sec) > context.cutoffSeconds)
            continue;
        if (qint64(status.st_mtim.tv_sec) > context.untouchedCutoff ||
            qint64(status.st_ctim.tv_sec) > context.untouchedCutoff)
            continue;
        if (status.st_size < 1)
            continue;
        const FileIdentity identity{quint64(status.st_dev), quint64(status.st_ino)};
        if (!context.openFiles.empty() && context.openFiles.count(identity) != 0)
            continue;
        if (!context.exclusions.isEmpty()) {
            path.append('/').append(name);
            const bool excluded = context.exclusions.contains(path);
            path.truncate(pathLength);
            if (excluded)
                continue;
        }
        if (!folderVerdict) {
            folderVerdict = context.validator.judgeFolder(
                path.isEmpty() ? QStringLiteral("/") : QFile::decodeName(path), context.roots);
        }
        if (!context.validator.allowsFile(*folderVerdict, nameView))
            continue;
        context.out.append(QByteArrayView(path), nameView, context.category, qint64(status.st_size),
                           identity.device, identity.inode, qint64(status.st_mtim.tv_sec),
                           status.st_nlink > 1);
    }
    ::closedir(directory);
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || folder == QLatin1String("/") ||
           path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

CleanerScanner::CleanerScanner(CleanerLocations locations, SafetyValidator validator, uint owner)
    : m_locations(std::move(locations))
    , m_validator(std::move(validator))
    , m_owner(owner)
{}

QList<CleanerScanPlan> CleanerScanner::plans(CleanerCategory category,
                                             const QStringList &customRoots) const
{
    using Filter = CleanerScanPlan::NameFilter;
    // A root the locations skipped is empty: its category then has nothing to walk there.
    const auto one = [](const CleanerScanPlan &plan) {
        return plan.root.isEmpty() ? QList<CleanerScanPlan>{} : QList<CleanerScanPlan>{plan};
    };
    switch (category) {
    case CleanerCategory::userTempFiles:
        return one({m_locations.tempDirectory, 6, false, 0, Filter::none, m_tempMinimumAge});
    case CleanerCategory::userCaches:
        return one({m_locations.cacheHome, 8, true, 0, Filter::none});
    case CleanerCategory::appTempFiles:
        return one({m_locations.sharedTempDirectory, 10, false, 0, Filter::none, m_tempMinimumAge});
    case CleanerCategory::diagnosticLogs:
        return one({m_locations.stateHome, 6, false, 14, Filter::logFiles});
    case CleanerCategory::installerLeftovers:
        return one(
            {m_locations.tempDirectory, 4, false, 0, Filter::installerPackages, m_tempMinimumAge});
    case CleanerCategory::devCaches: {
        QList<CleanerScanPlan> result;
        for (const QString &root : m_locations.devCacheRoots) {
            if (!root.isEmpty())
                result.append({root, 6, false, 0, Filter::none});
        }
        return result;
    }
    case CleanerCategory::customLocations: {
        // A folder inside another added folder is walked as part of that one, never twice.
        QList<CleanerScanPlan> result;
        for (const QString &root : customRoots) {
            bool nested = false;
            for (const QString &other : customRoots) {
                if (other != root && isAtOrBelow(root, other))
                    nested = true;
            }
            if (!nested && !root.isEmpty() &&
                std::none_of(result.cbegin(), result.cend(),
                             [&](const CleanerScanPlan &plan) { return plan.root == root; }))
                result.append({root, kCustomRootDepth, false, 0, Filter::none});
        }
        return result;
    }
    }
    return {};
}

bool CleanerScanner::passesNameFilter(CleanerScanPlan::NameFilter filter, QByteArrayView name,
                                      bool insideLogFolder)
{
    switch (filter) {
    case CleanerScanPlan::NameFilter::none:
        return true;
    case CleanerScanPlan::NameFilter::installerPackages:
        return name.endsWith(".deb") || name.endsWith(".rpm");
    case CleanerScanPlan::NameFilter::logFiles: {
        if (insideLogFolder || name.endsWith(".log") || name.endsWith(".log.gz") ||
            name.endsWith(".log.old"))
            return true;
        // Rotated logs: "x.log.1", "x.log.12".
        qsizetype end = name.size();
        qsizetype digits = 0;
        while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') {
            --end;
            ++digits;
        }
        return digits > 0 && name.first(end).endsWith(".log.");
    }
    }
    return false;
}

CleanerItemList CleanerScanner::scanCategory(CleanerCategory category, const QStringList &roots,
                                             const QStringList &customRoots, const QDateTime &now,
                                             const FileIdentitySet &openFiles,
                                             const std::atomic_bool *cancelled) const
{
    CleanerItemList items;
    for (const CleanerScanPlan &plan : plans(category, customRoots)) {
        if (cancelled != nullptr && cancelled->load())
            break;
        enumerate(plan, category, roots, now, openFiles, cancelled, items, customRoots);
    }
    return items;
}

void CleanerScanner::enumerate(const CleanerScanPlan &plan, CleanerCategory category,
                               const QStringList &roots, const QDateTime &now,
                               const FileIdentitySet &openFiles, const std::atomic_bool *cancelled,
                               CleanerItemList &out, const QStringList &customRoots) const
{
    const QString root = SafetyValidator::standardized(plan.root);
    if (root.isEmpty() || !root.startsWith(QLatin1Char('/')))
        return;
    // A root reached through a symbolic link yields nothing: every file below it would be
    // refused as redirected, and the walk must never start from a followed link.
    if (CleanerLocations::realPath(root) != root)
        return;
    QByteArray path = QFile::encodeName(root);
    const int rootFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd < 0)
        return;
    if (path == "/")
        path.clear(); // children are "/name", not "//name"
    struct stat rootStatus;
    if (::fstat(rootFd, &rootStatus) != 0) {
        ::close(rootFd);
        return;
    }
    const qint64 cutoff = plan.minAgeDays > 0
                              ? now.toSecsSinceEpoch() - qint64(plan.minAgeDays) * 86400
                              : std::numeric_limits<qint64>::max();
    const qint64 untouchedCutoff = plan.minUntouchedSeconds > 0
                                       ? now.toSecsSinceEpoch() - plan.minUntouchedSeconds
                                       : std::numeric_limits<qint64>::max();

    // What other categories hold: a root deeper than this one owns what lies below it (entered
    // as the walk meets it); a root equal to this one owns what its filter takes when its
    // category comes first in the ownership order (in force from the start).
    QHash<QByteArray, CleanerScanPlan::NameFilter> claimRoots;
    QList<Claim> claims;
    const QList<CleanerCategory> order = ownershipOrder();
    for (CleanerCategory other : order) {
        if (other == category)
            continue;
        const bool comesFirst = order.indexOf(other) < order.indexOf(category);
        for (const CleanerScanPlan &otherPlan : plans(other, customRoots)) {
            const QString otherRoot = SafetyValidator::standardized(otherPlan.root);
            if (otherRoot.isEmpty())
                continue;
            if (otherRoot == root) {
                if (comesFirst)
                    claims.append({otherPlan.nameFilter, false});
            } else if (isAtOrBelow(otherRoot, root)) {
                claimRoots.insert(QFile::encodeName(otherRoot), otherPlan.nameFilter);
            }
        }
    }
    if (claimsAll(claims)) {
        ::close(rootFd);
        return; // the whole root is a more specific category's
    }
    WalkContext context{
        plan,         category,   roots,  m_validator,     openFiles,
        cancelled,    m_owner,    cutoff, untouchedCutoff, quint64(rootStatus.st_dev),
        m_exclusions, claimRoots, out};
    walkDirectory(context, rootFd, path, 1, false, claims);
}

void CleanerScanner::setExclusions(const QStringList &paths)
{
    m_exclusions.clear();
    for (const QString &path : paths) {
        const QString clean = SafetyValidator::standardized(path);
        if (clean.startsWith(QLatin1Char('/')))
            m_exclusions.insert(QFile::encodeName(clean));
    }
}

QList<CleanerCategory> CleanerScanner::ownershipOrder()
{
    return {CleanerCategory::installerLeftovers, CleanerCategory::devCaches,
            CleanerCategory::diagnosticLogs,     CleanerCategory::userTempFiles,
            CleanerCategory::userCaches,         CleanerCategory::appTempFiles,
            CleanerCategory::customLocations};
}

std::optional<CleanerCategory> CleanerScanner::ownerOf(const QString &folder, QByteArrayView name,
                                                       const QStringList &customRoots) const
{
    // The deepest root that holds the file and whose filter takes it; on equal roots the
    // ownership order decides.
    const QString direct = SafetyValidator::standardized(folder);
    std::optional<CleanerCategory> owner;
    qsizetype ownerDepth = -1;
    for (CleanerCategory category : ownershipOrder()) {
        for (const CleanerScanPlan &plan : plans(category, customRoots)) {
            const QString root = SafetyValidator::standardized(plan.root);
            if (root.isEmpty() || !isAtOrBelow(direct, root) || root.size() <= ownerDepth)
                continue;
            bool logFolder = false;
            for (const QString &part :
                 direct.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts))
                logFolder = logFolder || isLogFolderName(QFile::encodeName(part));
            if (passesNameFilter(plan.nameFilter, name, logFolder)) {
                owner = category;
                ownerDepth = root.size();
            }
        }
    }
    return owner;
}

} // namespace norv
