/*
 * Checks LinuxProcessSignaller against real processes. It parses the start time out of a /proc
 * stat line, and it signals a process only while the pid, owner and start time still match. A
 * forked child that only pauses serves as the target, and the tests reap it themselves.
 * Non-positive pids, the test process itself and another user's process must be refused or
 * disallowed.
 */
#include "platform/linux/monitor/LinuxProcessSignaller.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace norv;

namespace {

/** A child that waits for signals; reaped by the test. */
pid_t startSleeper()
{
    // The child never leaves the pause loop, so it runs no test code and ends only when a signal
    // kills it. If fork fails, -1 comes back, which the caller's ASSERT_GT catches.
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;)
            ::pause();
    }
    return pid;
}

} // namespace

TEST(SystemMonitorSignaller, StartTimeIsFieldTwentyTwoAfterTheCommandName)
{
    // Fields count the pid as 1 and the command name as 2, so the state letter is field 3 and
    // 987654 lands on field 22. The second line parses right only if counting starts after the
    // last ')'.
    const std::pair<const char *, std::optional<quint64>> cases[] = {
        {"42 (bash) S 1 42 42 0 -1 4194560 1 2 3 4 5 6 7 8 20 0 1 0 987654 1000 10", 987654},
        // The command name may hold spaces and parentheses.
        {"43 (a) b (c)) R 1 43 43 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5555 1 1", 5555},
        {"44 (short) S 1 2 3", std::nullopt},
        {"no parenthesis at all", std::nullopt},
    };
    for (const auto &[line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(LinuxProcessSignaller::startTicksFromStat(QByteArray(line)), expected);
    }
}

TEST(SystemMonitorSignaller, SignalsOnlyTheSameOwnProcess)
{
    LinuxProcessSignaller signaller;
    const pid_t child = startSleeper();
    ASSERT_GT(child, 0);

    const std::optional<ProcessIdentity> identity = signaller.identify(child);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->uid, quint32(::getuid()));
    EXPECT_TRUE(signaller.mayAct(*identity));

    // A different start time means the pid now names another process: nothing is sent.
    ProcessIdentity reused = *identity;
    // Bumping the start time imitates a reused pid. The WNOHANG waitpid then returning 0 shows the
    // child is still alive, so no signal went out.
    reused.startTicks += 1;
    EXPECT_EQ(signaller.send(reused, ProcessSignal::kill), ProcessSignalResult::noSuchProcess);
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0);

    EXPECT_EQ(signaller.send(*identity, ProcessSignal::terminate), ProcessSignalResult::sent);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // Once reaped, the pid names no process, so identify fails and a send with the old identity
    // reports noSuchProcess.
    EXPECT_FALSE(signaller.identify(child));
    EXPECT_EQ(signaller.send(*identity, ProcessSignal::kill), ProcessSignalResult::noSuchProcess);
}

TEST(SystemMonitorSignaller, NeverSignalsGroupsOrNorvItself)
{
    LinuxProcessSignaller signaller;
    // Under kill(2), 0 and negative pids address a process group or every process, so each must be
    // refused before any lookup.
    for (qint32 pid : {0, -1, -2}) {
        EXPECT_FALSE(signaller.identify(pid));
        EXPECT_EQ(signaller.send(ProcessIdentity{pid, quint32(::getuid()), 0}, ProcessSignal::kill),
                  ProcessSignalResult::refused);
    }
    const std::optional<ProcessIdentity> self = signaller.identify(::getpid());
    ASSERT_TRUE(self);
    EXPECT_FALSE(signaller.mayAct(*self));
    EXPECT_EQ(signaller.send(*self, ProcessSignal::terminate), ProcessSignalResult::refused);
    ProcessIdentity someoneElses = *self;
    someoneElses.pid = 1;
    someoneElses.uid = quint32(::getuid()) + 1;
    EXPECT_FALSE(signaller.mayAct(someoneElses));
}
