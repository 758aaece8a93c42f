#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace norv::test {

/**
 * The Settings interface of the desktop portal, served from this process on a private bus. Read
 * answers like portals before version 2: the value wrapped in a second variant; unknown keys get
 * the portal's NotFound error.
 */
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QMap<QString, QVariant> values;

    void change(const QString &settingNamespace, const QString &key, const QVariant &value)
    {
        values[settingNamespace + QLatin1Char('/') + key] = value;
        emit SettingChanged(settingNamespace, key, QDBusVariant(value));
    }

public slots:
    QDBusVariant Read(const QString &settingNamespace, const QString &key)
    {
        const auto it = values.constFind(settingNamespace + QLatin1Char('/') + key);
        if (it == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }

signals:
    void SettingChanged(const QString &settingNamespace, const QString &key,
                        const QDBusVariant &value);
};

/** A dbus-daemon of its own, with one connection for the portal and one for Norv. */
class SettingsPortalBus
{
public:
    SettingsPortalBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    }
    ~SettingsPortalBus()
    {
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
    bool ready() const { return !m_address.isEmpty(); }
    QDBusConnection connect()
    {
        static int counter = 0;
        const QString name = QStringLiteral("norv-settings-portal-bus-%1").arg(++counter);
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }
    /** Serves `portal` under the portal's name and path. */
    bool servePortal(FakeSettingsPortal &portal)
    {
        QDBusConnection bus = connect();
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                  QDBusConnection::ExportAllSlots |
                                      QDBusConnection::ExportAllSignals) &&
               bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace norv::test
