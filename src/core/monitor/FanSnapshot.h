#pragma once

#include <QString>

#include <optional>

namespace norv {

/** One fan as the fan section shows it. */
struct FanSnapshot
{
    /** Zero-based. */
    int index = 0;
    /** "Fan 1" for index 0. */
    QString name;
    std::optional<int> actualRPM;
    std::optional<int> targetRPM;
    int minRPM = 1200;
    int maxRPM = 6000;
    bool manualControlEnabled = false;

    bool operator==(const FanSnapshot &) const = default;
};

} // namespace norv
