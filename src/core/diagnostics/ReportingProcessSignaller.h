#pragma once

#include "core/monitor/ProcessSignaller.h"

#include <memory>

namespace norv {

class DiagnosticsSink;

/**
 * A ProcessSignaller that reports every signal it sends, or could not send, to the diagnostics
 * log, and otherwise does what the one it wraps does. Same threads as the wrapped signaller.
 */
class ReportingProcessSignaller final : public ProcessSignaller
{
public:
    /** `sink` must outlive this object. */
    ReportingProcessSignaller(std::shared_ptr<ProcessSignaller> signaller, DiagnosticsSink &sink);

    std::optional<ProcessIdentity> identify(qint32 pid) override;
    bool mayAct(const ProcessIdentity &process) override;
    ProcessSignalResult send(const ProcessIdentity &process, ProcessSignal signal) override;

private:
    std::shared_ptr<ProcessSignaller> m_signaller;
    DiagnosticsSink &m_sink;
};

} // namespace norv
