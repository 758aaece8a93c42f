#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace norv {

/** Which signal the process table's context menu sends. */
enum class ProcessSignal {
    /** SIGTERM: asks the process to end. */
    terminate,
    /** SIGKILL: ends it at once. */
    kill
};

/** What became of a signal request. */
enum class ProcessSignalResult {
    sent,
    /** The process belongs to another user, or the kernel refused (EPERM). */
    notPermitted,
    /** The process ended, or its identifier now names another process. */
    noSuchProcess,
    /** Norv itself, or an identifier that names no single process (0 or below). */
    refused
};

/**
 * Who a process is at the moment it was picked: its identifier, owner and start time, so that a
 * signal sent later cannot reach another process that inherited the identifier meanwhile.
 */
struct ProcessIdentity
{
    qint32 pid = 0;
    quint32 uid = 0;
    /** The kernel's start time of the process (clock ticks since boot). */
    quint64 startTicks = 0;

    bool operator==(const ProcessIdentity &) const = default;
};

/**
 * Sends SIGTERM / SIGKILL to the user's own processes. Every call is one or two cheap system
 * calls (no waiting), so the main thread may call it.
 */
class ProcessSignaller
{
public:
    virtual ~ProcessSignaller() = default;

    /** The process as it is now; nothing when it is gone or unreadable. */
    virtual std::optional<ProcessIdentity> identify(qint32 pid) = 0;
    /** True when the process belongs to the user Norv runs as and is not Norv itself. */
    virtual bool mayAct(const ProcessIdentity &process) = 0;
    /**
     * Checks that `process` is still the same process (identifier and start time) and that it
     * may act on it, then sends the signal. Never signals a pid of 0 or below.
     */
    virtual ProcessSignalResult send(const ProcessIdentity &process, ProcessSignal signal) = 0;
};

} // namespace norv
