#pragma once

// The arithmetic and the text parsing of the norv-reclaim helper, kept free of Qt and of any file
// access so that the helper compiles it on its own and tests run it on plain values.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

/** The steps of one reclaim of a cgroup's cold file cache, and the texts they are read from. */
class MemoryReclaimSteps
{
public:
    /** No single write to memory.reclaim asks for more than this. */
    static constexpr std::uint64_t kMaxStepBytes = 256ULL << 20;
    /** The reclaim stops once the "some avg10" memory pressure is above this (percent of time). */
    static constexpr double kMaxPressureAvg10 = 10.0;

    /** Bytes one reclaim may ask for at most: the cgroup's inactive file cache, and no more than a
     *  quarter of its memory.current. */
    static std::uint64_t budget(std::uint64_t inactiveFile, std::uint64_t current);

    /** What one write to memory.reclaim answered. */
    enum class StepOutcome {
        done,
        /** EAGAIN: the kernel reclaimed less than asked. */
        refused,
        /** Any other error. */
        failed,
    };

    /** Why the steps ended. */
    enum class Stop {
        /** The whole budget was asked for. */
        finished,
        /** The budget is 0: no cold file cache to give back. */
        nothingCold,
        /** Memory pressure rose above kMaxPressureAvg10 before a step. */
        pressure,
        refused,
        failed,
    };
    static std::string_view toString(Stop stop);

    struct Run
    {
        /** The byte counts asked for, in order, including the step that was refused or failed. */
        std::vector<std::uint64_t> steps;
        Stop stop = Stop::finished;
    };

    /**
     * Asks for the budget in steps of at most kMaxStepBytes. Before each step `pressure` gives the
     * current "some avg10" (nothing when it cannot be read, which does not stop the run); a reading
     * above kMaxPressureAvg10 ends the run before that step. `write` performs one step; the first
     * answer other than `done` ends the run.
     */
    static Run run(std::uint64_t inactiveFile, std::uint64_t current,
                   const std::function<std::optional<double>()> &pressure,
                   const std::function<StepOutcome(std::uint64_t bytes)> &write);

    /** The value of a key of a flat-keyed cgroup file ("inactive_file 123" lines of memory.stat).
     */
    static std::optional<std::uint64_t> flatKey(std::string_view text, std::string_view key);

    /** "some avg10" of a pressure file such as /proc/pressure/memory. */
    static std::optional<double> someAvg10(std::string_view pressureText);

    /** The cgroup v2 path ("0::" line) of /proc/PID/cgroup text; nothing without one. */
    static std::optional<std::string> unifiedCgroupPath(std::string_view procCgroupText);

    /** Where the cgroup2 file system is mounted, from /proc/PID/mountinfo text. */
    static std::optional<std::string> cgroup2Mount(std::string_view mountinfoText);

    /** True for an absolute path without "." or ".." components. */
    static bool isPlainAbsolutePath(std::string_view path);

    /**
     * The cgroups a reclaim may address, highest first: the own cgroup and its ancestors up to and
     * including the first user@UID.service or user-UID.slice on the way up (the user's session);
     * just the own cgroup when the path has neither. Never the root cgroup. Empty for a path that
     * is not plain (isPlainAbsolutePath).
     */
    static std::vector<std::string> candidates(std::string_view ownCgroupPath);
};

} // namespace norv
