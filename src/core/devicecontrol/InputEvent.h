#pragma once

#include <QtGlobal>

namespace norv {

/** One evdev event as read from a device: type, code and value use the kernel's numbering
 *  (linux/input-event-codes.h). */
struct InputEvent
{
    quint16 type = 0;
    quint16 code = 0;
    qint32 value = 0;

    bool operator==(const InputEvent &other) const = default;
};

/** What happens to an event that a lock intercepted. */
enum class InputEventDecision { pass, swallow };

} // namespace norv
