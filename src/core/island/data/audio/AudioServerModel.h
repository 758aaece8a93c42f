#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace norv {

/** One output of the sound server (a PulseAudio sink). */
struct AudioSinkInfo
{
    quint32 index = 0;
    QString name;
    QString description;
    /** "device.form_factor" ("internal", "headphone", "headset", "speaker"...), may be empty. */
    QString formFactor;
    /** "device.bus" ("pci", "usb", "bluetooth", "platform"...), may be empty. */
    QString bus;
    /** The active port's name and description; empty without ports. */
    QString activePort;
    QString activePortDescription;
    /** The active port leads to a monitor (HDMI or DisplayPort), not to speakers. */
    bool activePortIsDisplay = false;

    friend bool operator==(const AudioSinkInfo &, const AudioSinkInfo &) = default;
};

/** One input of the sound server (a PulseAudio source); monitors of sinks included. */
struct AudioSourceInfo
{
    quint32 index = 0;
    QString name;
    /** A monitor of a sink, never a microphone. */
    bool isMonitor = false;
    /** The source's state is RUNNING. */
    bool running = false;

    friend bool operator==(const AudioSourceInfo &, const AudioSourceInfo &) = default;
};

/** One recording stream (a PulseAudio source output). */
struct AudioRecordingStream
{
    quint32 index = 0;
    quint32 sourceIndex = 0;
    /** Level meters of volume controls record with the resample method "peaks". */
    QString resampleMethod;

    bool isLevelMeter() const { return resampleMethod == QLatin1String("peaks"); }

    friend bool operator==(const AudioRecordingStream &, const AudioRecordingStream &) = default;
};

/** The identity of the default output as the audio device source compares it. */
struct AudioOutputIdentity
{
    QString sinkName;
    QString port;
    QString sinkDescription;
    QString portDescription;

    friend bool operator==(const AudioOutputIdentity &, const AudioOutputIdentity &) = default;
};

/**
 * What the sound server looked like at its last change: a cached copy that the island's timers
 * read without any IPC.
 */
struct AudioServerModel
{
    /** The server answered; everything below is empty otherwise. */
    bool connected = false;
    QString defaultSinkName;
    QString defaultSourceName;
    QList<AudioSinkInfo> sinks;
    QList<AudioSourceInfo> sources;
    QList<AudioRecordingStream> recordings;

    /**
     * The microphone is in use: the default source exists, is not a monitor of a sink, is
     * RUNNING, and at least one recording stream on it is not only a level meter.
     */
    bool defaultInputRecording() const;
    /** The default sink with its active port; none when not connected or no such sink. */
    std::optional<AudioOutputIdentity> defaultOutput() const;
    const AudioSinkInfo *sinkNamed(const QString &name) const;

    friend bool operator==(const AudioServerModel &, const AudioServerModel &) = default;
};

} // namespace norv
