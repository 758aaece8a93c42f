#pragma once

#include "platform/linux/devicecontrol/PassThroughDevice.h"

namespace norv {

/** Twins created through /dev/uinput (opened O_RDWR | O_CLOEXEC) with libevdev. */
class UinputPassThroughFactory final : public PassThroughDeviceFactory
{
public:
    explicit UinputPassThroughFactory(QString uinputPath = QStringLiteral("/dev/uinput"));
    std::unique_ptr<PassThroughDevice> create(const libevdev *source, QString *error) override;

private:
    QString m_uinputPath;
};

} // namespace norv
