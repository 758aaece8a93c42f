#pragma once

#include "core/island/data/audio/AudioServerModel.h"

#include <QObject>

namespace norv {

/**
 * The sound server as the island sees it: a cached model that is cheap to read on the main
 * thread, and the one write the island makes (the default output).
 */
class IslandAudioBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /** The last model handed to the main thread; not connected while there is no server. */
    virtual AudioServerModel model() const = 0;
    /** Asks the server to make the sink named `sinkName` the default; never blocks. An unknown
     *  name fails silently. */
    virtual void setDefaultSink(const QString &sinkName) = 0;

signals:
    /** The cached model changed (main thread). */
    void modelChanged();
};

} // namespace norv
