// norv-media-adapter: Norv's now-playing adapter for MPRIS players.
//   norv-media-adapter stream [--no-diff] [--debounce=MS]
//       prints {"type":"data","payload":{...}} lines with the active player's full state (its
//       cover as "artworkPath", a private file under $XDG_RUNTIME_DIR/norv), and
//       {"type":"heartbeat"} every 3 s while there is an active player
//   norv-media-adapter send 2|4|5
//       PlayPause, Next or Previous on the active player; exit 0 on success, 1 otherwise

#include "MprisPlayers.h"
#include "platform/linux/mpris/MprisClient.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kHeartbeatMs = 3000;

/** Norv stops the stream with SIGTERM: the cover file goes with the process. */
void stopOnSignal(int signal)
{
    CoverFiles::removeCurrentFromSignalHandler();
    ::_exit(128 + signal);
}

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
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, stopOnSignal);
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
    const int status = QCoreApplication::exec();
    delete players; // removes the cover file
    return status;
}

int send(const QStringList &args)
{
    if (args.isEmpty())
        return 1;
    norv::mpris::Command command;
    switch (args.first().toInt()) {
    case 2:
        command = norv::mpris::Command::playPause;
        break;
    case 4:
        command = norv::mpris::Command::next;
        break;
    case 5:
        command = norv::mpris::Command::previous;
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
    return norv::MprisClient::callBlocking(bus, *name, norv::mpris::kPlayerInterface,
                                           norv::mpris::methodName(command), 2000)
               ? 0
               : 1;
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
