#pragma once

#include "core/shortcuts/HotKeyBackend.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <utility>

namespace norv::test {

/**
 * A hot-key service that records what it holds. Like the real services it refuses a combination
 * it already holds for another number, and any combination marked as held by another program
 * (saying so in lastRefusal(), as an X grab answered with BadAccess does).
 */
class RecordingHotKeyBackend : public HotKeyBackend
{
public:
    using Combination = std::pair<quint32, quint32>;

    std::optional<HotKeyHandle> registerHotKey(const HotKeyRequest &request) override
    {
        ++registerCalls;
        const Combination combination{request.keyCode, request.modifiers};
        if (heldElsewhere.contains(combination)) {
            setLastRefusal(HotKeyRefusal::heldByAnotherProgram);
            return std::nullopt;
        }
        setLastRefusal(HotKeyRefusal::other);
        for (const HotKeyRequest &active : std::as_const(registered)) {
            if (active.keyCode == request.keyCode && active.modifiers == request.modifiers)
                return std::nullopt;
        }
        const HotKeyHandle handle = ++m_lastHandle;
        registered.insert(handle, request);
        return handle;
    }

    void unregisterHotKey(HotKeyHandle handle) override
    {
        unregistered.append(handle);
        registered.remove(handle);
    }

    void beginUpdate() override { ++updates; }
    bool isAvailable() const override { return available; }
    QString name() const override { return QStringLiteral("recording"); }

    /** The numbers currently held, ascending. */
    QList<quint32> registeredNumbers() const
    {
        QList<quint32> numbers;
        for (const HotKeyRequest &request : registered)
            numbers.append(request.number);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    /** The request held for a number, if any. */
    std::optional<HotKeyRequest> requestFor(quint32 number) const
    {
        for (const HotKeyRequest &request : registered) {
            if (request.number == number)
                return request;
        }
        return std::nullopt;
    }

    /** Presses a held combination, as the service would report it. */
    bool press(quint32 keyCode, quint32 modifiers)
    {
        for (const HotKeyRequest &request : std::as_const(registered)) {
            if (request.keyCode == keyCode && request.modifiers == modifiers) {
                Q_EMIT activated(request.signature, request.number);
                return true;
            }
        }
        return false;
    }

    QMap<HotKeyHandle, HotKeyRequest> registered;
    QList<HotKeyHandle> unregistered;
    QSet<Combination> heldElsewhere;
    int registerCalls = 0;
    int updates = 0;
    bool available = true;

private:
    HotKeyHandle m_lastHandle = 0;
};

} // namespace norv::test
