#pragma once

#include "CoverFiles.h"
#include "platform/linux/mpris/MprisActivePlayer.h"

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
 * The MPRIS players on a session bus, followed through their signals, and which of them is
 * active by Norv's one rule (mpris::activePlayer over the players' history).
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
     * URL, as raster bytes of at most 4 MiB; web addresses are not fetched. Its bytes go to a
     * private file of `covers` and the line names it ("artworkPath").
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
    };
    /** Reads a player; `record`: notes its state in the history now (loadAll notes all at
     *  once). */
    void loadPlayer(const QString &name, bool record = true);
    void applyPlayerProperties(const QString &name, Player &player, const QVariantMap &properties,
                               bool record = true);
    QByteArray artwork(const QString &url);

    QDBusConnection m_bus;
    QHash<QString, Player> m_players;
    norv::mpris::PlayerHistory m_history;
    struct CachedArtwork
    {
        QString url;
        QByteArray bytes;
    };
    QList<CachedArtwork> m_artworkCache;
    CoverFiles m_covers;
};
