#pragma once

#include "core/island/ReduceMotionSource.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <optional>

namespace norv {

/**
 * Reduce motion from the desktop settings portal (org.freedesktop.portal.Settings on the
 * session bus): GNOME's org.gnome.desktop.interface enable-animations = false, or KDE's
 * org.kde.kdeglobals.KDE AnimationDurationFactor = 0, asks for less motion. Both keys are read
 * once, asynchronously with a 2 s timeout, and followed through SettingChanged. No portal or no
 * answer leaves the value unset (motion allowed). Main thread; never blocks it.
 */
class PortalReduceMotionSource : public ReduceMotionSource
{
    Q_OBJECT

public:
    explicit PortalReduceMotionSource(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);

    std::optional<bool> reduceMotion() const override { return m_value; }

    /** The answer from what each desktop said: true if either turns animations off, false if
     *  one answered and neither does, none if neither answered. */
    static std::optional<bool> combine(std::optional<bool> gnomeEnableAnimations,
                                       std::optional<double> kdeAnimationDurationFactor);

public slots:
    /** The portal's SettingChanged signal (public: QtDBus delivers only to public slots). */
    void onSettingChanged(const QString &settingNamespace, const QString &key,
                          const QDBusVariant &value);

private:
    void read(const QString &settingNamespace, const QString &key);
    void apply(const QString &settingNamespace, const QString &key, const QVariant &value);
    void update();

    QDBusConnection m_bus;
    std::optional<bool> m_gnomeEnableAnimations;
    std::optional<double> m_kdeAnimationFactor;
    std::optional<bool> m_value;
};

} // namespace norv
