/*
 * Watches the sound server through libpulse, loaded at run time, and keeps an AudioServerModel of
 * default devices, sinks, sources and recording streams. The constructor starts a threaded main
 * loop and begins connecting a context; once it is READY the context subscribes to server, sink,
 * source and source-output events, and each event calls refresh, which issues four queries whose
 * callbacks fill m_building and count down through partDone. The finished model is posted to the
 * object's own thread, where model() reads it. A failed or ended context empties the model and a
 * new connection is tried after kReconnectMs.
 */
#include "platform/linux/island/data/PulseAudioBackend.h"

#include "core/base/NorvLogger.h"

#include <pulse/pulseaudio.h>

#include <QLibrary>
#include <QMetaObject>

#include <sys/time.h>

namespace norv {

namespace {

// libpulse is opened the first time a backend is made instead of being linked: it brings a
// dozen libraries with it (libsndfile and the FLAC, Vorbis, Opus and MP3 codecs) that every start
// of Norv would otherwise load and relocate before its first frame, for a source that is only read
// once the island runs. Without libpulse the backend reports no sound server, as without a server.
#define NORV_PULSE_FUNCTIONS(X)                                                                    \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_get_server_info)                                                                  \
    X(pa_context_get_sink_info_list)                                                               \
    X(pa_context_get_source_info_list)                                                             \
    X(pa_context_get_source_output_info_list)                                                      \
    X(pa_context_get_state)                                                                        \
    X(pa_context_new_with_proplist)                                                                \
    X(pa_context_set_default_sink)                                                                 \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_set_subscribe_callback)                                                           \
    X(pa_context_subscribe)                                                                        \
    X(pa_context_unref)                                                                            \
    X(pa_operation_unref)                                                                          \
    X(pa_proplist_free)                                                                            \
    X(pa_proplist_gets)                                                                            \
    X(pa_proplist_new)                                                                             \
    X(pa_proplist_sets)                                                                            \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_set_name)                                                               \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_unlock)                                                                 \
    X(pa_timeval_add)

// One pointer per listed function, typed from the library's own declaration, null until resolved.
struct Pulse
{
#define NORV_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    NORV_PULSE_FUNCTIONS(NORV_PULSE_POINTER)
#undef NORV_PULSE_POINTER
    bool loaded = false;
};

// The load is attempted once per process (static initialisation) and its result, success or not,
// is kept; both the main thread and the loop thread call this.
const Pulse &pulse()
{
    static const Pulse symbols = [] {
        Pulse found;
        // Stays loaded for the life of the process: a QLibrary does not unload on destruction.
        QLibrary library(QStringLiteral("pulse"), 0);
        if (!library.load()) {
            qCWarning(NorvLogger::log(NorvLogCategory::island),
                      "Sound server: libpulse cannot be loaded (%s)",
                      qUtf8Printable(library.errorString()));
            return found;
        }
        // A single missing symbol leaves loaded false, so the constructor returns before creating
        // a loop and every other method sees no loop.
        bool all = true;
#define NORV_PULSE_RESOLVE(name)                                                                   \
    found.name = reinterpret_cast<decltype(found.name)>(library.resolve(#name));                   \
    all = all && found.name;
        NORV_PULSE_FUNCTIONS(NORV_PULSE_RESOLVE)
#undef NORV_PULSE_RESOLVE
        if (!all)
            qCWarning(NorvLogger::log(NorvLogCategory::island),
                      "Sound server: libpulse lacks a function Norv uses");
        found.loaded = all;
        return found;
    }();
    return symbols;
}

// A null C string becomes a null QString rather than an empty one.
QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString proplistValue(pa_proplist *list, const char *key)
{
    return list ? text(pulse().pa_proplist_gets(list, key)) : QString();
}

// With libpulse 14 headers or newer an HDMI port type is accepted directly; otherwise, and for
// DisplayPort, the lowercased name decides, e.g. "hdmi-output-0" yes, "analog-output-speaker" no.
bool isDisplayPort(const pa_sink_port_info *port)
{
    if (!port)
        return false;
#if PA_CHECK_VERSION(14, 0, 0)
    if (port->type == PA_DEVICE_PORT_TYPE_HDMI)
        return true;
#endif
    const QString name = text(port->name).toLower();
    // DisplayPort has no port type of its own; ALSA's port names say it.
    return name.contains(QLatin1String("hdmi")) || name.contains(QLatin1String("displayport")) ||
           name.contains(QLatin1String("-dp"));
}

} // namespace

// The context is created and its connection begun under the loop lock before the loop thread
// starts; from then on its callbacks arrive on that thread.
PulseAudioBackend::PulseAudioBackend(QObject *parent)
    : IslandAudioBackend(parent)
{
    if (!pulse().loaded)
        return;
    m_loop = pulse().pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    pulse().pa_threaded_mainloop_set_name(m_loop, "Norv.pulse");
    pulse().pa_threaded_mainloop_lock(m_loop);
    connectContext();
    pulse().pa_threaded_mainloop_unlock(m_loop);
    // On failure both pointers are cleared, so the destructor and setDefaultSink return early.
    if (pulse().pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(NorvLogger::log(NorvLogCategory::island))
            << "PulseAudio main loop failed to start";
        pulse().pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        m_context = nullptr;
    }
}

// m_shuttingDown is set under the lock so a callback that runs later can neither schedule a
// reconnect nor publish. The callbacks are detached before disconnect so contextState does not
// handle the termination of a context being torn down. The lock is released before stop, as
// libpulse requires, because stop joins the loop thread.
PulseAudioBackend::~PulseAudioBackend()
{
    if (!m_loop)
        return;
    pulse().pa_threaded_mainloop_lock(m_loop);
    m_shuttingDown = true;
    if (m_reconnect) {
        pulse().pa_threaded_mainloop_get_api(m_loop)->time_free(m_reconnect);
        m_reconnect = nullptr;
    }
    if (m_context) {
        pulse().pa_context_set_state_callback(m_context, nullptr, nullptr);
        pulse().pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pulse().pa_context_disconnect(m_context);
        pulse().pa_context_unref(m_context);
        m_context = nullptr;
    }
    pulse().pa_threaded_mainloop_unlock(m_loop);
    pulse().pa_threaded_mainloop_stop(m_loop);
    pulse().pa_threaded_mainloop_free(m_loop);
}

// The copy last applied on the object's thread, not the model being built.
AudioServerModel PulseAudioBackend::model() const
{
    return m_model;
}

void PulseAudioBackend::setDefaultSink(const QString &sinkName)
{
    if (!m_loop || sinkName.isEmpty())
        return;
    // The lock is held only while the request is queued; the answer is not awaited.
    pulse().pa_threaded_mainloop_lock(m_loop);
    if (m_context && pulse().pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        if (pa_operation *op = pulse().pa_context_set_default_sink(
                m_context, sinkName.toUtf8().constData(), nullptr, nullptr))
            pulse().pa_operation_unref(op);
    }
    pulse().pa_threaded_mainloop_unlock(m_loop);
}

// Runs with the loop lock held: from the constructor, or from the reconnect timer on the loop
// thread.
void PulseAudioBackend::connectContext()
{
    pa_mainloop_api *api = pulse().pa_threaded_mainloop_get_api(m_loop);
    pa_proplist *props = pulse().pa_proplist_new();
    pulse().pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Norv");
    pulse().pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.norv.app");
    m_context = pulse().pa_context_new_with_proplist(api, "Norv", props);
    pulse().pa_proplist_free(props);
    if (!m_context) {
        scheduleReconnect();
        return;
    }
    pa_context *context = m_context;
    pulse().pa_context_set_state_callback(context, &PulseAudioBackend::contextState, this);
    // NOAUTOSPAWN: when no server is running, the connection fails and a retry is scheduled
    // instead of a server being started.
    if (pulse().pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The state callback may already have seen FAILED and let the context go.
        if (m_context == context) {
            pulse().pa_context_set_state_callback(context, nullptr, nullptr);
            pulse().pa_context_unref(context);
            m_context = nullptr;
        }
        scheduleReconnect();
    }
}

// At most one retry timer exists, and none once shutdown has begun. The timer fires once at now
// plus kReconnectMs converted to microseconds (ms × 1000); its callback frees the event and calls
// connectContext, which can schedule the next retry, so attempts repeat until a context connects.
void PulseAudioBackend::scheduleReconnect()
{
    if (m_shuttingDown || m_reconnect)
        return;
    pa_mainloop_api *api = pulse().pa_threaded_mainloop_get_api(m_loop);
    timeval when;
    gettimeofday(&when, nullptr);
    pulse().pa_timeval_add(&when, pa_usec_t(kReconnectMs) * PA_USEC_PER_MSEC);
    m_reconnect = api->time_new(
        api, &when,
        [](pa_mainloop_api *a, pa_time_event *event, const timeval *, void *userdata) {
            auto *self = static_cast<PulseAudioBackend *>(userdata);
            a->time_free(event);
            self->m_reconnect = nullptr;
            self->connectContext();
        },
        this);
}

// Runs on the loop thread for each state change of the context.
void PulseAudioBackend::contextState(pa_context *context, void *userdata)
{
    auto *self = static_cast<PulseAudioBackend *>(userdata);
    switch (pulse().pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        pulse().pa_context_set_subscribe_callback(
            context,
            [](pa_context *c, pa_subscription_event_type_t t, uint32_t index, void *u) {
                subscription(c, int(t), index, u);
            },
            self);
        // Exactly the four things refresh reads, so any change to them leads to a new read.
        const auto mask = pa_subscription_mask_t(
            PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
            PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
        if (pa_operation *op = pulse().pa_context_subscribe(context, mask, nullptr, nullptr))
            pulse().pa_operation_unref(op);
        // The first full read after connecting; later reads come from events.
        self->refresh();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Acts only for the current context; one already released elsewhere is ignored. Resetting
        // the counters lets the next refresh start even if this one ended midway, and the empty
        // model shows the server as gone until a reconnect refreshes it.
        if (self->m_context == context) {
            pulse().pa_context_set_state_callback(context, nullptr, nullptr);
            pulse().pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pulse().pa_context_unref(context);
            self->m_context = nullptr;
            self->m_partsPending = 0;
            self->m_refreshAgain = false;
            self->publish(AudioServerModel{});
            self->scheduleReconnect();
        }
        break;
    default:
        break;
    }
}

// The event type and index are ignored; any event leads to a full refresh.
void PulseAudioBackend::subscription(pa_context *, int, quint32, void *userdata)
{
    static_cast<PulseAudioBackend *>(userdata)->refresh();
}

void PulseAudioBackend::refresh()
{
    if (!m_context)
        return;
    // Example: three events arrive while a read is pending; m_refreshAgain is set once, and
    // exactly one more read runs after the current one publishes.
    if (m_partsPending > 0) {
        m_refreshAgain = true; // coalesce: one more full read when this one ends
        return;
    }
    m_building = AudioServerModel{};
    m_building.connected = true;
    // One per query issued below.
    m_partsPending = 4;

    // A query that could not be issued never calls back, so its part is counted as done at once
    // and the count can still reach zero.
    auto take = [this](pa_operation *op) {
        if (op)
            pulse().pa_operation_unref(op);
        else
            partDone();
    };
    take(pulse().pa_context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *info, void *u) {
            auto *self = static_cast<PulseAudioBackend *>(u);
            if (info) {
                self->m_building.defaultSinkName = text(info->default_sink_name);
                self->m_building.defaultSourceName = text(info->default_source_name);
            }
            self->partDone();
        },
        this));
    take(pulse().pa_context_get_sink_info_list(
        m_context,
        [](pa_context *, const pa_sink_info *info, int eol, void *u) {
            auto *self = static_cast<PulseAudioBackend *>(u);
            // For list queries a nonzero eol ends the list, positive at its end and negative on
            // error; either way this part is finished and info is not read.
            if (eol != 0) {
                self->partDone();
                return;
            }
            AudioSinkInfo sink;
            sink.index = info->index;
            sink.name = text(info->name);
            sink.description = text(info->description);
            sink.formFactor = proplistValue(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
            sink.bus = proplistValue(info->proplist, PA_PROP_DEVICE_BUS);
            if (info->active_port) {
                sink.activePort = text(info->active_port->name);
                sink.activePortDescription = text(info->active_port->description);
                sink.activePortIsDisplay = isDisplayPort(info->active_port);
            }
            self->m_building.sinks.append(sink);
        },
        this));
    take(pulse().pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int eol, void *u) {
            auto *self = static_cast<PulseAudioBackend *>(u);
            if (eol != 0) {
                self->partDone();
                return;
            }
            // Monitor is true when the source monitors a sink; running reflects PA_SOURCE_RUNNING.
            self->m_building.sources.append(AudioSourceInfo{
                info->index, text(info->name), info->monitor_of_sink != PA_INVALID_INDEX,
                info->state == PA_SOURCE_RUNNING});
        },
        this));
    take(pulse().pa_context_get_source_output_info_list(
        m_context,
        [](pa_context *, const pa_source_output_info *info, int eol, void *u) {
            auto *self = static_cast<PulseAudioBackend *>(u);
            if (eol != 0) {
                self->partDone();
                return;
            }
            // Index of the recording stream, the index of the source it records from, and its
            // resample method.
            self->m_building.recordings.append(
                AudioRecordingStream{info->index, info->source, text(info->resample_method)});
        },
        this));
}

void PulseAudioBackend::partDone()
{
    // Calls arriving when nothing is pending, after a failure reset the count, are ignored.
    // Example: 4 → 3 → 2 → 1 → 0, and only the last call publishes.
    if (m_partsPending <= 0 || --m_partsPending > 0)
        return;
    publish(m_building);
    if (m_refreshAgain) {
        m_refreshAgain = false;
        refresh();
    }
}

void PulseAudioBackend::publish(const AudioServerModel &model)
{
    // Called on the loop thread; the model is captured by value and applied on the object's thread
    // through a queued call.
    if (m_shuttingDown)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, model] {
            // Counts every delivered publish, including those that change nothing; modelChanged is
            // emitted only when the new model differs from the current one.
            ++m_published;
            if (model == m_model)
                return;
            m_model = model;
            emit modelChanged();
        },
        Qt::QueuedConnection);
}

} // namespace norv
