#include "MprisPlayers.h"

#include "platform/linux/island/data/ArtworkFile.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");

/** Unwraps QDBusVariant and demarshals the a{sv} of the metadata. */
QVariant plain(const QVariant &value)
{
    QVariant v = value;
    if (v.canConvert<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    if (v.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::MapType) {
            QVariantMap map;
            arg >> map;
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = plain(it.value());
            return map;
        }
        if (arg.currentType() == QDBusArgument::ArrayType) {
            QStringList list;
            arg >> list;
            return list;
        }
    }
    return v;
}

QVariantMap getAll(QDBusConnection &bus, const QString &service, const QString &interface)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, kPath, kProps, QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return plain(reply.arguments().first()).toMap();
}

} // namespace

MprisPlayers::MprisPlayers(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

void MprisPlayers::loadAll()
{
    const QDBusReply<QStringList> names = m_bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return;
    for (const QString &name : names.value()) {
        if (name.startsWith(kPrefix))
            loadPlayer(name);
    }
}

void MprisPlayers::loadPlayer(const QString &name)
{
    Player player;
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(name);
    player.uniqueName = owner.isValid() ? owner.value() : QString();
    player.desktopEntry =
        getAll(m_bus, name, kRoot).value(QStringLiteral("DesktopEntry")).toString();
    player.activeAt = ++m_tick;
    applyPlayerProperties(player, getAll(m_bus, name, kPlayer));
    m_players.insert(name, player);
}

void MprisPlayers::applyPlayerProperties(Player &player, const QVariantMap &properties)
{
    if (properties.contains(QStringLiteral("Metadata")))
        player.metadata = plain(properties.value(QStringLiteral("Metadata"))).toMap();
    if (properties.contains(QStringLiteral("PlaybackStatus"))) {
        const QString status = plain(properties.value(QStringLiteral("PlaybackStatus"))).toString();
        if (status == QLatin1String("Playing") && player.status != status)
            player.startedAt = ++m_tick;
        player.status = status;
    }
    player.activeAt = ++m_tick;
}

void MprisPlayers::watch()
{
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    m_bus.connect(QString(), kPath, kProps, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void MprisPlayers::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (!name.startsWith(kPrefix))
        return;
    if (newOwner.isEmpty())
        m_players.remove(name);
    else
        loadPlayer(name);
    emit changed();
}

void MprisPlayers::propertiesChanged(const QString &interface, const QVariantMap &changedProps,
                                     const QStringList &invalidated)
{
    if (interface != kPlayer)
        return;
    const QString sender = message().service();
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->uniqueName != sender)
            continue;
        if (invalidated.isEmpty())
            applyPlayerProperties(*it, changedProps);
        else
            applyPlayerProperties(*it, getAll(m_bus, it.key(), kPlayer));
    }
    emit changed();
}

std::optional<QString> MprisPlayers::activeName() const
{
    std::optional<QString> best;
    qint64 bestStarted = -1;
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->status == QLatin1String("Playing") && it->startedAt > bestStarted) {
            best = it.key();
            bestStarted = it->startedAt;
        }
    }
    if (best)
        return best;
    qint64 bestActive = -1;
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->status == QLatin1String("Paused") && it->activeAt > bestActive) {
            best = it.key();
            bestActive = it->activeAt;
        }
    }
    return best;
}

QByteArray MprisPlayers::stateLine()
{
    QJsonObject payload;
    const std::optional<QString> name = activeName();
    if (!name) {
        payload.insert(QStringLiteral("playing"), false);
    } else {
        const Player &player = m_players[*name];
        const QVariantMap &meta = player.metadata;
        payload.insert(QStringLiteral("playing"), player.status == QLatin1String("Playing"));
        const QString title = meta.value(QStringLiteral("xesam:title")).toString();
        if (!title.isEmpty())
            payload.insert(QStringLiteral("title"), title);
        const QStringList artists = meta.value(QStringLiteral("xesam:artist")).toStringList();
        if (!artists.isEmpty())
            payload.insert(QStringLiteral("artist"), artists.join(QStringLiteral(", ")));
        if (meta.contains(QStringLiteral("xesam:album")))
            payload.insert(QStringLiteral("album"),
                           meta.value(QStringLiteral("xesam:album")).toString());
        payload.insert(QStringLiteral("bundleIdentifier"), player.desktopEntry.isEmpty()
                                                               ? name->mid(kPrefix.size())
                                                               : player.desktopEntry);
        const QString artUrl = meta.value(QStringLiteral("mpris:artUrl")).toString();
        if (!artUrl.isEmpty()) {
            const QByteArray art = artwork(artUrl);
            if (!art.isEmpty())
                payload.insert(QStringLiteral("artworkData"), QString::fromLatin1(art.toBase64()));
        }
    }
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("data")},
                        {QStringLiteral("payload"), payload}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray MprisPlayers::artwork(const QString &url)
{
    for (const CachedArtwork &cached : m_artworkCache) {
        if (cached.url == url)
            return cached.bytes;
    }
    const QUrl parsed(url);
    norv::ArtworkFile::Result result;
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
    m_artworkCache.append({url, result.bytes});
    return result.bytes;
}
