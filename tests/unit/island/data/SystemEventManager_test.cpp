/*
 * Exercises SystemEventManager through test::IslandDataRig, which bundles fake audio, camera,
 * now-playing and notification sources with the activity store, interaction state, settings and a
 * manual clock. Each test starts the manager, changes a fake source or a setting, advances time,
 * then reads the activity list, the transient banner and the interaction's active and waiting
 * presentations. Covered are routing of each provider's report into the store, the microphone's
 * 800 ms tick, audio device announcements, media presentation rules, the notification backlog
 * limit and the camera's one-second check. The last tests cover the IslandEventSourceID catalogue
 * with its enable switches and provider statuses that follow the sound server.
 */
#include "unit/island/IslandTestFakes.h"
#include "unit/island/data/IslandDataFakes.h"

#include "core/island/data/calendar/IslandEventSourceID.h"
#include "core/island/presentation/IslandActivityText.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;
using Mode = IslandPresentationMode;
using Phase = IslandInteractionPhase;

namespace {

// A fixed English locale, so the titles compared below do not depend on the machine's locale.
const QLocale kEnglishLocale(QLocale::English);

// Activity ids in store order, so a whole list can be compared at once.
QStringList ids(const QList<IslandActivity> &activities)
{
    QStringList out;
    for (const IslandActivity &a : activities)
        out.append(a.id);
    return out;
}

// Counts the queued presentations of one mode; the tests add the active one separately to get the
// total presented.
int waiting(const test::IslandDataRig &rig, Mode mode)
{
    return int(rig.interaction->notificationQueue().count(mode));
}

} // namespace

TEST(SystemEventManager, WiringRoutesEachSourceReportIntoTheStore)
{
    // Each case calls one provider's onChange directly, first with a value and then with nullopt,
    // bypassing the fake backends, to check that start() wired that provider to the store.
    struct Case
    {
        const char *name;
        std::function<void(test::IslandDataRig &, bool)> report;
        QString shownID; // empty: the kind is checked instead
        IslandActivityKind kind;
    };
    const std::vector<Case> cases{
        {"microphone",
         [](test::IslandDataRig &r, bool on) {
             r.manager->microphone().onChange(on ? std::optional(islandActivities::microphone())
                                                 : std::nullopt);
         },
         islandActivityID::microphone(), IslandActivityKind::microphone},
        {"camera",
         [](test::IslandDataRig &r, bool on) {
             r.manager->camera().onChange(on ? std::optional(islandActivities::camera())
                                             : std::nullopt);
         },
         islandActivityID::camera(), IslandActivityKind::camera},
        {"audio device",
         [](test::IslandDataRig &r, bool on) {
             IslandActivity device = islandActivities::audioDevice(QStringLiteral("Jack"));
             // Marked persistent because this case expects the device in the activity list. The
             // real device announcements tested later are not persistent and show as banners.
             device.isPersistent = true;
             r.manager->audioDevice().onChange(on ? std::optional(device) : std::nullopt);
         },
         QString(), IslandActivityKind::audioDevice},
        {"media",
         [](test::IslandDataRig &r, bool on) {
             r.manager->media().onChange(
                 on ? std::optional(islandActivities::media(QStringLiteral("T"), {}, true))
                    : std::nullopt);
         },
         islandActivityID::media(), IslandActivityKind::media},
    };
    for (const Case &c : cases) {
        test::IslandDataRig rig;
        rig.audio.m_model.connected = false; // keep the real sources quiet
        // Media is switched off too, so the fake now-playing source adds nothing.
        rig.settings.eventMediaEnabled = false;
        rig.manager->start();
        // The list after start, so the check below only sees the item this case reports.
        const QStringList before = ids(rig.activities());
        c.report(rig, true);
        // Exactly one item more, and it is the last in the list.
        ASSERT_EQ(rig.activities().size(), before.size() + 1) << c.name;
        EXPECT_EQ(rig.activities().last().kind, c.kind) << c.name;
        if (!c.shownID.isEmpty()) {
            EXPECT_EQ(rig.activities().last().id, c.shownID) << c.name;
        }
        c.report(rig, false);
        // Reporting nullopt has to remove that item and restore the earlier list exactly.
        EXPECT_EQ(ids(rig.activities()), before) << c.name;
    }

    test::IslandDataRig rig;
    rig.manager->start();
    // Notifications take the transient path: they set the banner and start a notification
    // presentation instead of joining the list.
    rig.manager->notifications().onTransient(
        islandActivities::notification(QStringLiteral("Title"), QString()));
    ASSERT_TRUE(rig.store->transientBanner());
    EXPECT_EQ(rig.store->transientBanner()->title, QStringLiteral("Title"));
    EXPECT_FALSE(rig.store->transientBanner()->subtitle); // an empty body gives no subtitle
    EXPECT_EQ(rig.interaction->activeNotification(), Mode::notification);
}

TEST(SystemEventManager, StartAndStopRunOnceLogAndStopClearsEverything)
{
    // Turns on debug output for the category so the start and stop lines are captured. The filter
    // is process-wide, so it is reset at the end of the test.
    QLoggingCategory::setFilterRules(QStringLiteral("norv.island.debug=true"));
    test::LogCapture log("norv.island");
    test::IslandDataRig rig;
    // Both sources are already active before start, so start() has to show them at once without
    // waiting for a tick.
    rig.audio.setRecording(true);
    rig.nowPlaying.set(QStringLiteral("Song"), QStringLiteral("Band"), true);

    rig.manager->start();
    // The second start must not add activities again or write a second "started" line; both are
    // checked below.
    rig.manager->start();
    EXPECT_TRUE(rig.manager->isRunning());
    EXPECT_EQ(ids(rig.activities()),
              (QStringList{islandActivityID::microphone(), islandActivityID::media()}));
    EXPECT_TRUE(rig.camera.started);
    rig.feed.post(QStringLiteral("Hello"), QStringLiteral("World"));
    ASSERT_TRUE(rig.store->transientBanner());
    EXPECT_EQ(rig.store->transientBanner()->subtitle, QStringLiteral("World"));

    // The interaction is moved into liveActivity so stop() can be seen to return it to idle.
    rig.interaction->transition(Phase::liveActivity);
    rig.manager->stop();
    // The second stop must not write a second "stopped" line.
    rig.manager->stop();
    EXPECT_FALSE(rig.manager->isRunning());
    EXPECT_TRUE(rig.activities().isEmpty());
    EXPECT_FALSE(rig.store->transientBanner());
    EXPECT_EQ(rig.interaction->phase(), Phase::idle);
    EXPECT_FALSE(rig.camera.started);
    EXPECT_EQ(rig.scheduler.pendingTimers(), 1u); // only the running presentation's timer

    // Stopped sources report nothing and the feed no longer reaches the store.
    rig.advance(5s);
    rig.feed.post(QStringLiteral("Later"), QString());
    EXPECT_TRUE(rig.activities().isEmpty());
    EXPECT_FALSE(rig.store->transientBanner());

    // Only the manager's own lines are compared, since sources log to the same category.
    QStringList managerLines;
    for (const QString &line : log.lines())
        if (line.startsWith(QStringLiteral("SystemEventManager")))
            managerLines.append(line);
    EXPECT_EQ(managerLines,
              (QStringList{"SystemEventManager started", "SystemEventManager stopped"}));
    QLoggingCategory::setFilterRules(QString());
}

TEST(SystemEventManager, MicrophoneRefreshesEveryTickAndEndsWithinOneTick)
{
    struct Case
    {
        const char *name;
        std::function<void(test::FakeAudioBackend &)> setUp;
        bool shown;
    };
    // Only a real recording stream counts. A level-meter recording, a running source with no
    // recording stream, a recording while the default source is a monitor, and no server
    // connection must each show nothing.
    const std::vector<Case> cases{
        {"recording", [](test::FakeAudioBackend &a) { a.setRecording(true); }, true},
        {"only a level meter",
         [](test::FakeAudioBackend &a) { a.setRecording(true, QStringLiteral("peaks")); }, false},
        {"running without a stream",
         [](test::FakeAudioBackend &a) {
             a.setRecording(true);
             a.m_model.recordings.clear();
         },
         false},
        {"default source is a monitor",
         [](test::FakeAudioBackend &a) {
             a.setRecording(true);
             a.m_model.sources[1].running = true;
             a.m_model.recordings = {{5, 2, QStringLiteral("speex-float-1")}};
             a.m_model.defaultSourceName = QStringLiteral("speakers.monitor");
         },
         false},
        {"no server",
         [](test::FakeAudioBackend &a) {
             a.setRecording(true);
             a.m_model.connected = false;
         },
         false},
    };
    for (const Case &c : cases) {
        test::IslandDataRig rig;
        rig.settings.eventMediaEnabled = false;
        rig.manager->start();
        c.setUp(rig.audio);
        QList<QDateTime> dates;
        // Four 800 ms ticks. While recording, each tick renews activatedAt, so consecutive dates
        // differ by exactly 800 ms.
        for (int tick = 0; tick < 4; ++tick) { // 3.2 s
            rig.advance(800ms);
            if (auto mic = rig.activity(islandActivityID::microphone()))
                dates.append(mic->activatedAt);
        }
        if (!c.shown) {
            EXPECT_TRUE(dates.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(dates.size(), 4) << c.name;
        for (int i = 1; i < dates.size(); ++i)
            EXPECT_EQ(dates[i - 1].msecsTo(dates[i]), 800) << c.name;
        // Once recording stops, one tick is enough for the activity to go.
        rig.audio.setRecording(false);
        rig.advance(800ms);
        EXPECT_FALSE(rig.activity(islandActivityID::microphone())) << c.name;
    }
}

TEST(SystemEventManager, MicrophoneSwitchedOffInSettingsLeavesAtTheNextTick)
{
    test::IslandDataRig rig;
    rig.audio.setRecording(true);
    rig.manager->start();
    // The microphone shows at start, before any tick.
    ASSERT_TRUE(rig.activity(islandActivityID::microphone()));
    rig.settings.eventMicrophoneEnabled = false;
    // The setting is read on the next tick, so switching it off removes the shown microphone
    // within 800 ms without a restart.
    rig.advance(800ms);
    EXPECT_FALSE(rig.activity(islandActivityID::microphone()));
}

TEST(SystemEventManager, AudioDeviceAnnouncesChangesButNeverTheFirstReading)
{
    struct Case
    {
        const char *name;
        bool playing;
        std::function<void(test::FakeAudioBackend &)> change;
        std::optional<QString> banner;
        // Headphones presentations, counting the active one plus those waiting.
        int headphonePresentations;
    };
    // A change while music plays gets a banner only; with nothing playing it also gets a
    // headphones presentation. Jack headphones show up as a port change, a device with an empty
    // description gets a generic title, and a lost server skips the tick so no change is seen.
    const std::vector<Case> cases{
        {"nothing changes", false, [](test::FakeAudioBackend &) {}, std::nullopt, 0},
        {"speakers to headset while music plays", true,
         [](test::FakeAudioBackend &a) { a.m_model.defaultSinkName = QStringLiteral("usb"); },
         QStringLiteral("USB Headset connected"), 0},
        {"speakers to headset with nothing playing", false,
         [](test::FakeAudioBackend &a) { a.m_model.defaultSinkName = QStringLiteral("usb"); },
         QStringLiteral("USB Headset connected"), 1},
        {"headphones plugged into the jack: the port changes", true,
         [](test::FakeAudioBackend &a) {
             a.setPort(QStringLiteral("analog-output-headphones"), QStringLiteral("Headphones"));
         },
         QStringLiteral("Headphones connected"), 0},
        {"nothing readable about the new device", true,
         [](test::FakeAudioBackend &a) {
             a.m_model.sinks[1].description.clear();
             a.m_model.defaultSinkName = QStringLiteral("usb");
         },
         QStringLiteral("Audio device connected"), 0},
        {"server gone: the tick is skipped", false,
         [](test::FakeAudioBackend &a) { a.m_model.connected = false; }, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        test::IslandDataRig rig;
        rig.nowPlaying.set(QStringLiteral("Song"), std::nullopt, c.playing);
        rig.settings.eventMediaEnabled = false;
        rig.manager->start();
        // The first 1 s tick takes the initial reading, which must not be announced.
        rig.advance(1s);
        EXPECT_FALSE(rig.store->transientBanner()) << c.name << ": first reading announced";
        c.change(rig.audio);
        // The second tick compares against that first reading and announces the difference.
        rig.advance(1s);
        const auto banner = rig.store->transientBanner();
        EXPECT_EQ(banner ? std::optional(islandActivityText::title(*banner, kEnglishLocale))
                         : std::nullopt,
                  c.banner)
            << c.name;
        if (banner) {
            // Every device banner uses the headphones icon and is transient.
            EXPECT_EQ(banner->iconName, QStringLiteral("audio-headphones"));
            EXPECT_FALSE(banner->isPersistent);
        }
        const int presented = (rig.interaction->activeNotification() == Mode::headphones ? 1 : 0) +
                              waiting(rig, Mode::headphones);
        EXPECT_EQ(presented, c.headphonePresentations) << c.name;
        // Device announcements never add to the persistent list.
        EXPECT_TRUE(rig.activities().isEmpty()) << c.name;
    }
}

TEST(SystemEventManager, WakeRestartDoesNotAnnounceTheDeviceThatChangedDuringSleep)
{
    test::IslandDataRig rig;
    rig.manager->start();
    rig.advance(1s);
    rig.manager->stop();
    // The sink changes while the manager is stopped.
    rig.audio.m_model.defaultSinkName = QStringLiteral("usb");
    // restart takes a fresh first reading, so the change made while stopped is not announced over
    // the next three ticks.
    rig.manager->restart();
    rig.advance(3s);
    EXPECT_FALSE(rig.store->transientBanner());
    rig.audio.m_model.defaultSinkName = QStringLiteral("speakers");
    // A change made after the restart is announced as usual, naming the device switched to.
    rig.advance(1s);
    ASSERT_TRUE(rig.store->transientBanner());
    EXPECT_EQ(islandActivityText::title(*rig.store->transientBanner(), kEnglishLocale),
              QStringLiteral("Built-in Audio connected"));
}

TEST(SystemEventManager, MediaSignatureAndPausedCases)
{
    struct Step
    {
        std::optional<QString> title;
        std::optional<QString> artist;
        bool playing;
    };
    struct Case
    {
        const char *name;
        bool expandOnTrackChange;
        Phase phase;
        std::vector<Step> steps;
        std::optional<QString> shownTitle;
        QString symbol;
        int musicPresentations;
    };
    const QString song = QStringLiteral("Song");
    const QString band = QStringLiteral("Band");
    // Music is presented only with the expand setting on and the island idle, and the same
    // signature again queues nothing. A paused track with a title still presents, with the pause
    // icon. Paused without a title shows nothing, and playing without a title shows a placeholder
    // title.
    const std::vector<Case> cases{
        {"new track, idle, expansion on",
         true,
         Phase::idle,
         {{song, band, true}},
         song,
         "media-playback-start",
         1},
        {"same track again queues nothing",
         true,
         Phase::idle,
         {{song, band, true}, {song, band, true}},
         song,
         "media-playback-start",
         1},
        {"new track with the island open",
         true,
         Phase::expanded,
         {{song, band, true}},
         song,
         "media-playback-start",
         0},
        {"expansion off",
         false,
         Phase::idle,
         {{song, band, true}},
         song,
         "media-playback-start",
         0},
        {"paused with a title",
         true,
         Phase::idle,
         {{song, std::nullopt, false}},
         song,
         "media-playback-pause",
         1},
        {"paused without a title",
         true,
         Phase::idle,
         {{std::nullopt, band, false}},
         std::nullopt,
         "",
         0},
        {"playing without a title",
         false,
         Phase::idle,
         {{std::nullopt, std::nullopt, true}},
         QStringLiteral("Untitled track"),
         "media-playback-start",
         0},
    };
    for (const Case &c : cases) {
        test::IslandDataRig rig;
        rig.settings.mediaExpandOnTrackChange = c.expandOnTrackChange;
        rig.settings.notificationDurationSeconds = 6;
        // The phase is set before start, so the first track arrives with the island already in
        // that phase.
        rig.interaction->transition(c.phase);
        rig.manager->start();
        for (const Step &step : c.steps)
            rig.nowPlaying.set(step.title, step.artist, step.playing);
        const auto media = rig.activity(islandActivityID::media());
        EXPECT_EQ(media ? std::optional(islandActivityText::title(*media, kEnglishLocale))
                        : std::nullopt,
                  c.shownTitle)
            << c.name;
        if (media) {
            EXPECT_EQ(media->iconName, c.symbol) << c.name;
        }
        const int presented = (rig.interaction->activeNotification() == Mode::music ? 1 : 0) +
                              waiting(rig, Mode::music);
        EXPECT_EQ(presented, c.musicPresentations) << c.name;
        // The manager asked the now-playing source to refresh at least once.
        EXPECT_GT(rig.nowPlaying.refreshes, 0) << c.name;
    }
    // The signature joins title and artist with a middle dot, or is whichever of the two exists.
    EXPECT_EQ(MediaActivityProvider::signature(song, band), QStringLiteral("Song \u00B7 Band"));
    EXPECT_EQ(MediaActivityProvider::signature(song, std::nullopt), song);
    EXPECT_EQ(MediaActivityProvider::signature(std::nullopt, band), band);

    // The presentation lasts min(4, duration).
    test::IslandDataRig rig;
    rig.settings.mediaExpandOnTrackChange = true;
    rig.settings.notificationDurationSeconds = 6;
    rig.manager->start();
    rig.nowPlaying.set(song, band, true);
    // With 6 s configured, the music presentation lasts min(4, 6) = 4 s: still active at 3999 ms,
    // gone at 4000 ms.
    rig.advance(3999ms);
    EXPECT_EQ(rig.interaction->activeNotification(), Mode::music);
    rig.advance(1ms);
    EXPECT_FALSE(rig.interaction->activeNotification());
}

TEST(SystemEventManager, NotificationBurstKeepsAtMostThreePresentationsWaiting)
{
    test::IslandDataRig rig;
    rig.manager->start();
    // Ten posts in a row: the first is presented and the rest compete for the waiting queue.
    for (int i = 1; i <= 10; ++i)
        rig.feed.post(QStringLiteral("Message %1").arg(i), QStringLiteral("body"));
    EXPECT_EQ(rig.interaction->activeNotification(), Mode::notification);
    // The wait queue is capped at kMaxWaitingNotificationPresentations, and the banner holds the
    // newest message whatever was dropped.
    EXPECT_EQ(waiting(rig, Mode::notification),
              SystemEventManager::kMaxWaitingNotificationPresentations);
    ASSERT_TRUE(rig.store->transientBanner());
    EXPECT_EQ(rig.store->transientBanner()->title, QStringLiteral("Message 10"));

    // With notifications off, a new post leaves the banner as it was.
    rig.settings.eventNotificationsEnabled = false;
    rig.feed.post(QStringLiteral("Muted"), QString());
    EXPECT_EQ(rig.store->transientBanner()->title, QStringLiteral("Message 10"));
}

TEST(SystemEventManager, CameraNeedsAHolderOneSecondAfterTheEvent)
{
    test::IslandDataRig rig;
    rig.settings.eventMediaEnabled = false;
    rig.manager->start();
    rig.camera.open(); // held 2 s
    // An open is only shown if a holder still has the camera 1 s after the event: nothing at 999
    // ms, shown at 1000 ms.
    rig.advance(999ms);
    EXPECT_FALSE(rig.activity(islandActivityID::camera()));
    rig.advance(1ms);
    ASSERT_TRUE(rig.activity(islandActivityID::camera()));
    EXPECT_EQ(islandActivityText::title(*rig.activity(islandActivityID::camera()), kEnglishLocale),
              QStringLiteral("Camera in use"));
    EXPECT_EQ(islandActivityText::title(*rig.activity(islandActivityID::camera()),
                                        QLocale(QLocale::Russian)),
              QStringLiteral("Камера используется"));
    // The view model's snapshot reports the camera as active while it is shown.
    EXPECT_TRUE(rig.viewModel.snapshot().cameraActive);
    rig.advance(1s);
    rig.camera.close(); // the last close clears at once
    EXPECT_FALSE(rig.activity(islandActivityID::camera()));

    rig.camera.open(); // a quick open and close to list devices
    // Closed after 200 ms, before the 1 s check, so it never shows.
    rig.advance(200ms);
    rig.camera.close();
    rig.advance(3s);
    EXPECT_FALSE(rig.activity(islandActivityID::camera()));

    // With the camera switched off in settings, even a 2 s hold shows nothing.
    rig.settings.eventCameraEnabled = false;
    rig.camera.open();
    rig.advance(2s);
    EXPECT_FALSE(rig.activity(islandActivityID::camera()));
}

TEST(IslandEventSourceID, CatalogueStatusesAndSwitches)
{
    test::IslandDataRig rig;
    // The camera is made unavailable and the bus monitor refused, so the statuses below report
    // those limitations.
    rig.camera.available = false;
    rig.busMonitor.set(NotificationBusMonitor::State::refused);
    const QList<SystemEventProviderStatus> statuses = rig.manager->providerStatuses();
    // Five rows in a fixed order, checked by id.
    ASSERT_EQ(statuses.size(), 5);
    const QStringList rowIDs{"microphone", "camera", "audioDevice", "media", "notification"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statuses[i].id, rowIDs[i]);
    EXPECT_EQ(statuses[0].limitation, QStringLiteral("island.source.microphone.limitation"));
    EXPECT_TRUE(statuses[0].isSupported);
    EXPECT_FALSE(statuses[1].isSupported);
    // With the bus monitor refused, the notification row reports the ownOnly limitation.
    EXPECT_EQ(statuses[4].limitation, QStringLiteral("island.source.notification.ownOnly"));
    // Every limitation is worded in both languages.
    for (IslandEventSourceID id : {IslandEventSourceID::microphone, IslandEventSourceID::camera,
                                   IslandEventSourceID::audioDevice, IslandEventSourceID::media,
                                   IslandEventSourceID::notification}) {
        const QString english =
            islandEventSource::limitationText(id, statuses, QLocale(QLocale::English));
        const QString russian =
            islandEventSource::limitationText(id, statuses, QLocale(QLocale::Russian));
        // The English text has to be real text, not the raw key, and the Russian text has to
        // differ from it.
        EXPECT_FALSE(english.isEmpty() || english.startsWith(QStringLiteral("island.")));
        EXPECT_FALSE(russian.isEmpty() || russian == english) << qPrintable(russian);
    }

    using namespace islandEventSource;
    EXPECT_EQ(localizationKey(IslandEventSourceID::microphone),
              QStringLiteral("island.event.microphone"));
    EXPECT_EQ(statusNoteKey(IslandEventSourceID::media), QStringLiteral("island.event.media.note"));
    // systemMetrics has no provider row, yet counts as implemented and has readable limitation
    // text.
    EXPECT_FALSE(providerID(IslandEventSourceID::systemMetrics));
    EXPECT_TRUE(isImplemented(IslandEventSourceID::systemMetrics, statuses));
    EXPECT_FALSE(limitationText(IslandEventSourceID::systemMetrics, statuses, QLocale::c())
                     .startsWith(QStringLiteral("island.")));

    // In-memory preferences, so the switches set here touch nothing on disk.
    auto prefs = PreferencesStore::inMemory();
    DynamicIslandConfiguration config(*prefs);
    config.setIslandEventCameraEnabled(true);
    // An unsupported source reads as off and ignores switching.
    EXPECT_FALSE(isEnabled(IslandEventSourceID::camera, statuses, config));
    rig.store->upsertPersistent(islandActivities::camera());
    // setEnabled on an unsupported source changes neither the setting nor what the store shows.
    setEnabled(IslandEventSourceID::camera, false, statuses, config, *rig.store);
    EXPECT_TRUE(config.islandEventCameraEnabled());
    EXPECT_TRUE(rig.activity(islandActivityID::camera()));

    struct OffCase
    {
        IslandEventSourceID id;
        std::function<bool(const test::IslandDataRig &)> stillShown;
        std::function<bool(const DynamicIslandConfiguration &)> switchValue;
    };
    // Each case turns one source on and then off. The switch follows each time, and only that
    // source's item leaves the store. systemMetrics shows nothing, so nothing is cleared for it.
    const std::vector<OffCase> offCases{
        {IslandEventSourceID::microphone,
         [](auto &r) { return bool(r.activity(islandActivityID::microphone())); },
         [](auto &c) { return c.islandEventMicrophoneEnabled(); }},
        {IslandEventSourceID::media,
         [](auto &r) { return bool(r.activity(islandActivityID::media())); },
         [](auto &c) { return c.islandEventMediaEnabled(); }},
        {IslandEventSourceID::audioDevice,
         [](auto &r) {
             for (const IslandActivity &a : r.activities())
                 if (a.kind == IslandActivityKind::audioDevice)
                     return true;
             return false;
         },
         [](auto &c) { return c.islandEventAudioDeviceEnabled(); }},
        {IslandEventSourceID::notification,
         [](auto &r) { return bool(r.store->transientBanner()); },
         [](auto &c) { return c.islandEventNotificationsEnabled(); }},
        {IslandEventSourceID::systemMetrics, [](auto &) { return false; },
         [](auto &c) { return c.islandEventSystemMetricsEnabled(); }},
    };
    for (const OffCase &c : offCases) {
        test::IslandDataRig r;
        // Each rig is seeded with the microphone, media and audio device in the list plus a
        // notification banner, so clearing can be checked per source.
        r.store->upsertPersistent(islandActivities::microphone());
        r.store->upsertPersistent(islandActivities::media(QStringLiteral("T"), {}, true));
        IslandActivity device = islandActivities::audioDevice(QStringLiteral("D"));
        device.isPersistent = true;
        r.store->upsertPersistent(device);
        r.store->showTransient(islandActivities::notification(QStringLiteral("N"), QString()));
        // List items plus the banner, as one count.
        const qsizetype before = r.activities().size() + (r.store->transientBanner() ? 1 : 0);
        setEnabled(c.id, true, statuses, config, *r.store);
        EXPECT_TRUE(c.switchValue(config)) << qPrintable(toString(c.id));
        setEnabled(c.id, false, statuses, config, *r.store);
        EXPECT_FALSE(c.switchValue(config)) << qPrintable(toString(c.id));
        EXPECT_FALSE(c.stillShown(r)) << qPrintable(toString(c.id));
        const qsizetype after = r.activities().size() + (r.store->transientBanner() ? 1 : 0);
        EXPECT_EQ(before - after, c.id == IslandEventSourceID::systemMetrics ? 0 : 1)
            << qPrintable(toString(c.id)) << ": cleared more than its own";
        // isEnabled reads false once the source is switched off.
        EXPECT_FALSE(isEnabled(c.id, statuses, config));
    }

    // With the camera supported, switching it off clears what it showed, like the others.
    test::IslandDataRig supported;
    const QList<SystemEventProviderStatus> all = supported.manager->providerStatuses();
    // This rig's camera is available, so its row is supported.
    ASSERT_TRUE(all[1].isSupported);
    config.setIslandEventCameraEnabled(true);
    supported.store->upsertPersistent(islandActivities::camera());
    EXPECT_TRUE(isEnabled(IslandEventSourceID::camera, all, config));
    setEnabled(IslandEventSourceID::camera, false, all, config, *supported.store);
    EXPECT_FALSE(config.islandEventCameraEnabled());
    EXPECT_FALSE(supported.activity(islandActivityID::camera()));
}

TEST(SystemEventManager, AudioRowsFollowTheSoundServerConnectingAfterStart)
{
    test::IslandDataRig rig;
    rig.audio.m_model.connected = false;
    rig.manager->start();
    // Started while the sound server is disconnected, the microphone row reads as unsupported.
    EXPECT_FALSE(rig.manager->providerStatuses()[0].isSupported);
    QSignalSpy changed(rig.manager.get(), &SystemEventManager::providerStatusesChanged);
    rig.audio.m_model.connected = true;
    // After the server connects, one modelChanged updates the microphone and audio device rows and
    // emits providerStatusesChanged exactly once.
    emit rig.audio.modelChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(rig.manager->providerStatuses()[0].isSupported);
    EXPECT_TRUE(rig.manager->providerStatuses()[2].isSupported);
    emit rig.audio.modelChanged(); // nothing new
    EXPECT_EQ(changed.count(), 1);
}
