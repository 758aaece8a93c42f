/*
 * Speaks MPRIS over one D-Bus connection. Bus-daemon and player signals become playersChanged().
 * Asynchronous Get and method calls report through callbacks run on the client's thread, and
 * static blocking variants serve callers that can wait. readPlayers() chains a ListNames call with
 * per-player property reads through a shared poll, whose counter decides when every answer is in,
 * then records the statuses into m_history as one listing before calling back. plain() turns
 * marshalled D-Bus values into ordinary Qt types so that Metadata::fromMap and getAllBlocking can
 * read them.
 */
#include "platform/linux/mpris/MprisClient.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <memory>

namespace norv {

namespace mpris {

// Unwraps one QDBusVariant layer, then demarshals a map argument recursively and an array argument
// as a string list. Anything else passes through unchanged.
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
    // A map that is already a QVariantMap may still hold marshalled values, so its entries are
    // unwrapped too.
    if (v.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    return v;
}

Metadata Metadata::fromMap(const QVariantMap &map)
{
    Metadata metadata;
    metadata.title = plain(map.value(QStringLiteral("xesam:title"))).toString().trimmed();
    metadata.artists = plain(map.value(QStringLiteral("xesam:artist"))).toStringList();
    // title and artUrl become empty strings when absent, but album stays nullopt unless the key
    // exists, so a missing album differs from an empty one.
    if (map.contains(QStringLiteral("xesam:album")))
        metadata.album = plain(map.value(QStringLiteral("xesam:album"))).toString().trimmed();
    metadata.artUrl = plain(map.value(QStringLiteral("mpris:artUrl"))).toString();
    return metadata;
}

QString methodName(Command command)
{
    switch (command) {
    case Command::playPause:
        return QStringLiteral("PlayPause");
    case Command::next:
        return QStringLiteral("Next");
    case Command::previous:
        return QStringLiteral("Previous");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

} // namespace mpris

using namespace mpris;

MprisClient::MprisClient(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

void MprisClient::watch()
{
    // Without a connection, no signal is subscribed and playersChanged() never fires, while
    // readPlayers() and call() still answer through queued callbacks.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    // An empty service matches PropertiesChanged from any sender at the MPRIS object path, and
    // propertiesChanged() then keeps only Player-interface changes.
    m_bus.connect(QString(), kObjectPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                  this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void MprisClient::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (!name.startsWith(kBusPrefix))
        return;
    // An empty new owner means the name left the bus, so its history entry goes and it can no
    // longer be active. A name that gains an owner is not recorded here, and the next
    // readPlayers() adds it.
    if (newOwner.isEmpty())
        m_history.forget(name);
    emit playersChanged();
}

void MprisClient::propertiesChanged(const QString &interface, const QVariantMap &,
                                    const QStringList &)
{
    // The changed and invalidated values are not used, and the history is not updated here.
    if (interface == kPlayerInterface)
        emit playersChanged();
}

void MprisClient::askProperty(const QString &busName, const QString &interface,
                              const QString &property, int timeoutMs,
                              std::function<void(std::optional<QVariant>)> done)
{
    QDBusMessage get = QDBusMessage::createMethodCall(busName, kObjectPath, kPropertiesInterface,
                                                      QStringLiteral("Get"));
    get << interface << property;
    // The watcher is parented to the client, so it is freed with the client if that goes first,
    // and by deleteLater in the handler otherwise.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                // An error reply, a timeout included, or a reply without arguments gives nullopt,
                // so done runs once either way.
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                    done(std::nullopt);
                else
                    done(plain(reply.arguments().first()));
            });
}

void MprisClient::readPlayers(int timeoutMs, std::function<void(QList<Player>)> done,
                              bool withCanRaise)
{
    // The empty result is queued so that done never runs inside readPlayers() itself, as on the
    // asynchronous path.
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
        return;
    }
    // Shared by every callback of one readPlayers() run and kept alive by them. pending counts the
    // answers still expected.
    struct Poll
    {
        QList<Player> players;
        int pending = 0;
        std::function<void(QList<Player>)> done;
    };
    auto poll = std::make_shared<Poll>();
    poll->done = std::move(done);
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(list, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, poll, timeoutMs, withCanRaise](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> names = *w;
                // A failed ListNames leaves the list empty, so recordAll() later forgets every
                // known player and done gets none.
                if (!names.isError())
                    for (const QString &name : names.value())
                        if (name.startsWith(kBusPrefix))
                            poll->players.append({name, QString(), false});
                // Each answer decrements pending, and only the one that reaches zero records the
                // statuses and calls done.
                auto answered = [this, poll] {
                    if (--poll->pending > 0)
                        return;
                    QList<std::pair<QString, QString>> statuses;
                    for (const Player &player : poll->players)
                        statuses.append({player.busName, player.status});
                    m_history.recordAll(statuses);
                    poll->done(poll->players);
                };
                // One answer per property asked, plus one for the listing: 2 players with CanRaise
                // give 2 × 2 + 1 = 5. With no players the count is 1, so the final answered()
                // completes the poll at once.
                poll->pending = int(poll->players.size()) * (withCanRaise ? 2 : 1) + 1;
                for (qsizetype i = 0; i < poll->players.size(); ++i) {
                    const QString name = poll->players.at(i).busName;
                    askProperty(name, kPlayerInterface, QStringLiteral("PlaybackStatus"), timeoutMs,
                                [poll, i, answered](std::optional<QVariant> v) {
                                    // Callbacks write by index into players, which is not resized
                                    // after the listing. A missing answer leaves the status empty,
                                    // which recordAll() treats as keeping the known status.
                                    if (v)
                                        poll->players[i].status = v->toString();
                                    answered();
                                });
                    if (withCanRaise)
                        askProperty(name, kRootInterface, QStringLiteral("CanRaise"), timeoutMs,
                                    [poll, i, answered](std::optional<QVariant> v) {
                                        // No answer counts as not raisable.
                                        poll->players[i].canRaise = v && v->toBool();
                                        answered();
                                    });
                }
                answered(); // the listing itself
            });
}

void MprisClient::readMetadata(const QString &busName, int timeoutMs,
                               std::function<void(std::optional<Metadata>)> done)
{
    askProperty(busName, kPlayerInterface, QStringLiteral("Metadata"), timeoutMs,
                [done = std::move(done)](std::optional<QVariant> value) {
                    // No answer gives nullopt, while a reply that is not a map gives all-empty
                    // Metadata through toMap().
                    if (!value)
                        done(std::nullopt);
                    else
                        done(Metadata::fromMap(value->toMap()));
                });
}

void MprisClient::call(const QString &busName, const QString &interface, const QString &method,
                       int timeoutMs, std::function<void(bool)> done)
{
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(busName, kObjectPath, interface, method),
                        timeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                // Any error reply, a timeout included, reports false, and the reply's contents are
                // not read.
                done(!w->isError());
            });
}

void MprisClient::sendCommand(const QString &busName, Command command, int timeoutMs,
                              std::function<void(bool)> done)
{
    call(busName, kPlayerInterface, methodName(command), timeoutMs, std::move(done));
}

void MprisClient::raise(const QString &busName, int timeoutMs, std::function<void(bool)> done)
{
    call(busName, kRootInterface, QStringLiteral("Raise"), timeoutMs, std::move(done));
}

QStringList MprisClient::listPlayersBlocking(QDBusConnection &bus, int timeoutMs)
{
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // Blocks this thread for up to timeoutMs. A failed or empty reply gives an empty list, not an
    // error.
    const QDBusMessage reply = bus.call(list, QDBus::Block, timeoutMs);
    QStringList players;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return players;
    for (const QString &name : reply.arguments().first().toStringList())
        if (name.startsWith(kBusPrefix))
            players.append(name);
    return players;
}

QVariantMap MprisClient::getAllBlocking(QDBusConnection &bus, const QString &busName,
                                        const QString &interface, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busName, kObjectPath, kPropertiesInterface,
                                                       QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // plain() turns the a{sv} reply into a QVariantMap with nested values unwrapped, and a reply
    // of another type becomes an empty map.
    return plain(reply.arguments().first()).toMap();
}

bool MprisClient::callBlocking(QDBusConnection &bus, const QString &busName,
                               const QString &interface, const QString &method, int timeoutMs)
{
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(busName, kObjectPath, interface, method),
                 QDBus::Block, timeoutMs);
    // Only a method return counts; an error reply or a timeout gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace norv
