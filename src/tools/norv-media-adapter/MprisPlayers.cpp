/*
 * Follows the MPRIS players of one bus as Player records keyed by bus name. Their playback states
 * feed PlayerHistory, which picks the active player. loadAll reads every player with blocking
 * calls and records all states at once. The slots connected by watch apply NameOwnerChanged and
 * PropertiesChanged to m_players and m_history, then emit changed. stateLine turns the active
 * player's metadata into a compact JSON line. Its cover bytes come through a two-entry cache and
 * are published by CoverFiles, which keeps one file per state.
 */
#include "MprisPlayers.h"

#include "platform/linux/island/data/ArtworkFile.h"

#include "platform/linux/mpris/MprisClient.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace norv;
using namespace norv::mpris;

namespace {

// Bounds each blocking D-Bus call, so one player that does not answer costs at most 2 s per call.
constexpr int kCallTimeoutMs = 2000;

} // namespace

MprisPlayers::MprisPlayers(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

void MprisPlayers::loadAll()
{
    QList<std::pair<QString, QString>> statuses;
    for (const QString &name : MprisClient::listPlayersBlocking(m_bus, kCallTimeoutMs)) {
        // record is false here: the states are gathered and handed to recordAll together.
        // loadPlayer always inserts, so a failed read gives an empty status.
        loadPlayer(name, false);
        statuses.append({name, m_players.value(name).status});
    }
    m_history.recordAll(statuses);
}

void MprisPlayers::loadPlayer(const QString &name, bool record)
{
    Player player;
    // The unique name is what propertiesChanged compares with the signal's sender; it stays empty
    // when the owner lookup fails.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(name);
    player.uniqueName = owner.isValid() ? owner.value() : QString();
    player.desktopEntry = MprisClient::getAllBlocking(m_bus, name, kRootInterface, kCallTimeoutMs)
                              .value(QStringLiteral("DesktopEntry"))
                              .toString();
    // The history is dropped before applyPlayerProperties records the new state, so the reloaded
    // player starts without earlier entries.
    m_history.forget(name); // a new owner is a new player
    applyPlayerProperties(
        name, player, MprisClient::getAllBlocking(m_bus, name, kPlayerInterface, kCallTimeoutMs),
        record);
    m_players.insert(name, player);
}

void MprisPlayers::applyPlayerProperties(const QString &name, Player &player,
                                         const QVariantMap &properties, bool record)
{
    // Only keys present in the map are applied, so a change carrying just PlaybackStatus keeps the
    // earlier metadata.
    if (properties.contains(QStringLiteral("Metadata")))
        player.metadata = plain(properties.value(QStringLiteral("Metadata"))).toMap();
    if (properties.contains(QStringLiteral("PlaybackStatus")))
        player.status = plain(properties.value(QStringLiteral("PlaybackStatus"))).toString();
    if (record)
        m_history.record(name, player.status, true);
}

void MprisPlayers::watch()
{
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    // An empty service matches any sender on the MPRIS object path; the slot filters by interface
    // and sender.
    m_bus.connect(QString(), kObjectPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                  this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void MprisPlayers::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (!name.startsWith(kBusPrefix))
        return;
    // An empty new owner means the name was released. Otherwise the player is read again in full,
    // whether it is new or has changed owner.
    if (newOwner.isEmpty()) {
        m_players.remove(name);
        m_history.forget(name);
    } else
        loadPlayer(name);
    emit changed();
}

void MprisPlayers::propertiesChanged(const QString &interface, const QVariantMap &changedProps,
                                     const QStringList &invalidated)
{
    if (interface != kPlayerInterface)
        return;
    // message() comes from QDBusContext and names the sender's unique connection. The loop checks
    // every entry, because one connection may own several player names.
    const QString sender = message().service();
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->uniqueName != sender)
            continue;
        // Invalidated properties come without values, so any invalidation fetches all player
        // properties again.
        if (invalidated.isEmpty())
            applyPlayerProperties(it.key(), *it, changedProps);
        else
            applyPlayerProperties(
                it.key(), *it,
                MprisClient::getAllBlocking(m_bus, it.key(), kPlayerInterface, kCallTimeoutMs));
    }
    // Emitted even when no tracked player matched the sender.
    emit changed();
}

std::optional<QString> MprisPlayers::activeName() const
{
    return m_history.active();
}

QByteArray MprisPlayers::stateLine()
{
    QJsonObject payload;
    const std::optional<QString> name = activeName();
    QByteArray cover;
    if (name) {
        const Player &player = m_players[*name];
        const Metadata meta = Metadata::fromMap(player.metadata);
        payload.insert(QStringLiteral("playing"), player.status == QLatin1String("Playing"));
        if (!meta.title.isEmpty())
            payload.insert(QStringLiteral("title"), meta.title);
        if (!meta.artists.isEmpty())
            payload.insert(QStringLiteral("artist"), meta.artists.join(QStringLiteral(", ")));
        if (meta.album)
            payload.insert(QStringLiteral("album"), *meta.album);
        // Without a desktop entry, the part of the bus name after kBusPrefix serves as the
        // identifier.
        payload.insert(QStringLiteral("bundleIdentifier"), player.desktopEntry.isEmpty()
                                                               ? name->mid(kBusPrefix.size())
                                                               : player.desktopEntry);
        if (!meta.artUrl.isEmpty())
            cover = artwork(meta.artUrl);
    } else {
        payload.insert(QStringLiteral("playing"), false);
    }
    // With no active player or no artUrl, cover is empty: publish then removes the current file
    // and the line has no artworkPath.
    const QString coverPath = m_covers.publish(cover);
    if (!coverPath.isEmpty())
        payload.insert(QStringLiteral("artworkPath"), coverPath);
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("data")},
                        {QStringLiteral("payload"), payload}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray MprisPlayers::artwork(const QString &url)
{
    // A cached URL returns its stored bytes, empty ones included, without reading anything.
    for (const CachedArtwork &cached : m_artworkCache) {
        if (cached.url == url)
            return cached.bytes;
    }
    const QUrl parsed(url);
    norv::ArtworkFile::Result result;
    // Any other scheme leaves result default, so its bytes are empty.
    if (parsed.isLocalFile())
        result = norv::ArtworkFile::readWithin(parsed.toLocalFile());
    else if (url.startsWith(QLatin1String("data:")))
        result = norv::ArtworkFile::fromDataUrl(url);
    // Web addresses are not fetched: a stream's cover would let whoever serves it decide what
    // Norv downloads and when.
    // A player repeats its state (and cover) with each change of a track: the last two covers
    // are kept, refusals included, so that a slow or refused file is not tried again each time.
    if (m_artworkCache.size() >= 2)
        m_artworkCache.removeFirst();
    // With entries A and B held, a new URL C drops A, the oldest.
    m_artworkCache.append({url, result.bytes});
    return result.bytes;
}
