#pragma once

#include <QString>

namespace norv {

/** One audio output as the music panel lists it; compared field by field. */
struct AudioOutputDevice
{
    /** The sink's index. */
    quint32 id = 0;
    /** The sink's description. */
    QString name;
    bool isBuiltIn = false;
    /** "device.form_factor" of the sink ("headphone", "headset", ...), may be empty. */
    QString formFactor;

    /**
     * "computer-laptop" for a built-in device; "audio-headphones" when the lower-cased name
     * contains "airpods" or "headphone", or the form factor is "headphone" or "headset"; else
     * "audio-speakers".
     */
    QString iconName() const;

    friend bool operator==(const AudioOutputDevice &, const AudioOutputDevice &) = default;
};

} // namespace norv
