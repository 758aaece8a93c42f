/*
 * Talks to the XDG desktop portal's Settings interface over a D-Bus connection that the caller
 * supplies. follow subscribes a receiver's slot to SettingChanged from any sender. read sends one
 * asynchronous Read call and hands the answer, passed through unwrap, to a callback. unwrap strips
 * nested QDBusVariant layers.
 */
#include "platform/linux/common/PortalSettings.h"

#include "core/base/NorvLogger.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>

namespace norv::portalSettings {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int kTimeoutMs = 2000;

} // namespace

bool follow(QDBusConnection &bus, QObject *receiver, const char *slot, NorvLogCategory category)
{
    // QtDBus looks slot parameter types up by name, which exist only once registered.
    qRegisterMetaType<QDBusVariant>();
    const bool connected =
        bus.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), receiver, slot);
    if (!connected) {
        qCWarning(NorvLogger::log(category), "Cannot follow the settings portal's changes: %s",
                  qUtf8Printable(bus.lastError().message()));
    }
    return connected;
}

void read(QDBusConnection &bus, QObject *receiver, const QString &settingNamespace,
          const QString &key, NorvLogCategory category,
          std::function<void(const QVariant &value)> value)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << settingNamespace << key;
    // The watcher is parented to receiver, so destroying receiver destroys it and the handler
    // never runs; receiver as the connection context also runs the lambda on receiver's thread.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kTimeoutMs), receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver,
                     [watcher, settingNamespace, key, category, value = std::move(value)] {
                         // deleteLater rather than delete: the watcher is still emitting finished,
                         // and its reply is read just below.
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         // An error reply, or a reply without arguments, ends here; a successful
                         // Read carries the value as its first argument.
                         if (reply.type() != QDBusMessage::ReplyMessage ||
                             reply.arguments().isEmpty()) {
                             qCDebug(NorvLogger::log(category), "Settings portal has no %s %s: %s",
                                     qUtf8Printable(settingNamespace), qUtf8Printable(key),
                                     qUtf8Printable(reply.errorMessage()));
                             return;
                         }
                         value(unwrap(reply.arguments().constFirst()));
                     });
}

QVariant unwrap(QVariant value)
{
    // The loop removes any depth of wrapping; a QDBusVariant holding a QDBusVariant that holds a
    // bool comes out as the bool.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace norv::portalSettings
