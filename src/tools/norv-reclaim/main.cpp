// norv-reclaim: asks the kernel to give back cold file cache of the user's session cgroup
// (cgroup v2 memory.reclaim, Linux 5.19+) in small, bounded steps. It never writes
// /proc/sys/vm/drop_caches, whoever runs it: that evicts every cache of the whole machine.
//
// Standard output: key=value lines (cgroup, inactive_file, current_before, step, stop,
// current_after, released). Standard error: why nothing could be done.
// Exit status: 0 when the cgroup released memory; 1 when it released nothing; 2 without a cgroup
// v2 hierarchy for this process; 3 when none of the session's cgroups offers a writable
// memory.reclaim; 4 when a path on the way is a symbolic link, holds "..", or (on the live
// system) is not on the cgroup2 file system; 5 when the figures cannot be read; 64 on bad usage.
// --root DIR reads /proc and the cgroup tree below DIR (for tests on captured trees).

#include "core/monitor/MemoryReclaimSteps.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

using norv::MemoryReclaimSteps;

namespace {

enum ExitStatus {
    kReleased = 0,
    kNothingReleased = 1,
    kNoCgroupV2 = 2,
    kNoReclaimFile = 3,
    kUnsafePath = 4,
    kUnreadable = 5,
    kUsage = 64,
};

class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1)
        : m_fd(fd)
    {}
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The cgroup files the helper reads and writes.
constexpr const char *kReclaimFile = "memory.reclaim"; // not a text key: a cgroup file
constexpr const char *kCurrentFile = "memory.current"; // not a text key: a cgroup file
constexpr const char *kStatFile = "memory.stat";       // not a text key: a cgroup file

/** Set when an open met a symbolic link or a "." / ".." component; the run then stops. */
bool g_unsafe = false;

bool isSymlinkAt(int dir, const std::string &name)
{
    struct stat st
    {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

/**
 * Opens `relative` below the directory `dir` one component at a time, following no symbolic
 * link on the way (a link in a cgroup or /proc path would redirect a write to any file).
 */
UniqueFd openBelow(int dir, const std::string &relative, int flags)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part == "." || part == "..") {
            g_unsafe = true;
            errno = EINVAL;
            return UniqueFd();
        }
        if (!part.empty())
            parts.push_back(part);
        start = end + 1;
    }
    if (parts.empty())
        return UniqueFd(::fcntl(dir, F_DUPFD_CLOEXEC, 0));

    UniqueFd current(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; current && i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const int how = last ? flags : O_RDONLY | O_DIRECTORY;
        UniqueFd next(
            ::openat(current.get(), parts[i].c_str(), how | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        if (!next) {
            const int error = errno;
            if (error == ELOOP || isSymlinkAt(current.get(), parts[i]))
                g_unsafe = true;
            errno = error;
            return UniqueFd();
        }
        current = std::move(next);
    }
    return current;
}

bool readBelow(int dir, const std::string &relative, std::string &out)
{
    const UniqueFd fd = openBelow(dir, relative, O_RDONLY);
    if (!fd)
        return false;
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, std::size_t(n));
        if (out.size() > (1u << 20))
            return true; // no file read here is anywhere near this size
    }
}

std::optional<std::uint64_t> readCurrent(int cgroupDir)
{
    std::string text;
    if (!readBelow(cgroupDir, kCurrentFile, text))
        return std::nullopt;
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    while (end > text.data() && (end[-1] == '\n' || end[-1] == ' '))
        --end;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || stop == text.data())
        return std::nullopt;
    return value;
}

const char *outcomeName(MemoryReclaimSteps::StepOutcome outcome)
{
    switch (outcome) {
    case MemoryReclaimSteps::StepOutcome::done:
        return "done";
    case MemoryReclaimSteps::StepOutcome::refused:
        return "refused";
    case MemoryReclaimSteps::StepOutcome::failed:
        return "failed";
    }
    return "failed";
}

int refuseUnsafe(const std::string &what)
{
    std::fprintf(stderr,
                 "norv-reclaim: refusing %s: a symbolic link or a \"..\" is on the way, or the "
                 "directory is not on the cgroup2 file system\n",
                 what.c_str());
    return kUnsafePath;
}

} // namespace

int main(int argc, char **argv)
{
    std::string root;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            root = argv[++i];
        } else {
            std::fprintf(stderr, "usage: norv-reclaim [--root DIR]\n");
            return kUsage;
        }
    }
    const bool live = root.empty();
    const UniqueFd rootDir(
        ::open(live ? "/" : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (!rootDir) {
        std::fprintf(stderr, "norv-reclaim: cannot open %s: %s\n", live ? "/" : root.c_str(),
                     std::strerror(errno));
        return kUnreadable;
    }

    // /proc/self is itself a symbolic link; the live system is read through our own pid.
    const std::string proc = live ? "proc/" + std::to_string(::getpid()) : "proc/self";
    std::string cgroupText, mountinfoText;
    readBelow(rootDir.get(), proc + "/cgroup", cgroupText);
    readBelow(rootDir.get(), proc + "/mountinfo", mountinfoText);
    if (g_unsafe)
        return refuseUnsafe(proc);
    const std::optional<std::string> own = MemoryReclaimSteps::unifiedCgroupPath(cgroupText);
    const std::optional<std::string> mount = MemoryReclaimSteps::cgroup2Mount(mountinfoText);
    if (!own || !mount) {
        std::fprintf(stderr, "norv-reclaim: this system has no cgroup v2 hierarchy for the "
                             "process (cgroup v1 only); memory cannot be reclaimed this way\n");
        return kNoCgroupV2;
    }
    if (!MemoryReclaimSteps::isPlainAbsolutePath(*own))
        return refuseUnsafe("the cgroup path " + *own);
    if (!MemoryReclaimSteps::isPlainAbsolutePath(*mount))
        return refuseUnsafe("the cgroup2 mount point " + *mount);

    // The highest cgroup of the session that lets us ask for reclaim.
    UniqueFd cgroupDir;
    std::string chosen;
    for (const std::string &candidate : MemoryReclaimSteps::candidates(*own)) {
        UniqueFd dir = openBelow(rootDir.get(), *mount + candidate, O_RDONLY | O_DIRECTORY);
        if (dir && openBelow(dir.get(), kReclaimFile, O_WRONLY)) {
            cgroupDir = std::move(dir);
            chosen = candidate;
            break;
        }
        if (g_unsafe)
            return refuseUnsafe(*mount + candidate);
    }
    if (!cgroupDir) {
        std::fprintf(stderr, "norv-reclaim: no writable memory.reclaim in the cgroups of this "
                             "session (the kernel needs Linux 5.19 or later and the memory "
                             "controller)\n");
        return kNoReclaimFile;
    }
    struct statfs fs
    {};
    if (live && (::fstatfs(cgroupDir.get(), &fs) != 0 || fs.f_type != CGROUP2_SUPER_MAGIC))
        return refuseUnsafe(*mount + chosen);

    std::string statText;
    const bool statRead = readBelow(cgroupDir.get(), kStatFile, statText);
    const std::optional<std::uint64_t> inactiveFile =
        MemoryReclaimSteps::flatKey(statText, "inactive_file");
    const std::optional<std::uint64_t> before = readCurrent(cgroupDir.get());
    if (g_unsafe)
        return refuseUnsafe(*mount + chosen);
    if (!statRead || !inactiveFile || !before) {
        std::fprintf(stderr,
                     "norv-reclaim: cannot read memory.stat (inactive_file) and "
                     "memory.current of %s\n",
                     chosen.c_str());
        return kUnreadable;
    }
    std::printf("cgroup=%s\ninactive_file=%llu\ncurrent_before=%llu\n", chosen.c_str(),
                (unsigned long long)*inactiveFile, (unsigned long long)*before);

    const auto pressure = [&rootDir]() -> std::optional<double> {
        std::string text;
        if (!readBelow(rootDir.get(), "proc/pressure/memory", text))
            return std::nullopt; // a kernel without PSI: the byte limits still bound the run
        return MemoryReclaimSteps::someAvg10(text);
    };
    // "swappiness=0" keeps the reclaim on file pages (Linux 6.10+); older kernels reject the
    // key with EINVAL and get the plain byte count, bounded by the cold file cache all the same.
    bool fileOnlyKey = true;
    const auto write = [&](std::uint64_t bytes) {
        for (;;) {
            const std::string text =
                std::to_string(bytes) + (fileOnlyKey ? " swappiness=0" : std::string());
            const UniqueFd fd = openBelow(cgroupDir.get(), kReclaimFile, O_WRONLY);
            ssize_t n = -1;
            if (fd) {
                do {
                    n = ::write(fd.get(), text.data(), text.size());
                } while (n < 0 && errno == EINTR);
            }
            const int error = n < 0 ? errno : 0;
            if (error == EINVAL && fileOnlyKey && !g_unsafe) {
                fileOnlyKey = false;
                continue;
            }
            MemoryReclaimSteps::StepOutcome outcome = MemoryReclaimSteps::StepOutcome::done;
            if (error == EAGAIN)
                outcome = MemoryReclaimSteps::StepOutcome::refused;
            else if (error != 0)
                outcome = MemoryReclaimSteps::StepOutcome::failed;
            std::printf("step=%llu %s\n", (unsigned long long)bytes, outcomeName(outcome));
            if (outcome == MemoryReclaimSteps::StepOutcome::failed)
                std::fprintf(stderr, "norv-reclaim: writing %s/memory.reclaim failed: %s\n",
                             chosen.c_str(), std::strerror(error));
            return outcome;
        }
    };
    const MemoryReclaimSteps::Run run =
        MemoryReclaimSteps::run(*inactiveFile, *before, pressure, write);
    if (g_unsafe)
        return refuseUnsafe(*mount + chosen + "/memory.reclaim");

    const std::uint64_t after = readCurrent(cgroupDir.get()).value_or(*before);
    const std::uint64_t released = *before > after ? *before - after : 0;
    std::printf("stop=%s\ncurrent_after=%llu\nreleased=%llu\n",
                std::string(MemoryReclaimSteps::toString(run.stop)).c_str(),
                (unsigned long long)after, (unsigned long long)released);
    return released > 0 ? kReleased : kNothingReleased;
}
