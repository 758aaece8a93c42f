#pragma once

#include <QString>

#include <optional>

namespace norv {

/** Whether an event source works on this machine, and what it cannot see. */
struct SystemEventProviderStatus
{
    QString id;
    bool isSupported = false;
    std::optional<QString> limitation;

    friend bool operator==(const SystemEventProviderStatus &,
                           const SystemEventProviderStatus &) = default;
};

} // namespace norv
