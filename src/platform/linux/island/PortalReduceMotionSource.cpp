#include "platform/linux/island/PortalReduceMotionSource.h"

#include "core/base/NorvLogger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <cmath>

namespace norv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGnomeNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKdeNamespace = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");
constexpr int kTimeoutMs = 2000;

} // namespace

PortalReduceMotionSource::PortalReduceMotionSource(QDBusConnection bus, QObject *parent)
    : ReduceMotionSource(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // QtDBus looks slot parameter types up by name, which exist only once registered.
    qRegisterMetaType<QDBusVariant>();
    const bool subscribed =
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!subscribed) {
        qCWarning(NorvLogger::log(NorvLogCategory::island),
                  "Cannot follow the settings portal's changes: %s",
                  qUtf8Printable(m_bus.lastError().message()));
    }
    read(kGnomeNamespace, kGnomeKey);
    read(kKdeNamespace, kKdeKey);
}

QVariant PortalReduceMotionSource::unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<bool> PortalReduceMotionSource::combine(std::optional<bool> gnomeEnableAnimations,
                                                      std::optional<double> kdeFactor)
{
    if (!gnomeEnableAnimations && !kdeFactor)
        return std::nullopt;
    return (gnomeEnableAnimations && !*gnomeEnableAnimations) || (kdeFactor && *kdeFactor == 0);
}

void PortalReduceMotionSource::read(const QString &settingNamespace, const QString &key)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << settingNamespace << key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, settingNamespace, key] {
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                // A desktop without the key answers with an error: not an answer, not a fault.
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    qCDebug(NorvLogger::log(NorvLogCategory::island),
                            "Settings portal has no %s %s: %s", qUtf8Printable(settingNamespace),
                            qUtf8Printable(key), qUtf8Printable(reply.errorMessage()));
                    return;
                }
                apply(settingNamespace, key, reply.arguments().constFirst());
            });
}

void PortalReduceMotionSource::onSettingChanged(const QString &settingNamespace, const QString &key,
                                                const QDBusVariant &value)
{
    apply(settingNamespace, key, value.variant());
}

void PortalReduceMotionSource::apply(const QString &settingNamespace, const QString &key,
                                     const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    if (settingNamespace == kGnomeNamespace && key == kGnomeKey) {
        if (value.metaType() == QMetaType::fromType<bool>())
            m_gnomeEnableAnimations = value.toBool();
        else
            m_gnomeEnableAnimations.reset();
    } else if (settingNamespace == kKdeNamespace && key == kKdeKey) {
        // KDE's portal hands kdeglobals entries over as strings; accept numbers too.
        bool ok = false;
        const double factor = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(factor))
            m_kdeAnimationFactor = factor;
        else
            m_kdeAnimationFactor.reset();
    } else {
        return;
    }
    update();
}

void PortalReduceMotionSource::update()
{
    const std::optional<bool> value = combine(m_gnomeEnableAnimations, m_kdeAnimationFactor);
    if (value == m_value)
        return;
    m_value = value;
    emit reduceMotionChanged();
}

} // namespace norv
