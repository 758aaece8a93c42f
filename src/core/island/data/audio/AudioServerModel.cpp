/*
 * Answers questions about the cached server state by linear scans over its lists, without talking
 * to the server.
 */
#include "core/island/data/audio/AudioServerModel.h"

namespace norv {

bool AudioServerModel::defaultInputRecording() const
{
    if (!connected || defaultSourceName.isEmpty())
        return false;
    // Only the first source with the default name decides the answer.
    for (const AudioSourceInfo &source : sources) {
        if (source.name != defaultSourceName)
            continue;
        if (source.isMonitor || !source.running)
            return false;
        for (const AudioRecordingStream &stream : recordings) {
            // A stream whose resample method is "peaks" is a volume meter and does not count as
            // recording.
            if (stream.sourceIndex == source.index && !stream.isLevelMeter())
                return true;
        }
        return false;
    }
    return false;
}

std::optional<AudioOutputIdentity> AudioServerModel::defaultOutput() const
{
    if (!connected)
        return std::nullopt;
    // The pointer points into sinks and is valid only while that list is unchanged.
    const AudioSinkInfo *sink = sinkNamed(defaultSinkName);
    if (!sink)
        return std::nullopt;
    return AudioOutputIdentity{sink->name, sink->activePort, sink->description,
                               sink->activePortDescription};
}

const AudioSinkInfo *AudioServerModel::sinkNamed(const QString &name) const
{
    // An empty name matches nothing, even a sink whose name is empty.
    if (name.isEmpty())
        return nullptr;
    for (const AudioSinkInfo &sink : sinks) {
        if (sink.name == name)
            return &sink;
    }
    return nullptr;
}

} // namespace norv
