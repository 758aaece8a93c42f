/*
 * Reads the kernel texts a reclaim needs and plans the reclaim on plain strings and numbers.
 * unifiedCgroupPath and cgroup2Mount locate the process's cgroup, and candidates lists which
 * cgroups along its path may be addressed. flatKey and someAvg10 read memory.stat and pressure
 * figures. run splits the budget into capped writes and checks pressure before each one. All
 * reading and writing of files is left to the callers, through the pressure and write callbacks.
 */
#include "core/monitor/MemoryReclaimSteps.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace norv {

namespace {

/** The lines of a text, without their line ends. */
std::vector<std::string_view> lines(std::string_view text)
{
    // A trailing newline adds no empty last line, but "a\n\nb" still yields an empty middle line.
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

/** The whitespace-separated fields of one line. */
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // Runs of spaces and tabs count as one separator, and leading or trailing blanks yield no
    // empty field.
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

/** mountinfo writes space, tab, newline and backslash as a backslash and three octal digits. */
std::string unescapeMountField(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must be present and octal, so "\040" becomes a space; a shorter or
        // non-octal sequence is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                // For "\134": 1×64 + 3×8 + 4 = 92, the backslash.
                out.push_back(
                    char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

bool isSessionLevel(std::string_view name)
{
    // The name must be longer than prefix and suffix together, so "user@.service" with nothing
    // between them does not count.
    const auto between = [name](std::string_view prefix, std::string_view suffix) {
        return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
               name.ends_with(suffix);
    };
    return between("user@", ".service") || between("user-", ".slice");
}

} // namespace

std::uint64_t MemoryReclaimSteps::budget(std::uint64_t inactiveFile, std::uint64_t current)
{
    // Inactive file cache of 3 GiB in a cgroup at 8 GiB gives 2 GiB; with 1 GiB inactive the
    // result is 1 GiB.
    return std::min(inactiveFile, current / 4);
}

std::string_view MemoryReclaimSteps::toString(Stop stop)
{
    switch (stop) {
    case Stop::finished:
        return "finished";
    case Stop::nothingCold:
        return "nothing-cold";
    case Stop::pressure:
        return "pressure";
    case Stop::refused:
        return "refused";
    case Stop::failed:
        return "failed";
    }
    return "failed";
}

MemoryReclaimSteps::Run
MemoryReclaimSteps::run(std::uint64_t inactiveFile, std::uint64_t current,
                        const std::function<std::optional<double>()> &pressure,
                        const std::function<StepOutcome(std::uint64_t bytes)> &write)
{
    Run result;
    const std::uint64_t total = budget(inactiveFile, current);
    // With no inactive file cache, or memory.current under 4 bytes, the run ends before any
    // pressure read or write.
    if (total == 0) {
        result.stop = Stop::nothingCold;
        return result;
    }
    std::uint64_t asked = 0;
    while (asked < total) {
        // The 10 s average lags behind the writes, so it is read afresh before every step.
        const std::optional<double> avg10 = pressure();
        if (avg10 && *avg10 > kMaxPressureAvg10) {
            result.stop = Stop::pressure;
            return result;
        }
        // A budget of 600 MiB gives steps of 256, 256 and 88 MiB.
        const std::uint64_t step = std::min(kMaxStepBytes, total - asked);
        // The step is recorded before the write, so a refused or failed step still appears in
        // steps.
        result.steps.push_back(step);
        asked += step;
        switch (write(step)) {
        case StepOutcome::done:
            break;
        case StepOutcome::refused:
            result.stop = Stop::refused;
            return result;
        case StepOutcome::failed:
            result.stop = Stop::failed;
            return result;
        }
    }
    result.stop = Stop::finished;
    return result;
}

std::optional<std::uint64_t> MemoryReclaimSteps::flatKey(std::string_view text,
                                                         std::string_view key)
{
    for (std::string_view line : lines(text)) {
        const std::vector<std::string_view> f = fields(line);
        // Only lines of exactly two fields match, and the first line with the key decides: an
        // unreadable number there gives nothing, even if a later line has the same key.
        if (f.size() != 2 || f[0] != key)
            continue;
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), value);
        // The whole field must be digits, so "12kB" or "-5" gives nothing.
        if (error == std::errc() && end == f[1].data() + f[1].size())
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> MemoryReclaimSteps::someAvg10(std::string_view pressureText)
{
    for (std::string_view line : lines(pressureText)) {
        const std::vector<std::string_view> f = fields(line);
        if (f.empty() || f[0] != "some")
            continue;
        // A "some" line without an avg10 field lets later lines be tried.
        for (std::string_view field : f) {
            if (!field.starts_with("avg10="))
                continue;
            const std::string number(field.substr(6));
            char *end = nullptr;
            // The kernel always prints a dot, whatever the locale; strtod in the "C" locale of a
            // helper without setlocale reads it.
            const double value = std::strtod(number.c_str(), &end);
            // An empty number, trailing characters, a negative value or NaN gives nothing; the
            // negated comparison also catches NaN.
            if (number.empty() || end != number.c_str() + number.size() || !(value >= 0))
                return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> MemoryReclaimSteps::unifiedCgroupPath(std::string_view procCgroupText)
{
    for (std::string_view line : lines(procCgroupText)) {
        // Everything after "0::" is the path: "0::/user.slice" gives "/user.slice".
        if (line.starts_with("0::"))
            return std::string(line.substr(3));
    }
    return std::nullopt;
}

std::optional<std::string> MemoryReclaimSteps::cgroup2Mount(std::string_view mountinfoText)
{
    for (std::string_view line : lines(mountinfoText)) {
        const std::vector<std::string_view> f = fields(line);
        // Optional fields end with "-"; the file system type follows it.
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        // Field 4 is the mount point: "35 24 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw" gives
        // "/sys/fs/cgroup".
        if (f.size() > 4 && dash != f.end() && dash + 1 != f.end() && dash[1] == "cgroup2")
            return unescapeMountField(f[4]);
    }
    return std::nullopt;
}

bool MemoryReclaimSteps::isPlainAbsolutePath(std::string_view path)
{
    if (!path.starts_with('/'))
        return false;
    // Empty components, as in "//a", pass; only "." and ".." are refused.
    std::string_view rest = path.substr(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

std::vector<std::string> MemoryReclaimSteps::candidates(std::string_view ownCgroupPath)
{
    if (!isPlainAbsolutePath(ownCgroupPath))
        return {};
    std::vector<std::string> upward;
    std::string path(ownCgroupPath);
    // Trailing slashes are stripped so that "/a/b/" walks like "/a/b".
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    bool sawSession = false;
    // The loop ends on "/", so the root cgroup is never a candidate.
    while (path.size() > 1) {
        const std::size_t slash = path.rfind('/');
        const std::string_view name = std::string_view(path).substr(slash + 1);
        // A doubled slash leaves an empty name, which adds no candidate and is cut like any other
        // component.
        if (!name.empty())
            upward.push_back(path);
        if (isSessionLevel(name)) {
            sawSession = true;
            break;
        }
        // Cuts the last component: "/a/b" becomes "/a", and "/a" becomes "/", which ends the loop.
        path.erase(slash == 0 ? 1 : slash);
    }
    // Without a session cgroup on the way up, only the own cgroup (the first one pushed) is kept.
    if (!sawSession && upward.size() > 1)
        upward.resize(1);
    std::reverse(upward.begin(), upward.end());
    return upward;
}

} // namespace norv
