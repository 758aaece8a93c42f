// norv-fan-guard: reads "set <value>\t<path>", "clear\t<path>" and "quit" lines on stdin, which
// is a pipe held by Norv. When the pipe closes without "quit" (Norv exited or was killed), every
// path still set gets its value written back, so no fan stays under manual control unwatched.
// Standard output is Norv's lifeline to the guard: nothing is written to it, and its end-of-file
// when the guard exits tells Norv to start a new one.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_terminate = 0;

void onTerminate(int)
{
    g_terminate = 1;
}

bool writeValue(const std::string &path, const std::string &value)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (fd < 0)
        return false;
    const std::string text = value + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && ok;
}

} // namespace

int main()
{
    // A new session keeps the terminal's Ctrl+C and hang-up, meant for Norv, away from the guard.
    ::setsid();
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    struct sigaction action
    {};
    action.sa_handler = onTerminate;
    ::sigaction(SIGTERM, &action, nullptr);

    std::map<std::string, std::string> saved;
    std::string pending;
    char buf[4096];
    bool quit = false;
    while (!quit && !g_terminate) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buf, size_t(n));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (line == "quit") {
                quit = true;
            } else if (line.rfind("set ", 0) == 0) {
                const std::size_t tab = line.find('\t');
                if (tab != std::string::npos)
                    saved[line.substr(tab + 1)] = line.substr(4, tab - 4);
            } else if (line.rfind("clear\t", 0) == 0) {
                saved.erase(line.substr(6));
            }
        }
    }
    if (quit)
        return 0;
    int failures = 0;
    for (const auto &[path, value] : saved) {
        if (writeValue(path, value)) {
            std::fprintf(stderr, "norv-fan-guard: gave %s back (%s)\n", path.c_str(),
                         value.c_str());
        } else {
            std::fprintf(stderr, "norv-fan-guard: cannot restore %s: %s\n", path.c_str(),
                         std::strerror(errno));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
