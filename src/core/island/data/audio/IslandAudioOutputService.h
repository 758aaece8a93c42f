#pragma once

#include "core/island/data/audio/AudioOutputDevice.h"
#include "core/island/data/audio/AudioServerModel.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

namespace norv {

class IslandAudioBackend;

/**
 * The audio outputs for the music panel: one device per sink (sources are never listed) and the
 * default output, read from the audio backend's cached model on request. Main thread only.
 */
class IslandAudioOutputService : public QObject
{
    Q_OBJECT

public:
    /** Refreshes once. `backend` must outlive the service. */
    explicit IslandAudioOutputService(IslandAudioBackend &backend, QObject *parent = nullptr);

    QList<AudioOutputDevice> devices() const { return m_devices; }
    std::optional<quint32> defaultDeviceID() const { return m_defaultDeviceID; }

    /** Re-reads the devices and the default output. */
    void refresh();
    /**
     * Makes the sink that had `id` at the last refresh the server's default (asynchronously);
     * the default is set here at once and the list refreshed. An id that is not known fails
     * silently.
     */
    void setDefaultOutput(quint32 id);

    /** Built in: form factor "internal" (or, without one, bus "pci" or "platform"), and an
     *  active port that does not lead to a display. */
    static bool isBuiltIn(const AudioSinkInfo &sink);

signals:
    void devicesChanged();
    void defaultDeviceIDChanged();

private:
    AudioServerModel refreshDevices();
    void setDefault(std::optional<quint32> id);

    IslandAudioBackend &m_backend;
    QList<AudioOutputDevice> m_devices;
    std::optional<quint32> m_defaultDeviceID;
    QHash<quint32, QString> m_sinkNames;
};

} // namespace norv
