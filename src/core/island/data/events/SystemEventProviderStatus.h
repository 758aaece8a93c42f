#pragma once

#include <QString>

#include <optional>

namespace norv {

/** Whether an event source works on this machine, and what it cannot see. */
struct SystemEventProviderStatus
{
    QString id;
    bool isSupported = false;
    /** The text key of what the source cannot see ("island.source.camera.limitation"). */
    std::optional<QString> limitation;

    friend bool operator==(const SystemEventProviderStatus &,
                           const SystemEventProviderStatus &) = default;
};

} // namespace norv
