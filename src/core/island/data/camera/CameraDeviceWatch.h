#pragma once

#include <QObject>

namespace norv {

/**
 * Notices when video capture devices are opened or closed, and counts who holds them, without
 * opening a camera itself.
 */
class CameraDeviceWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /** Starts watching; false when watching is impossible here. Starting twice is harmless. */
    virtual bool start() = 0;
    virtual void stop() = 0;
    /** Whether watching works on this machine (known without starting). */
    virtual bool isAvailable() const = 0;
    /** Processes of this user, this one excluded, holding any watched device open now. */
    virtual int holderCount() const = 0;

signals:
    /** A watched device was opened or closed, or a device appeared (main thread). */
    void deviceActivity();
};

} // namespace norv
