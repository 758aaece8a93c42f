// norv-media-adapter: Norv's now-playing adapter for MPRIS players.
//   norv-media-adapter stream [--no-diff] [--debounce=MS]
//       prints {"type":"data","payload":{...}} lines with the active player's full state, and
//       {"type":"heartbeat"} every 3 s while there is an active player
//   norv-media-adapter send 2|4|5
//       PlayPause, Next or Previous on the active player; exit 0 on success, 1 otherwise

#include "MprisPlayers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kHeartbeatMs = 3000;

int stream(const QStringList &args)
{
    int debounce = 50;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--debounce=")))
            debounce = qBound(0, arg.mid(11).toInt(), 5000);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "norv-media-adapter: no session bus\n");
        return 1;
    }
    auto *players = new MprisPlayers(bus, qApp);
    players->watch();
    players->loadAll();
    QByteArray last;
    auto print = [players, &last] {
        const QByteArray line = players->stateLine();
        if (line == last)
            return;
        last = line;
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    // Norv takes a long silence while a player is active for a hung adapter and restarts it;
    // the heartbeat keeps an unchanged state from looking like one.
    QTimer heartbeat;
    heartbeat.setInterval(kHeartbeatMs);
    QObject::connect(&heartbeat, &QTimer::timeout, [players] {
        if (!players->activeName())
            return;
        static const char line[] = "{\"type\":\"heartbeat\"}\n";
        std::fwrite(line, 1, sizeof line - 1, stdout);
        std::fflush(stdout);
    });
    heartbeat.start();
    QTimer debounceTimer;
    debounceTimer.setSingleShot(true);
    debounceTimer.setInterval(debounce);
    QObject::connect(&debounceTimer, &QTimer::timeout, print);
    QObject::connect(players, &MprisPlayers::changed, &debounceTimer, qOverload<>(&QTimer::start));
    // The bus going away ends the stream; Norv restarts it.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), qApp,
                SLOT(quit()));
    print();
    return QCoreApplication::exec();
}

int send(const QStringList &args)
{
    if (args.isEmpty())
        return 1;
    QString method;
    switch (args.first().toInt()) {
    case 2:
        method = QStringLiteral("PlayPause");
        break;
    case 4:
        method = QStringLiteral("Next");
        break;
    case 5:
        method = QStringLiteral("Previous");
        break;
    default:
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 1;
    MprisPlayers players(bus);
    players.loadAll();
    const std::optional<QString> name = players.activeName();
    if (!name)
        return 1;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(*name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: norv-media-adapter stream|send <2|4|5>\n");
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("stream"))
        return stream(args);
    if (command == QLatin1String("send"))
        return send(args);
    std::fprintf(stderr, "norv-media-adapter: unknown command\n");
    return 2;
}
