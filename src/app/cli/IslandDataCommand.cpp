// "norv island-data": what the island's data sources see on this machine, from a terminal.

#include "app/cli/CliRegistry.h"

#include "core/base/Clock.h"
#include "core/base/TimerScheduler.h"
#include "core/common/L10n.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/audio/IslandAudioOutputService.h"
#include "core/island/data/calendar/IslandCalendarReader.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/events/SystemEventManager.h"
#include "core/island/data/media/IslandMediaRemoteStream.h"
#include "core/island/data/media/NowPlayingMonitor.h"
#include "core/island/data/notifications/IslandNotificationFeed.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/common/QtChildProcess.h"
#include "platform/linux/island/data/InotifyCameraWatch.h"
#include "platform/linux/island/data/LibdbusNotificationMonitor.h"
#include "platform/linux/island/data/LibicalCalendarParser.h"
#include "platform/linux/island/data/MediaAdapterLocator.h"
#include "platform/linux/island/data/MprisNowPlayingReader.h"
#include "platform/linux/island/data/PulseAudioBackend.h"
#include "platform/linux/island/data/QtArtworkDecoder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

namespace norv {

namespace {

// Printed to standard error for any unknown argument and for --help.
constexpr const char *kUsage =
    "Usage: norv island-data [--wait SECONDS]\n"
    "\n"
    "Prints the island's event sources with their support on this machine, the sound server's\n"
    "default output and input, what plays (MPRIS), the audio outputs and the calendar events of\n"
    "the coming week. Waits 1.5 s (or SECONDS) for the sound server and the media adapter.\n";

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Builds the island's data sources, runs the event loop for the wait so they can connect and
// report, then prints one snapshot of each; it returns 2 on bad arguments, 0 otherwise.
int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    double wait = 1.5;
    // Anything other than "--wait N" prints the usage text: status 0 for --help, 2 otherwise; a
    // trailing --wait without a value counts as unknown.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--wait") && i + 1 < arguments.size()) {
            wait = arguments[++i].toDouble();
        } else {
            QTextStream(stderr) << kUsage;
            return arguments[i] == QLatin1String("--help") ? 0 : 2;
        }
    }
    // The island's data sources as the window builds them, without the island itself.
    TimerScheduler &scheduler = TimerScheduler::mainThread();
    PreferencesStore store(PreferencesStore::standardFilePath());
    DynamicIslandConfiguration island(store);
    // The configurations are wired to each other through lambdas, so every reader sees the same
    // store and island settings.
    AppConfiguration config(store, [&island]() -> DynamicIslandConfiguration & { return island; });
    IslandAnimationPolicy policy([&island] { return island.appliedSnapshot(); });
    IslandStateManager interaction(
        scheduler, policy, [&config] { return config.islandNotificationDurationSeconds(); });
    IslandSystemEventViewModel viewModel;
    DynamicIslandStateManager activities(viewModel, interaction, Clock::system());
    IslandNotificationFeed notifications;
    PulseAudioBackend audio;
    MprisNowPlayingReader mpris(QDBusConnection::sessionBus());
    NowPlayingMonitor nowPlaying(
        scheduler, &mpris,
        std::make_unique<IslandMediaRemoteStream>(scheduler, &MediaAdapterLocator::locate,
                                                  QtChildProcess::factory()),
        &QtArtworkDecoder::decode, &QtArtworkDecoder::runInBackground);
    InotifyCameraWatch camera;
    LibdbusNotificationMonitor notificationMonitor(
        notifications, QString(), [] { return QDBusConnection::sessionBus().baseService(); });
    // The event manager gets each backend plus a check on whether the session bus is connected;
    // providerStatuses below comes from it.
    SystemEventManager events(
        SystemEventBackends{&audio, &camera, &nowPlaying, &notifications, &notificationMonitor,
                            [] { return QDBusConnection::sessionBus().isConnected(); }},
        activities, interaction, [&island] { return island.appliedSnapshot(); }, scheduler);
    // The calendar reads from the generic data location with the system clock; it may still be
    // loading once the wait ends.
    IslandCalendarReader calendar(
        store, std::make_shared<LibicalCalendarParser>(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), Clock::system());
    QEventLoop loop;
    // Negative waits become 0. Example: 1.5 s gives 1500 ms.
    QTimer::singleShot(int(std::max(0.0, wait) * 1000), &loop, &QEventLoop::quit);
    // The sound server and the media adapter answer through the event loop, so nothing is printed
    // until this loop ends.
    loop.exec();

    out << "Event sources\n";
    // The provider id is padded to 13 columns, and a limitation is shown in English whatever the
    // locale.
    for (const SystemEventProviderStatus &status : events.providerStatuses())
        out << "  " << status.id.leftJustified(13)
            << (status.isSupported ? "supported  " : "unsupported") << "  "
            << (status.limitation ? L10n::tr(*status.limitation, QLocale(QLocale::English))
                                  : QString())
            << "\n";

    const AudioServerModel model = audio.model();
    out << "Sound server\n  connected    " << yesNo(model.connected) << "\n";
    // The output line is printed only when the model knows a default output; the port is added
    // only when it is not empty.
    if (const std::optional<AudioOutputIdentity> output = model.defaultOutput())
        out << "  output       " << output->sinkDescription << " (" << output->sinkName
            << (output->port.isEmpty() ? QString() : QStringLiteral(", port ") + output->port)
            << ")\n";
    out << "  input        " << model.defaultSourceName << ", recording "
        << yesNo(model.defaultInputRecording()) << "\n";

    IslandAudioOutputService outputs(audio);
    out << "Audio outputs\n";
    // A '*' marks the device whose id equals the default device id.
    for (const AudioOutputDevice &device : outputs.devices())
        out << "  " << (device.id == outputs.defaultDeviceID() ? "* " : "  ") << device.id << "  "
            << device.name << "  [" << device.iconName() << "]\n";

    // A missing title or artist prints as "-".
    out << "Now playing\n  title        " << nowPlaying.title().value_or(QStringLiteral("-"))
        << "\n  artist       " << nowPlaying.artist().value_or(QStringLiteral("-"))
        << "\n  playing      " << yesNo(nowPlaying.isPlaying()) << "\n  artwork      "
        << yesNo(!nowPlaying.artwork().isNull()) << "\n  from adapter "
        << yesNo(nowPlaying.adapterPreferred()) << "\n";

    // When the calendar is still loading, this waits until reloaded or at most 10 s more, then
    // prints whatever events it holds.
    if (calendar.isLoading()) {
        QEventLoop calendarLoop;
        QObject::connect(&calendar, &IslandCalendarReader::reloaded, &calendarLoop,
                         &QEventLoop::quit);
        QTimer::singleShot(10000, &calendarLoop, &QEventLoop::quit);
        calendarLoop.exec();
    }
    // Indexed by the authorization's integer value, so it covers values 0 to 4 in this order.
    static const char *const authorization[] = {"not determined", "restricted", "denied",
                                                "full access", "write only"};
    out << "Calendar (" << authorization[int(calendar.authorization())] << ")\n";
    for (const IslandCalendarEvent &event : calendar.events())
        out << "  " << event.start.toLocalTime().toString(QStringLiteral("ddd yyyy-MM-dd HH:mm"))
            << (event.isAllDay ? "  all day  " : "  ") << event.title << "\n";
    out.flush();
    return 0;
}

// run already matches Command::run's signature, so its address is passed as it is.
const cli::Registrar registrar{
    {"island-data", "Show what the island's sources see: sound, media, calendar", &run}};

} // namespace

} // namespace norv
