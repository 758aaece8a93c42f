#pragma once

#include "core/common/ColorSchemeSource.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <optional>

class QFileSystemWatcher;

namespace norv {

/**
 * The desktop's colour scheme, followed live. In order of trust:
 * - the settings portal's org.freedesktop.appearance color-scheme (0 no preference, 1 dark,
 *   2 light);
 * - GNOME's org.gnome.desktop.interface color-scheme ('prefer-dark', 'prefer-light'), read
 *   through the same portal;
 * - KDE's kdeglobals file: the luminance of [Colors:Window] BackgroundNormal, else a
 *   [General] ColorScheme name with "dark" in it.
 * Portal keys are read asynchronously (2 s timeout) and followed through SettingChanged; the file
 * is read on the thread pool and again whenever it changes. Main thread; never blocks it.
 */
class DesktopColorSchemeWatcher : public ColorSchemeSource
{
    Q_OBJECT

public:
    /** `kdeGlobalsPath` empty: KDE's file is not consulted. */
    DesktopColorSchemeWatcher(QDBusConnection bus, QString kdeGlobalsPath,
                              QObject *parent = nullptr);

    DesktopColorScheme colorScheme() const override { return m_value; }

    /** What kdeglobals says: true dark, false light, none when it says neither. */
    static std::optional<bool> kdeGlobalsDark(const QByteArray &contents);

    /** The answer from what each source said, the first one with a preference winning. */
    static DesktopColorScheme combine(std::optional<uint> appearance,
                                      std::optional<QString> gnomeColorScheme,
                                      std::optional<bool> kdeDark);

public slots:
    /** The portal's SettingChanged signal (public: QtDBus delivers only to public slots). */
    void onSettingChanged(const QString &settingNamespace, const QString &key,
                          const QDBusVariant &value);

private:
    void read(const QString &settingNamespace, const QString &key);
    void apply(const QString &settingNamespace, const QString &key, const QVariant &value);
    void watchKdeGlobals();
    void readKdeGlobals();
    void update();

    QDBusConnection m_bus;
    QString m_kdeGlobalsPath;
    QFileSystemWatcher *m_fileWatch = nullptr;
    std::optional<uint> m_appearance;
    std::optional<QString> m_gnome;
    std::optional<bool> m_kdeDark;
    quint64 m_kdeReadGeneration = 0;
    DesktopColorScheme m_value = DesktopColorScheme::noPreference;
};

} // namespace norv
