// norv-reclaim: asks the kernel to reclaim memory from the caller's own cgroup v2 subtree
// (memory.reclaim, Linux 5.19+) and, when allowed, drops clean page caches.
// Exit status: 0 when at least one of the two happened; 2 without a cgroup v2 for this process;
// 3 when no cgroup of this process offers a writable memory.reclaim and caches cannot be dropped.
// --root DIR reads /proc and the cgroup tree below DIR (for tests on captured trees).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** Writes text; returns 0 or the errno of the failure. */
int writeFile(const std::string &path, const std::string &text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const ssize_t n = ::write(fd, text.data(), text.size());
    const int error = n < 0 ? errno : 0;
    ::close(fd);
    return error;
}

/** The mount point of the cgroup2 file system, from mountinfo; empty when there is none. */
std::string cgroup2Mount(const std::string &root)
{
    std::istringstream lines(readFile(root + "/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        for (std::size_t i = 0; i + 1 < f.size(); ++i) {
            if (f[i] == "-" && f[i + 1] == "cgroup2" && f.size() > 4)
                return f[4];
        }
    }
    return {};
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
            return 64;
        }
    }

    // Clean caches go first: with the rights, this frees the most and costs nothing to redo.
    bool droppedCaches = false;
    if (::geteuid() == 0 || !root.empty())
        droppedCaches = writeFile(root + "/proc/sys/vm/drop_caches", "1") == 0;

    std::string ownPath;
    std::istringstream lines(readFile(root + "/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("0::", 0) == 0)
            ownPath = line.substr(3);
    }
    const std::string mount = cgroup2Mount(root);
    if (ownPath.empty() || mount.empty()) {
        if (droppedCaches)
            return 0;
        std::fprintf(stderr, "norv-reclaim: this system has no cgroup v2 hierarchy for the "
                             "process (cgroup v1 only); memory cannot be reclaimed this way\n");
        return 2;
    }

    // The highest cgroup of our own subtree that lets us ask for reclaim: for a desktop session
    // that is the user's service manager (user@UID.service), which holds every app of the user.
    std::string chosen;
    for (std::string path = ownPath;;) {
        const std::string file = root + mount + (path == "/" ? "" : path) + "/memory.reclaim";
        if (::access(file.c_str(), W_OK) == 0)
            chosen = path;
        if (path == "/" || path.empty())
            break;
        const std::size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    if (chosen.empty()) {
        if (droppedCaches)
            return 0;
        std::fprintf(stderr, "norv-reclaim: no writable memory.reclaim in this process's cgroups "
                             "(the kernel needs Linux 5.19 or later and the memory controller)\n");
        return 3;
    }

    const std::string dir = root + mount + (chosen == "/" ? "" : chosen);
    unsigned long long current = 0;
    std::istringstream(readFile(dir + "/memory.current")) >> current;
    if (current == 0)
        current = 1ULL << 30;
    const int error = writeFile(dir + "/memory.reclaim", std::to_string(current));
    // EAGAIN means the kernel reclaimed less than asked, which is still a reclaim.
    if (error != 0 && error != EAGAIN) {
        if (droppedCaches)
            return 0;
        std::fprintf(stderr, "norv-reclaim: writing %s/memory.reclaim failed: %s\n", dir.c_str(),
                     std::strerror(error));
        return 1;
    }
    return 0;
}
