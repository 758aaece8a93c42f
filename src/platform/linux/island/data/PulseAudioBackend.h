#pragma once

#include "core/island/data/audio/IslandAudioBackend.h"

#include <QMutex>

#include <atomic>

struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace norv {

/**
 * The sound server through libpulse (PulseAudio, or PipeWire's pulse server) on a threaded main
 * loop of its own. It subscribes to server, sink, source and source-output events, re-reads the
 * server after each (coalesced), and hands the finished model to the main thread, where model()
 * reads it without IPC. Without a server it keeps retrying every second and reports a model
 * that is not connected; a server that restarts is found again. The main thread never waits for
 * the server.
 */
class PulseAudioBackend final : public IslandAudioBackend
{
    Q_OBJECT

public:
    /** Connects to the default server ($PULSE_SERVER, else the user's runtime socket). */
    explicit PulseAudioBackend(QObject *parent = nullptr);
    ~PulseAudioBackend() override;

    static constexpr int kReconnectMs = 1000;

    AudioServerModel model() const override;
    void setDefaultSink(const QString &sinkName) override;
    /** Models handed over so far (tests and the benchmark). */
    int publishedModels() const { return m_published.load(); }

private:
    // All of these run on the PulseAudio thread.
    static void contextState(pa_context *context, void *self);
    static void subscription(pa_context *context, int type, quint32 index, void *self);
    void connectContext();
    void scheduleReconnect();
    void refresh();
    void partDone();
    void publish(const AudioServerModel &model);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_time_event *m_reconnect = nullptr;
    // The model being assembled on the PulseAudio thread.
    AudioServerModel m_building;
    int m_partsPending = 0;
    bool m_refreshAgain = false;
    bool m_shuttingDown = false;

    // The model of the main thread.
    AudioServerModel m_model;
    std::atomic<int> m_published{0};
};

} // namespace norv
