#include "core/cleaner/CleanerScanner.h"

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

struct WalkContext
{
    const CleanerScanPlan &plan;
    CleanerCategory category;
    const QStringList &roots;
    const SafetyValidator &validator;
    const FileIdentitySet &openFiles;
    const std::atomic_bool *cancelled;
    uint owner;
    qint64 cutoffSeconds; // files modified after this are too young; INT64_MAX for no limit
    CleanerItemList &out;
};

void walkDirectory(WalkContext &context, int directoryFd, QByteArray &path, int depth,
                   bool insideLogFolder)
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
            const bool pruned =
                context.plan.skipBrowserProfiles &&
                context.validator.judgeResolvedPath(QFile::decodeName(path), context.roots)
                        .reason == SafetyValidator::reasonBrowserProfile();
            const int childFd = pruned ? -1
                                       : ::openat(directoryFd, name,
                                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0)
                walkDirectory(context, childFd, path, depth + 1,
                              insideLogFolder || isLogFolderName(QByteArrayView(name)));
            path.truncate(pathLength);
            continue;
        }
        if (type != DT_REG || !haveStatus)
            continue; // links, devices, sockets, fifos
        if (status.st_uid != context.owner)
            continue;
        const QByteArrayView nameView(name);
        if (!CleanerScanner::passesNameFilter(context.plan.nameFilter, nameView, insideLogFolder))
            continue;
        if (qint64(status.st_mtim.tv_sec) > context.cutoffSeconds)
            continue;
        if (status.st_size < 1)
            continue;
        const FileIdentity identity{quint64(status.st_dev), quint64(status.st_ino)};
        if (!context.openFiles.empty() && context.openFiles.count(identity) != 0)
            continue;
        if (!folderVerdict) {
            folderVerdict = context.validator.judgeFolder(
                path.isEmpty() ? QStringLiteral("/") : QFile::decodeName(path), context.roots);
        }
        if (!context.validator.allowsFile(*folderVerdict, nameView))
            continue;
        context.out.append(QByteArrayView(path), nameView, context.category, qint64(status.st_size),
                           identity.device, identity.inode);
    }
    ::closedir(directory);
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
    switch (category) {
    case CleanerCategory::userTempFiles:
        return {{m_locations.tempDirectory, 6, false, 0, Filter::none}};
    case CleanerCategory::userCaches:
        return {{m_locations.cacheHome, 8, true, 0, Filter::none}};
    case CleanerCategory::appTempFiles:
        return {{m_locations.sharedTempDirectory, 10, false, 0, Filter::none}};
    case CleanerCategory::diagnosticLogs:
        return {{m_locations.stateHome, 6, false, 14, Filter::logFiles}};
    case CleanerCategory::installerLeftovers:
        return {{m_locations.tempDirectory, 4, false, 0, Filter::installerPackages}};
    case CleanerCategory::devCaches: {
        QList<CleanerScanPlan> result;
        for (const QString &root : m_locations.devCacheRoots)
            result.append({root, 6, false, 0, Filter::none});
        return result;
    }
    case CleanerCategory::customLocations: {
        QList<CleanerScanPlan> result;
        for (const QString &root : customRoots)
            result.append({root, kCustomRootDepth, false, 0, Filter::none});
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
        enumerate(plan, category, roots, now, openFiles, cancelled, items);
    }
    return items;
}

void CleanerScanner::enumerate(const CleanerScanPlan &plan, CleanerCategory category,
                               const QStringList &roots, const QDateTime &now,
                               const FileIdentitySet &openFiles, const std::atomic_bool *cancelled,
                               CleanerItemList &out) const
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
    const qint64 cutoff = plan.minAgeDays > 0
                              ? now.toSecsSinceEpoch() - qint64(plan.minAgeDays) * 86400
                              : std::numeric_limits<qint64>::max();
    WalkContext context{plan,      category, roots,  m_validator, openFiles,
                        cancelled, m_owner,  cutoff, out};
    walkDirectory(context, rootFd, path, 1, false);
}

} // namespace norv
