#include "platform/linux/island/data/MprisNowPlayingReader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <memory>

namespace norv {

namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");

QVariant unwrap(const QVariant &value)
{
    QVariant v = value;
    if (v.canConvert<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

QVariantMap metadataMap(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.canConvert<QDBusArgument>()) {
        QVariantMap map;
        v.value<QDBusArgument>() >> map;
        return map;
    }
    return v.toMap();
}

QStringList stringList(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.canConvert<QDBusArgument>()) {
        QStringList list;
        v.value<QDBusArgument>() >> list;
        return list;
    }
    return v.toStringList();
}

/** One poll in progress: the players' statuses, then the chosen one's metadata. */
struct Poll
{
    std::function<void(NowPlayingSnapshot)> done;
    int pending = 0;
    QString playing;
    QString paused;
    bool finished = false;

    void finish(NowPlayingSnapshot snapshot)
    {
        if (finished)
            return;
        finished = true;
        done(std::move(snapshot));
    }
};

} // namespace

MprisNowPlayingReader::MprisNowPlayingReader(QDBusConnection bus, QObject *parent)
    : NowPlayingReader(parent)
    , m_bus(std::move(bus))
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(50);
    connect(&m_coalesce, &QTimer::timeout, this, &NowPlayingReader::changed);
    if (!m_bus.isConnected())
        return;
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    m_bus.connect(QString(), kPath, kProps, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void MprisNowPlayingReader::nameOwnerChanged(const QString &name, const QString &, const QString &)
{
    if (name.startsWith(kPrefix))
        m_coalesce.start();
}

void MprisNowPlayingReader::propertiesChanged(const QString &interface, const QVariantMap &,
                                              const QStringList &)
{
    if (interface == kPlayer)
        m_coalesce.start();
}

void MprisNowPlayingReader::read(std::function<void(NowPlayingSnapshot)> done)
{
    auto poll = std::make_shared<Poll>();
    poll->done = std::move(done);
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this, [poll] { poll->finish({}); }, Qt::QueuedConnection);
        return;
    }
    auto readMetadata = [this, poll] {
        const QString chosen = poll->playing.isEmpty() ? poll->paused : poll->playing;
        if (chosen.isEmpty()) {
            poll->finish({});
            return;
        }
        const bool playing = !poll->playing.isEmpty();
        QDBusMessage get =
            QDBusMessage::createMethodCall(chosen, kPath, kProps, QStringLiteral("Get"));
        get << kPlayer << QStringLiteral("Metadata");
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kMetadataTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [poll, playing](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    const QDBusMessage reply = w->reply();
                    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                        // No answer in time: something plays, but what is not known.
                        poll->finish({QStringLiteral("Now Playing"), std::nullopt, true});
                        return;
                    }
                    const QVariantMap meta = metadataMap(reply.arguments().first());
                    NowPlayingSnapshot snapshot;
                    snapshot.isPlaying = playing;
                    const QString title =
                        unwrap(meta.value(QStringLiteral("xesam:title"))).toString().trimmed();
                    if (!title.isEmpty())
                        snapshot.title = title;
                    else if (playing)
                        snapshot.title = QStringLiteral("Now Playing");
                    const QStringList artists =
                        stringList(meta.value(QStringLiteral("xesam:artist")));
                    if (!artists.isEmpty())
                        snapshot.artist = artists.join(QStringLiteral(", "));
                    if (!snapshot.title && !playing)
                        snapshot = {};
                    poll->finish(snapshot);
                });
    };
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(list, kStatusTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, poll, readMetadata](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> names = *w;
                QStringList players;
                if (!names.isError()) {
                    for (const QString &name : names.value())
                        if (name.startsWith(kPrefix))
                            players.append(name);
                }
                if (players.isEmpty()) {
                    poll->finish({});
                    return;
                }
                poll->pending = int(players.size());
                for (const QString &name : players) {
                    QDBusMessage get =
                        QDBusMessage::createMethodCall(name, kPath, kProps, QStringLiteral("Get"));
                    get << kPlayer << QStringLiteral("PlaybackStatus");
                    auto *sw =
                        new QDBusPendingCallWatcher(m_bus.asyncCall(get, kStatusTimeoutMs), this);
                    connect(
                        sw, &QDBusPendingCallWatcher::finished, this,
                        [poll, name, readMetadata](QDBusPendingCallWatcher *s) {
                            s->deleteLater();
                            const QDBusMessage reply = s->reply();
                            if (reply.type() == QDBusMessage::ReplyMessage &&
                                !reply.arguments().isEmpty()) {
                                const QString status = unwrap(reply.arguments().first()).toString();
                                if (status == QLatin1String("Playing") && poll->playing.isEmpty())
                                    poll->playing = name;
                                else if (status == QLatin1String("Paused") &&
                                         poll->paused.isEmpty())
                                    poll->paused = name;
                            }
                            if (--poll->pending == 0)
                                readMetadata();
                        });
                }
            });
}

} // namespace norv
