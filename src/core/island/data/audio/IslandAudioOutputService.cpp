/*
 * Turns the audio backend's cached model into the music panel's output list and default output,
 * and sends a chosen default back to the backend. Both refresh and setDefaultOutput go through
 * refreshDevices, which rebuilds the list and an index-to-sink-name map. setDefaultOutput uses
 * that map to turn a device id back into the sink name the backend expects. Signals fire only on
 * real changes.
 */
#include "core/island/data/audio/IslandAudioOutputService.h"

#include "core/island/data/audio/IslandAudioBackend.h"

namespace norv {

QString AudioOutputDevice::iconName() const
{
    if (isBuiltIn)
        return QStringLiteral("computer-laptop");
    const QString lower = name.toLower();
    // Built in wins over any headphone hint. Otherwise a name such as "USB Headphones"
    // (lowercased, it contains "headphone") or a headphone or headset form factor gives
    // headphones.
    if (lower.contains(QLatin1String("airpods")) || lower.contains(QLatin1String("headphone")) ||
        formFactor == QLatin1String("headphone") || formFactor == QLatin1String("headset"))
        return QStringLiteral("audio-headphones");
    return QStringLiteral("audio-speakers");
}

IslandAudioOutputService::IslandAudioOutputService(IslandAudioBackend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    refresh();
}

bool IslandAudioOutputService::isBuiltIn(const AudioSinkInfo &sink)
{
    if (sink.activePortIsDisplay)
        return false;
    // A declared form factor decides alone, so a pci sink with form factor "speaker" is not built
    // in; the bus matters only without one.
    if (!sink.formFactor.isEmpty())
        return sink.formFactor == QLatin1String("internal");
    return sink.bus == QLatin1String("pci") || sink.bus == QLatin1String("platform");
}

void IslandAudioOutputService::refresh()
{
    const AudioServerModel model = refreshDevices();
    const AudioSinkInfo *sink = model.sinkNamed(model.defaultSinkName);
    setDefault(sink ? std::optional(sink->index) : std::nullopt);
}

AudioServerModel IslandAudioOutputService::refreshDevices()
{
    const AudioServerModel model = m_backend.model();
    QList<AudioOutputDevice> devices;
    QHash<quint32, QString> names;
    for (const AudioSinkInfo &sink : model.sinks) {
        devices.append(AudioOutputDevice{sink.index,
                                         sink.description.isEmpty() ? sink.name : sink.description,
                                         isBuiltIn(sink), sink.formFactor});
        names.insert(sink.index, sink.name);
    }
    m_sinkNames = names;
    if (devices != m_devices) {
        m_devices = devices;
        emit devicesChanged();
    }
    return model;
}

void IslandAudioOutputService::setDefaultOutput(quint32 id)
{
    const auto it = m_sinkNames.constFind(id);
    if (it == m_sinkNames.constEnd())
        return;
    m_backend.setDefaultSink(*it);
    // Set before refreshDevices so the panel shows the choice at once; refreshDevices never
    // touches the default, so the stale cached default does not roll it back.
    setDefault(id);
    // The server answers later; until then the cached model still has the old default.
    refreshDevices();
    setDefault(id);
}

void IslandAudioOutputService::setDefault(std::optional<quint32> id)
{
    if (id == m_defaultDeviceID)
        return;
    m_defaultDeviceID = id;
    emit defaultDeviceIDChanged();
}

} // namespace norv
