#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <optional>

/**
 * The MPRIS players on a session bus and which of them is active: the one playing (the most
 * recently started if several), else the most recently active paused one.
 */
class MprisPlayers : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    explicit MprisPlayers(QDBusConnection bus, QObject *parent = nullptr);

    /** Reads every player now (blocking calls; used once at start and by "send"). */
    void loadAll();
    /** Follows NameOwnerChanged and PropertiesChanged; emits changed() after each. */
    void watch();
    /** The active player's bus name, none when there is none. */
    std::optional<QString> activeName() const;
    /**
     * One JSON line (without the newline) of the active player's state. The cover of
     * "mpris:artUrl" comes from a file (a regular file, waited for at most 2 s) or a "data:"
     * URL, as raster bytes of at most 4 MiB; web addresses are not fetched.
     */
    QByteArray stateLine();

signals:
    void changed();

private slots:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    struct Player
    {
        QString uniqueName;
        QString status;
        QVariantMap metadata;
        QString desktopEntry;
        qint64 startedAt = 0;
        qint64 activeAt = 0;
    };
    void loadPlayer(const QString &name);
    void applyPlayerProperties(Player &player, const QVariantMap &properties);
    QByteArray artwork(const QString &url);

    QDBusConnection m_bus;
    QHash<QString, Player> m_players;
    struct CachedArtwork
    {
        QString url;
        QByteArray bytes;
    };
    QList<CachedArtwork> m_artworkCache;
    qint64 m_tick = 0;
};
