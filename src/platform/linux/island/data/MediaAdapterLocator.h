#pragma once

#include <QString>

#include <optional>

namespace norv {

/**
 * Finds norv-media-adapter: $NORV_MEDIA_ADAPTER when set (tests), else
 * installed::helperProgram("norv-media-adapter"). Nothing is written anywhere.
 */
class MediaAdapterLocator
{
public:
    static std::optional<QString> locate();
};

} // namespace norv
