/*
 * Tests how the media transport sends a command: it runs an adapter child process and falls back
 * to a media key when the adapter fails, cannot start or runs past the send limit, then polls
 * after a delay. ScriptedChild plays each outcome synchronously inside start, so all timing comes
 * from the manual scheduler.
 */
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/island/data/media/IslandMediaTransport.h"

#include "support/ManualTime.h"

#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {

/** A child that does what its script says as soon as it is started. */
class ScriptedChild final : public ChildProcess
{
public:
    // succeeds and fails start and exit at once, cannotStart never starts, and hangs keeps running
    // until killed.
    enum class Outcome { succeeds, fails, cannotStart, hangs };

    ScriptedChild(Outcome outcome, QStringList *arguments, int *kills)
        : m_outcome(outcome)
        , m_arguments(arguments)
        , m_kills(kills)
    {}

    // Records the arguments for later checks; the program and the flag are ignored.
    void start(const QString &, const QStringList &arguments, bool) override
    {
        *m_arguments = arguments;
        switch (m_outcome) {
        case Outcome::succeeds:
            // Running is true only while started is emitted, and false again before the successful
            // exit.
            m_running = true;
            emit started();
            m_running = false;
            emit exited(true);
            break;
        case Outcome::fails:
            emit started();
            emit exited(false);
            break;
        case Outcome::cannotStart:
            emit failedToStart(QStringLiteral("No such file or directory"));
            break;
        case Outcome::hangs:
            m_running = true;
            emit started();
            break;
        }
    }
    QByteArray readOutput() override { return {}; }
    // Counts kills and reports an unsuccessful exit, as the transport expects from a killed child.
    void kill() override
    {
        ++*m_kills;
        m_running = false;
        emit exited(false);
    }
    void stop(std::chrono::milliseconds) override { m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    Outcome m_outcome;
    QStringList *m_arguments;
    int *m_kills;
    bool m_running = false;
};

} // namespace

TEST(IslandMediaTransport, TheAdapterCarriesTheCommandOrTheMediaKeyStandsIn)
{
    using Outcome = ScriptedChild::Outcome;
    struct Case
    {
        const char *name;
        Outcome outcome;
        bool viaAdapter;
        qint64 decidedAtMs;
        int kills;
    };
    // decidedAtMs is when the fallback is decided; only the hung adapter waits the full kSendLimit
    // and is killed once.
    const Case cases[] = {
        {"the adapter sends it", Outcome::succeeds, true, 0, 0},
        {"the adapter exits with an error", Outcome::fails, false, 0, 0},
        {"the adapter cannot be started", Outcome::cannotStart, false, 0, 0},
        {"the adapter hangs: killed at the limit", Outcome::hangs, false,
         IslandMediaTransport::kSendLimit.count(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualScheduler scheduler;
        QStringList arguments;
        int kills = 0;
        std::optional<qint64> keyAt, pollAt;
        // Supplies the adapter name, a factory for scripted children, and callbacks that record
        // when the media key is pressed and when polling happens; one entry is left null.
        IslandMediaTransport transport(
            scheduler,
            {[] { return std::optional(QStringLiteral("adapter")); },
             [&] { return std::make_unique<ScriptedChild>(c.outcome, &arguments, &kills); },
             [&](MediaCommand) { keyAt = scheduler.monotonicNow().count(); }, nullptr,
             [&] { pollAt = scheduler.monotonicNow().count(); }});
        std::optional<bool> carried;
        QObject::connect(&transport, &IslandMediaTransport::commandFinished,
                         [&](MediaCommand command, bool viaAdapter) {
                             EXPECT_EQ(command, MediaCommand::nextTrack);
                             carried = viaAdapter;
                         });

        transport.skipForward();
        // Advancing past limit plus poll delay lets every outcome run to its end, including the
        // kill and the poll that follows it.
        scheduler.advance(IslandMediaTransport::kSendLimit + IslandMediaTransport::kPollDelay);

        ASSERT_TRUE(carried.has_value());
        EXPECT_EQ(*carried, c.viaAdapter);
        // The media key fires only when the adapter did not carry the command, at the moment of
        // that decision.
        EXPECT_EQ(keyAt, c.viaAdapter ? std::nullopt : std::optional(c.decidedAtMs));
        // The poll follows each decision by kPollDelay, whether the adapter or the key carried the
        // command.
        EXPECT_EQ(pollAt, c.decidedAtMs + IslandMediaTransport::kPollDelay.count());
        EXPECT_EQ(kills, c.kills);
        // Every outcome gets the same next-track arguments, so the arguments never depend on how
        // the child behaves.
        EXPECT_EQ(arguments, IslandMediaRemoteStream::sendCommandArguments(4));
    }
}
