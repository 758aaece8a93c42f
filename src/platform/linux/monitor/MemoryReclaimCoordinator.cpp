/*
 * Connects a MemoryReclaimService to the application configuration. The service reads its reclaim
 * settings through a provider that converts the configuration's current snapshot. After each
 * finished reclaim, a handler builds a localized title and body and hands them to a poster. wire()
 * uses DesktopNotifier, with the island feed, as that poster, while finishHandler() takes any
 * poster, so the same message logic runs without a desktop.
 */
#include "platform/linux/monitor/MemoryReclaimCoordinator.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/SettingsEnums.h"
#include "platform/linux/monitor/DesktopNotifier.h"

namespace norv {

std::function<void(const MemoryReclaimResult &)>
MemoryReclaimCoordinator::finishHandler(AppConfiguration &config,
                                        std::function<void(const QString &, const QString &)> post)
{
    // config is captured by reference and must outlive the handler. The settings are read again on
    // every call, so a change to notifyOnReclaim applies from the next finished reclaim.
    return [&config, post = std::move(post)](const MemoryReclaimResult &result) {
        if (!config.memoryReclaimSettingsSnapshot().toReclaimSettings().notifyOnReclaim)
            return;
        const QLocale locale(config.language() == AppLanguage::en ? QStringLiteral("en_US")
                                                                  : QStringLiteral("ru_RU"));
        // A non-empty reason key means the reclaim did not run. The key itself is translated as
        // the body and no byte count is shown.
        const QString reason = result.unavailableReasonKey();
        if (!reason.isEmpty()) {
            post(L10n::tr(QStringLiteral("memory.reclaim.notify.failedTitle"), locale),
                 L10n::tr(reason, locale));
            return;
        }
        const QString title = L10n::tr(QStringLiteral("memory.reclaim.notify.title"), locale);
        const QString body =
            L10n::format(L10n::tr(QStringLiteral("memory.reclaim.notify.body"), locale),
                         {ByteCountFormat::string(result.releasedBytes, locale)}, locale);
        post(title, body);
    };
}

void MemoryReclaimCoordinator::wire(MemoryReclaimService &service, AppConfiguration &config,
                                    IslandNotificationFeed &feed)
{
    service.setSettingsProvider(
        [&config] { return config.memoryReclaimSettingsSnapshot().toReclaimSettings(); });
    service.setOnReclaimFinished(
        finishHandler(config, [&feed](const QString &title, const QString &body) {
            DesktopNotifier::notify(title, body, feed);
        }));
}

} // namespace norv
