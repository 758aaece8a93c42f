/*
 * Wraps a ProcessSignaller. identify() and mayAct() pass straight through. send() forwards the
 * signal, reports the outcome to the diagnostics sink under the monitor category, then returns the
 * wrapped result unchanged.
 */
#include "core/diagnostics/ReportingProcessSignaller.h"

#include "core/diagnostics/DiagnosticsSink.h"

namespace norv {

ReportingProcessSignaller::ReportingProcessSignaller(std::shared_ptr<ProcessSignaller> signaller,
                                                     DiagnosticsSink &sink)
    : m_signaller(std::move(signaller))
    , m_sink(sink)
{}

std::optional<ProcessIdentity> ReportingProcessSignaller::identify(qint32 pid)
{
    return m_signaller->identify(pid);
}

bool ReportingProcessSignaller::mayAct(const ProcessIdentity &process)
{
    return m_signaller->mayAct(process);
}

ProcessSignalResult ReportingProcessSignaller::send(const ProcessIdentity &process,
                                                    ProcessSignal signal)
{
    const ProcessSignalResult result = m_signaller->send(process, signal);
    // Only a kill is told apart; every other successfully sent signal is reported as an ended
    // process.
    const bool kill = signal == ProcessSignal::kill;
    switch (result) {
    case ProcessSignalResult::sent:
        // The pid is the only argument; it is an integer, so the store passes it through without
        // bounding.
        m_sink.report(DiagnosticsLevel::info, NorvLogCategory::monitor,
                      kill ? QStringLiteral("diag.event.processKilled")
                           : QStringLiteral("diag.event.processEnded"),
                      {process.pid});
        break;
    case ProcessSignalResult::noSuchProcess:
        m_sink.report(DiagnosticsLevel::warning, NorvLogCategory::monitor,
                      QStringLiteral("diag.event.processGone"), {process.pid});
        break;
    case ProcessSignalResult::notPermitted:
    // Both outcomes share one warning text, so the log does not tell them apart.
    case ProcessSignalResult::refused:
        m_sink.report(DiagnosticsLevel::warning, NorvLogCategory::monitor,
                      QStringLiteral("diag.event.processRefused"), {process.pid});
        break;
    }
    return result;
}

} // namespace norv
