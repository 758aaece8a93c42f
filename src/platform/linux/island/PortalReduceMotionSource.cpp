/*
 * Derives a reduce-motion preference from two desktop settings read through the settings portal:
 * GNOME's enable-animations and KDE's animation duration factor. The constructor subscribes to
 * changes and then asks for both current values. Initial answers and later changes both pass
 * through apply(), which stores the parsed value for that desktop and calls update(). update()
 * recombines the two and emits reduceMotionChanged() only when the result differs.
 */
#include "platform/linux/island/PortalReduceMotionSource.h"

#include "core/base/NorvLogger.h"
#include "platform/linux/common/PortalSettings.h"

#include <cmath>

namespace norv {

namespace {

const QString kGnomeNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKdeNamespace = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");

} // namespace

PortalReduceMotionSource::PortalReduceMotionSource(QDBusConnection bus, QObject *parent)
    : ReduceMotionSource(parent)
    , m_bus(std::move(bus))
{
    // Without a connected bus nothing is read or followed, so this source never sets a value.
    if (!m_bus.isConnected())
        return;
    portalSettings::follow(m_bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)),
                           NorvLogCategory::island);
    read(kGnomeNamespace, kGnomeKey);
    read(kKdeNamespace, kKdeKey);
}

std::optional<bool> PortalReduceMotionSource::combine(std::optional<bool> gnomeEnableAnimations,
                                                      std::optional<double> kdeFactor)
{
    // Unknown only when both settings are unknown; otherwise either one asking for less motion
    // wins. GNOME true with KDE unknown gives false, and GNOME true with a KDE factor of 0 gives
    // true.
    if (!gnomeEnableAnimations && !kdeFactor)
        return std::nullopt;
    return (gnomeEnableAnimations && !*gnomeEnableAnimations) || (kdeFactor && *kdeFactor == 0);
}

void PortalReduceMotionSource::read(const QString &settingNamespace, const QString &key)
{
    portalSettings::read(m_bus, this, settingNamespace, key, NorvLogCategory::island,
                         [this, settingNamespace, key](const QVariant &value) {
                             apply(settingNamespace, key, value);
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
    const QVariant value = portalSettings::unwrap(raw);
    if (settingNamespace == kGnomeNamespace && key == kGnomeKey) {
        // A value that is not a bool clears the stored GNOME setting instead of keeping an older
        // one.
        if (value.metaType() == QMetaType::fromType<bool>())
            m_gnomeEnableAnimations = value.toBool();
        else
            m_gnomeEnableAnimations.reset();
    } else if (settingNamespace == kKdeNamespace && key == kKdeKey) {
        // KDE's portal hands kdeglobals entries over as strings; accept numbers too.
        bool ok = false;
        // toString() covers both string and numeric variants: "0.5" gives 0.5 (no reduction), "0"
        // asks for reduced motion, and text that does not parse clears the setting.
        const double factor = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(factor))
            m_kdeAnimationFactor = factor;
        else
            m_kdeAnimationFactor.reset();
    } else {
        // Settings of any other namespace or key change nothing and trigger no update.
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
