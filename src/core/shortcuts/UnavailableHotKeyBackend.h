#pragma once

#include "core/shortcuts/HotKeyBackend.h"

namespace norv {

/** A service that registers nothing: where no hot-key service exists. */
class UnavailableHotKeyBackend : public HotKeyBackend
{
    Q_OBJECT

public:
    using HotKeyBackend::HotKeyBackend;
    std::optional<HotKeyHandle> registerHotKey(const HotKeyRequest &) override
    {
        return std::nullopt;
    }
    void unregisterHotKey(HotKeyHandle) override {}
    bool isAvailable() const override { return false; }
    QString name() const override { return QStringLiteral("none"); }
};

} // namespace norv
