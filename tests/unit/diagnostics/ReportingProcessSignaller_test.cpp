/*
 * Checks that the reporting signaller passes send through to the wrapped signaller and returns its
 * result unchanged. For each send it reports exactly one diagnostics event, in the monitor
 * category, with the process id as the only argument. The key and level depend on the signal and
 * its outcome together.
 */
#include "core/diagnostics/ReportingProcessSignaller.h"
#include "unit/diagnostics/RecordingDiagnosticsSink.h"

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Stub that identifies any pid, permits every action, records each signal and answers with
// whatever answer holds.
class AnsweringSignaller : public ProcessSignaller
{
public:
    std::optional<ProcessIdentity> identify(qint32 pid) override
    {
        return ProcessIdentity{pid, 1000, 77};
    }
    bool mayAct(const ProcessIdentity &) override { return true; }
    ProcessSignalResult send(const ProcessIdentity &, ProcessSignal signal) override
    {
        sent << signal;
        return answer;
    }

    ProcessSignalResult answer = ProcessSignalResult::sent;
    QList<ProcessSignal> sent;
};

} // namespace

TEST(ReportingProcessSignaller, EverySignalAndItsOutcomeIsReportedAndPassedThrough)
{
    // Successes are info and are told apart by signal: terminate maps to processEnded and kill to
    // processKilled. Failures are warnings, and notPermitted and refused share processRefused.
    const struct
    {
        ProcessSignal signal;
        ProcessSignalResult answer;
        const char *key;
        DiagnosticsLevel level;
    } cases[] = {
        {ProcessSignal::terminate, ProcessSignalResult::sent, "diag.event.processEnded",
         DiagnosticsLevel::info},
        {ProcessSignal::kill, ProcessSignalResult::sent, "diag.event.processKilled",
         DiagnosticsLevel::info},
        {ProcessSignal::kill, ProcessSignalResult::noSuchProcess, "diag.event.processGone",
         DiagnosticsLevel::warning},
        {ProcessSignal::terminate, ProcessSignalResult::notPermitted, "diag.event.processRefused",
         DiagnosticsLevel::warning},
        {ProcessSignal::kill, ProcessSignalResult::refused, "diag.event.processRefused",
         DiagnosticsLevel::warning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        auto inner = std::make_shared<AnsweringSignaller>();
        inner->answer = c.answer;
        test::RecordingDiagnosticsSink sink;
        ReportingProcessSignaller signaller(inner, sink);
        // The stub's identity holds pid 4242, which must reappear as the event's argument.
        const ProcessIdentity process = *signaller.identify(4242);
        EXPECT_EQ(signaller.send(process, c.signal), c.answer);
        EXPECT_EQ(inner->sent, QList<ProcessSignal>{c.signal});
        const auto events = sink.events();
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.at(0).key, QLatin1String(c.key));
        EXPECT_EQ(events.at(0).level, c.level);
        EXPECT_EQ(events.at(0).category, NorvLogCategory::monitor);
        EXPECT_EQ(events.at(0).arguments, QVariantList{4242});
    }
}
