#pragma once

#include <QString>

#include <optional>

namespace norv {

/**
 * Finds norv-media-adapter: $NORV_MEDIA_ADAPTER when set (tests), else next to the program,
 * else in ../libexec/norv/ beside it, else in the build tree. Nothing is written anywhere.
 */
class MediaAdapterLocator
{
public:
    static std::optional<QString> locate();
};

} // namespace norv
