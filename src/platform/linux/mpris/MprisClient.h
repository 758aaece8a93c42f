#pragma once

#include "platform/linux/mpris/MprisActivePlayer.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace norv {

namespace mpris {

inline const QString kBusPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

/** A D-Bus value as plain Qt types: QDBusVariant unwrapped, a{sv} to QVariantMap (nested
 *  values too), as to QStringList. */
QVariant plain(const QVariant &value);

/** The parts of a player's Metadata Norv uses. */
struct Metadata
{
    /** xesam:title, trimmed. */
    QString title;
    /** xesam:artist. */
    QStringList artists;
    /** xesam:album, trimmed, when the player gives one. */
    std::optional<QString> album;
    /** mpris:artUrl. */
    QString artUrl;

    static Metadata fromMap(const QVariantMap &map);
};

/** The transport commands a player takes. */
enum class Command { playPause, next, previous };
QString methodName(Command command);

} // namespace mpris

/**
 * Norv's MPRIS client: lists the players on a bus, reads their status and metadata, sends them
 * commands and keeps their history for the one active-player rule (mpris::activePlayer). The
 * asynchronous calls never block the caller and always end with their callback (a call that is
 * not answered within its limit counts as no answer); they run on the client's thread. The
 * blocking ones are for the media adapter process, which has no window to keep responsive.
 */
class MprisClient : public QObject
{
    Q_OBJECT

public:
    struct Player
    {
        QString busName;
        /** Empty when the player did not answer in time. */
        QString status;
        bool canRaise = false;
    };

    explicit MprisClient(QDBusConnection bus, QObject *parent = nullptr);

    QDBusConnection &bus() { return m_bus; }

    /** Follows players appearing and leaving and their Player properties: playersChanged(). */
    void watch();

    /**
     * Lists the players and asks each for its PlaybackStatus (and CanRaise when asked), each
     * call bounded by `timeoutMs`; the statuses go into the history before `done` runs.
     */
    void readPlayers(int timeoutMs, std::function<void(QList<Player>)> done,
                     bool withCanRaise = false);
    /** The active player by the statuses seen so far. */
    std::optional<QString> activePlayer() const { return m_history.active(); }
    const mpris::PlayerHistory &history() const { return m_history; }

    /** The player's Metadata, none without an answer within `timeoutMs`. */
    void readMetadata(const QString &busName, int timeoutMs,
                      std::function<void(std::optional<mpris::Metadata>)> done);
    /** Calls `method` of `interface` on the player; `done(true)` on a reply in time. */
    void call(const QString &busName, const QString &interface, const QString &method,
              int timeoutMs, std::function<void(bool)> done);
    void sendCommand(const QString &busName, mpris::Command command, int timeoutMs,
                     std::function<void(bool)> done);
    void raise(const QString &busName, int timeoutMs, std::function<void(bool)> done);

    /** The players' bus names now (blocking). */
    static QStringList listPlayersBlocking(QDBusConnection &bus, int timeoutMs);
    /** The properties of `interface` as plain values (blocking); empty without an answer. */
    static QVariantMap getAllBlocking(QDBusConnection &bus, const QString &busName,
                                      const QString &interface, int timeoutMs);
    /** Calls `method` and waits for the reply (blocking). */
    static bool callBlocking(QDBusConnection &bus, const QString &busName, const QString &interface,
                             const QString &method, int timeoutMs);

signals:
    void playersChanged();

private slots:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void askProperty(const QString &busName, const QString &interface, const QString &property,
                     int timeoutMs, std::function<void(std::optional<QVariant>)> done);

    QDBusConnection m_bus;
    mpris::PlayerHistory m_history;
};

} // namespace norv
