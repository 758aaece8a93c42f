#pragma once

#include "core/base/ChildProcess.h"
#include "core/island/data/media/MediaStreamReader.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace norv {

class DiagnosticsSink;

/** The stream's state on its worker thread: the child process, the line reader, the restart
 *  timer. Every member is touched only on that thread; nothing on it waits for the child but
 *  shutdown(). */
class MediaStreamWorker : public QObject
{
    Q_OBJECT

public:
    MediaStreamWorker(std::function<std::optional<QString>()> locate,
                      ChildProcessFactory makeProcess, MediaStreamReader::CoverReader readCover,
                      DiagnosticsSink *diagnostics = nullptr);
    ~MediaStreamWorker() override;

    std::atomic<int> launches{0};

public slots:
    void launch();
    /** Kills a running adapter that stopped talking; it is launched again as after an exit. */
    void restartHung();
    void shutdown();

signals:
    void updated(const norv::MediaStreamUpdate &update);
    /** The adapter printed something (a heartbeat counts). */
    void heard();

private:
    void readOutput();
    void finished();
    void dropProcess();

    std::function<std::optional<QString>()> m_locate;
    ChildProcessFactory m_makeProcess;
    ChildProcess *m_process = nullptr;
    QTimer *m_restartTimer = nullptr;
    MediaStreamReader m_reader;
    QElapsedTimer m_runTime;
    std::chrono::milliseconds m_lastDelay{0};
    bool m_streakLogged = false;
    DiagnosticsSink *m_diagnostics = nullptr;
    bool m_launchFailureReported = false;
    bool m_stopping = false;
};

} // namespace norv
