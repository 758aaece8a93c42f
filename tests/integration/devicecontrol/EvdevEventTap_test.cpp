/*
 * Integration tests for the evdev input lock, where each test body first reruns itself in a child
 * process under umockdev with fixture devices and recorded event streams, and does the real work
 * only in that child. Taps are opened against an InputLockTarget and pumped in slices through a
 * LockSink, which decides like InputLockService with one lock kind on; the tests then check which
 * device paths were found and which were grabbed. Pass-through twins write into RecordedFrames
 * instead of uinput, so frame contents and live twin counts can be asserted. The runner tests wrap
 * real taps in counting factories and move a ManualClock, so deadline, held-Super and held-key
 * timeouts fire without real waiting, and they watch the run through the sink's condition
 * variable.
 */
#include "integration/devicecontrol/EvdevTestSupport.h"
#include "support/ManualTime.h"

#include "core/devicecontrol/InputEventSink.h"
#include "core/devicecontrol/InputLockEventTapRunner.h"
#include "core/devicecontrol/InputLockService.h"
#include "platform/linux/devicecontrol/EvdevCommandKeyState.h"
#include "platform/linux/devicecontrol/EvdevEventTap.h"
#include "platform/linux/devicecontrol/UinputPassThroughFactory.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>

namespace norv {
namespace {

using namespace std::chrono_literals;
using devicetest::RecordedFrames;
using devicetest::RecordingPassThroughFactory;

/** Decides like the service with one switch on, and records what the runner said. Tests wait
 *  on it with waitUntil(), which runs no events. */
class LockSink : public InputEventSink
{
public:
    explicit LockSink(InputLockMode mode)
        : m_mode(mode)
    {}
    // Called on the tap's thread for every event; the return value is what the tap does with that
    // event.
    InputEventDecision handleEvent(const InputEvent &event) override
    {
        // At most one flag is true, so the sink makes the decision the service would make with
        // only this mode's lock switched on.
        return InputLockService::decide(m_mode == InputLockMode::keyboard,
                                        m_mode == InputLockMode::trackpad, event);
    }
    // installed is atomic because it is written on the run's thread and read by main-thread
    // predicates that take no lock; 0 means no run is installed.
    void tapInstalled(quint64 run) override { installed = run; }
    void tapRemoved(quint64 run) override
    {
        // A copy is needed because compare_exchange_strong overwrites its first argument on
        // failure.
        quint64 expected = run;
        // Clears installed only while it still holds this run, so a late removal of an older run
        // cannot wipe the id of a newer run that has already been installed.
        installed.compare_exchange_strong(expected, 0);
    }
    void tapFailed(quint64, const QString &reasonKey) override
    {
        // failures, grabbed and ended share the mutex, and each change notifies so that a
        // waitUntil() predicate is evaluated again.
        std::lock_guard lock(mutex);
        failures << reasonKey;
        changed.notify_all();
    }
    void grabbedDevicesChanged(quint64, int count) override
    {
        std::lock_guard lock(mutex);
        grabbed = count;
        changed.notify_all();
    }
    void tapEnded(quint64, InputLockEnd why) override
    {
        std::lock_guard lock(mutex);
        ended = why;
        changed.notify_all();
    }
    // The predicate runs with the mutex held, so it may read failures, grabbed and ended directly;
    // it returns false if the predicate is still false after 10 seconds.
    template <typename Pred> bool waitUntil(Pred done)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, done);
    }

    std::atomic<quint64> installed{0};
    std::mutex mutex;
    std::condition_variable changed;
    QStringList failures;
    int grabbed = 0;
    std::optional<InputLockEnd> ended;

private:
    InputLockMode m_mode;
};

/** The evdev tap with every look at Super counted, so a test knows that the run has sampled
 *  the key before it moves the clock on. */
class CountingTapFactory : public InputEventTapFactory
{
public:
    explicit CountingTapFactory(std::shared_ptr<InputEventTapFactory> inner)
        : m_inner(std::move(inner))
    {}
    std::unique_ptr<InputEventTap> createTap() override
    {
        // Each wrapper keeps a reference to this factory, so the factory must outlive its taps;
        // the tests hold it in a shared_ptr that they also hand to the runner.
        return std::make_unique<Tap>(m_inner->createTap(), *this);
    }
    bool waitForTicks(int ticks)
    {
        std::unique_lock lock(m_mutex);
        // The target is relative to the count at the time of the call: with m_ticks at 5,
        // waitForTicks(2) returns once two more looks have pushed the count to 7.
        const int target = m_ticks + ticks;
        return m_changed.wait_for(lock, 10s, [&] { return m_ticks >= target; });
    }

private:
    class Tap : public InputEventTap
    {
    public:
        Tap(std::unique_ptr<InputEventTap> inner, CountingTapFactory &owner)
            : m_inner(std::move(inner))
            , m_owner(owner)
        {}
        bool open(const InputLockTarget &target, QString *error) override
        {
            return m_inner->open(target, error);
        }
        bool pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error) override
        {
            return m_inner->pump(slice, sink, error);
        }
        void close() override { m_inner->close(); }
        int grabbedDevices() const override { return m_inner->grabbedDevices(); }
        bool waitingForRelease() const override { return m_inner->waitingForRelease(); }
        bool isCommandKeyDown() override
        {
            // The inner key state is sampled before the count is raised, so a waiter woken by the
            // count knows that the sample has already been taken.
            const bool down = m_inner->isCommandKeyDown();
            std::lock_guard lock(m_owner.m_mutex);
            ++m_owner.m_ticks;
            m_owner.m_changed.notify_all();
            return down;
        }
        QString failureKey() const override { return m_inner->failureKey(); }

    private:
        std::unique_ptr<InputEventTap> m_inner;
        CountingTapFactory &m_owner;
    };

    std::shared_ptr<InputEventTapFactory> m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Looks at Super across every tap this factory made, guarded by m_mutex.
    int m_ticks = 0;
};

// Device ids as the tap lists them; the fixture maps the receiver to event3 and the mouse to
// event4.
const QString kReceiver = QStringLiteral("0003:046d:c412:Logitech USB Receiver");
const QString kMouse = QStringLiteral("0003:046d:c412:PixArt USB Optical Mouse");

// A fresh rig per case gives new frames and twins, so the live, maxLive and created counts start
// at zero.
struct TapRig
{
    std::shared_ptr<RecordedFrames> frames = std::make_shared<RecordedFrames>();
    std::shared_ptr<RecordingPassThroughFactory> twins =
        std::make_shared<RecordingPassThroughFactory>(frames);
    EvdevEventTap::Options options()
    {
        EvdevEventTap::Options options;
        // Twins are recorded rather than created through uinput.
        options.passThrough = twins;
        return options;
    }
};

/** Real taps whose slices are counted, so that a test tells them apart without a clock. */
class SliceCountingFactory final : public InputEventTapFactory
{
public:
    explicit SliceCountingFactory(EvdevEventTap::Options options)
        : m_real(std::move(options))
    {}
    std::unique_ptr<InputEventTap> createTap() override
    {
        // Every tap shares the factory's counter, so slices counts work done by old and new runs
        // together.
        return std::make_unique<Tap>(m_real.createTap(), slices);
    }
    /** Slices that any of the taps has finished. */
    std::shared_ptr<std::atomic<int>> slices = std::make_shared<std::atomic<int>>(0);

private:
    class Tap final : public InputEventTap
    {
    public:
        Tap(std::unique_ptr<InputEventTap> real, std::shared_ptr<std::atomic<int>> slices)
            : m_real(std::move(real))
            , m_slices(std::move(slices))
        {}
        bool open(const InputLockTarget &target, QString *error) override
        {
            return m_real->open(target, error);
        }
        bool pump(std::chrono::milliseconds slice, InputEventSink &sink, QString *error) override
        {
            // The count goes up after the slice returns, whether it succeeded or not, so it counts
            // finished slices only.
            const bool pumped = m_real->pump(slice, sink, error);
            ++*m_slices;
            return pumped;
        }
        void close() override { m_real->close(); }
        int grabbedDevices() const override { return m_real->grabbedDevices(); }
        bool waitingForRelease() const override { return m_real->waitingForRelease(); }
        bool isCommandKeyDown() override { return m_real->isCommandKeyDown(); }
        QString failureKey() const override { return m_real->failureKey(); }

    private:
        std::unique_ptr<InputEventTap> m_real;
        std::shared_ptr<std::atomic<int>> m_slices;
    };
    EvdevEventTapFactory m_real;
};

// Pumps in runner-sized slices until the wall-clock duration has passed; ASSERT_TRUE returns from
// this helper on the first failed pump, so the caller goes on with whatever was pumped so far.
void pumpFor(EvdevEventTap &tap, InputEventSink &sink, std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    QString error;
    while (std::chrono::steady_clock::now() < end)
        ASSERT_TRUE(tap.pump(InputLockEventTapRunner::kSlice, sink, &error)) << qPrintable(error);
}

// Keeps only the last path segment, so "/dev/input/event3" becomes "event3".
QStringList names(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result << path.section(QLatin1Char('/'), -1);
    return result;
}

TEST(EvdevEventTap, EachLockTakesTheBuiltInDevicesOfItsKindOrTheChosenOnes)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event4", "event5", "event6", "event7"});
    struct Case
    {
        const char *what;
        InputLockTarget target;
        QStringList devices;
        QStringList grabbed; // event5 has Super held, so it waits
    };
    // The built-in keyboard is found but never grabbed because Super is held on it, so its grabbed
    // list is empty while its device list is not.
    const Case cases[] = {
        {"built-in keyboard", {InputLockMode::keyboard, {}}, {"event5"}, {}},
        {"built-in pointing stick", {InputLockMode::trackpad, {}}, {"event7"}, {"event7"}},
        {"chosen receiver as keyboard",
         {InputLockMode::keyboard, {kReceiver}},
         {"event3"},
         {"event3"}},
        {"chosen receiver and mouse",
         {InputLockMode::trackpad, {kReceiver, kMouse}},
         {"event3", "event4"},
         {"event3", "event4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TapRig rig;
        EvdevEventTap tap(rig.options());
        QString error;
        ASSERT_TRUE(tap.open(c.target, &error)) << qPrintable(error);
        EXPECT_EQ(names(tap.devicePaths()), c.devices);
        LockSink sink(c.target.mode);
        // The tap grabs as it pumps, so it needs a few slices before the grabbed set can be
        // compared.
        pumpFor(tap, sink, 50ms);
        EXPECT_EQ(names(tap.grabbedPaths()), c.grabbed);
        EXPECT_EQ(tap.grabbedDevices(), int(c.grabbed.size()));
        // The tap waits for a release exactly when a device it found is still not grabbed.
        EXPECT_EQ(tap.waitingForRelease(), c.grabbed.size() < c.devices.size());
        tap.close();
        // After close no paths remain, and every twin has been destroyed.
        EXPECT_TRUE(tap.devicePaths().isEmpty());
        EXPECT_EQ(rig.frames->live, 0);
    }
}

TEST(EvdevEventTap, DeviceListHasKeyboardsAndPointersWithTheBuiltInOnesMarked)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event4", "event5", "event6", "event7"});
    TapRig rig;
    EvdevEventTapFactory factory(rig.options());
    QStringList listed;
    // Each entry reads as "id built-in|external [keyboard] [pointing]"; the receiver is the only
    // device that is both a keyboard and a pointer.
    for (const InputDeviceInfo &device : sortedForDisplay(factory.listDevices()))
        listed << QStringLiteral("%1 %2%3%4")
                      .arg(device.id, device.builtIn ? "built-in" : "external",
                           device.keyboard ? " keyboard" : "", device.pointing ? " pointing" : "");
    EXPECT_EQ(listed, (QStringList{
                          "0011:0001:0001:AT Translated Set 2 keyboard built-in keyboard",
                          "0011:0002:000a:TPPS/2 Elan TrackPoint built-in pointing",
                          kReceiver + " external keyboard pointing",
                          kMouse + " external pointing",
                      }));
}

// Locks only the receiver and compares the frames its twin emitted. Each expected string is one
// frame in the format of RecordedFrames::of.
void expectFramesOfTheReceiver(InputLockMode mode, const std::vector<std::string> &expected)
{
    TapRig rig;
    EvdevEventTap tap(rig.options());
    QString error;
    ASSERT_TRUE(tap.open(InputLockTarget{mode, {kReceiver}}, &error)) << qPrintable(error);
    LockSink sink(mode);
    // Until the expected frames are in, then a little longer for any that should not be.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Pumps slice by slice until enough frames are recorded, or for at most 10 seconds, so a slow
    // child fails on the comparison instead of hanging.
    while (rig.frames->of(QStringLiteral("Logitech USB Receiver")).size() < expected.size() &&
           std::chrono::steady_clock::now() < deadline)
        pumpFor(tap, sink, InputLockEventTapRunner::kSlice);
    // The extra 300 ms lets any frame that should have been dropped arrive and show up in the
    // comparison.
    pumpFor(tap, sink, 300ms);
    EXPECT_EQ(rig.frames->of(QStringLiteral("Logitech USB Receiver")), expected);
}

// The receiver is keyboard and mouse at once: a keyboard lock lets its pointer through and a
// trackpad lock its keys, each as whole frames ending in SYN_REPORT.
TEST(EvdevEventTap, KeyboardLockPassesOnlyThePointerFramesOfACombinedDevice)
{
    // The stream fixture replays typing and pointing on event3 while the tap runs.
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3"},
                                              {"event3=receiver-typing-and-pointing.events"});
    expectFramesOfTheReceiver(InputLockMode::keyboard,
                              {"2:0:5 2:1:-3 0:0:0", "1:272:1 0:0:0", "1:272:0 0:0:0"});
}

TEST(EvdevEventTap, TrackpadLockPassesOnlyTheKeyFramesOfACombinedDevice)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3"},
                                              {"event3=receiver-typing-and-pointing.events"});
    expectFramesOfTheReceiver(InputLockMode::trackpad,
                              {"4:4:458756 1:30:1 0:0:0", "4:4:458756 1:30:0 0:0:0"});
}

// The receiver is grabbed, while the built-in keyboard, with Super held in the fixture, is listed
// but still ungrabbed after 300 ms.
TEST(EvdevEventTap, GrabWaitsUntilNoKeyOfTheDeviceIsHeld)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event5"});
    TapRig rig;
    EvdevEventTap tap(rig.options());
    QString error;
    ASSERT_TRUE(tap.open(
        InputLockTarget{InputLockMode::keyboard,
                        {kReceiver, QStringLiteral("0011:0001:0001:AT Translated Set 2 keyboard")}},
        &error))
        << qPrintable(error);
    LockSink sink(InputLockMode::keyboard);
    pumpFor(tap, sink, 300ms);
    EXPECT_EQ(names(tap.devicePaths()), (QStringList{"event3", "event5"}));
    EXPECT_EQ(names(tap.grabbedPaths()), QStringList{"event3"}) << "grabbed with Super held";
}

TEST(EvdevEventTap, SetUpFailuresEndTheLock)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event4", "event6"});
    struct Case
    {
        const char *what;
        InputLockTarget target;
        bool twinFails;
        QString failureKey;
    };
    // A missing device gives the key device.noDevice, while a refused twin leaves the key empty;
    // in every case open fails with a message.
    const Case cases[] = {
        {"no keyboard, only a power button and a mouse",
         {InputLockMode::keyboard, {kMouse}},
         false,
         QStringLiteral("device.noDevice")},
        {"no built-in pointing device",
         {InputLockMode::trackpad, {}},
         false,
         QStringLiteral("device.noDevice")},
        {"no twin", {InputLockMode::trackpad, {kMouse}}, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TapRig rig;
        // Makes the recording factory refuse every twin, as uinput would if it were unavailable.
        rig.twins->failCreate = c.twinFails;
        EvdevEventTap tap(rig.options());
        QString error;
        EXPECT_FALSE(tap.open(c.target, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(tap.failureKey(), c.failureKey);
        // close() must also be allowed after a failed open.
        tap.close();
    }
}

TEST(EvdevEventTap, EveryDescriptorOpenedIsCloseOnExec)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event4", "event5"});
    // Taken before anything is opened, so only descriptors from the tap and the key state are
    // checked.
    const std::set<int> before = devicetest::openDescriptors();
    TapRig rig;
    EvdevEventTap tap(rig.options());
    QString error;
    ASSERT_TRUE(tap.open(InputLockTarget{InputLockMode::trackpad, {kReceiver, kMouse}}, &error))
        << qPrintable(error);
    EvdevCommandKeyState commandKey;
    // The first look at Super opens the keyboards, so their descriptors are in the set that is
    // checked.
    commandKey.isCommandKeyDown();
    ASSERT_GT(commandKey.openKeyboards(), 0);

    int checked = 0;
    for (const int fd : devicetest::openDescriptors()) {
        if (before.count(fd))
            continue;
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0)
            continue; // the listing's own descriptor, already closed
        // umockdev talks to each emulated device over a socket of its own; Norv opens none.
        if (target.contains(QLatin1String("socket:")))
            continue;
        ++checked;
        EXPECT_TRUE(flags & FD_CLOEXEC) << fd << " -> " << qPrintable(target);
    }
    // At least three descriptors must really be checked, so the test cannot pass by skipping them
    // all.
    EXPECT_GE(checked, 3);
}

TEST(EvdevCommandKeyState, SeesSuperHeldOnAnyKeyboard)
{
    if (!devicetest::runningUnderUmockdev()) {
        // Two children with different fixtures: the variant tells each child whether Super should
        // be seen as up or as held.
        devicetest::rerunUnderUmockdev({"event3", "event4"}, {}, QStringLiteral("up"));
        devicetest::rerunUnderUmockdev({"event3", "event5"}, {}, QStringLiteral("held"));
        return;
    }
    EvdevCommandKeyState commandKey;
    EXPECT_EQ(commandKey.isCommandKeyDown(), devicetest::evdevVariant() == QLatin1String("held"));
}

TEST(EvdevTapRunner, QuickRestartsLeaveOneRunAndStopEndsItWithinASlice)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event4"});
    TapRig rig;
    auto sink = std::make_shared<LockSink>(InputLockMode::trackpad);
    test::ManualClock clock;
    auto taps = std::make_shared<SliceCountingFactory>(rig.options());
    InputLockEventTapRunner runner(taps, clock);
    const InputLockTarget both{InputLockMode::trackpad, {kReceiver, kMouse}};
    // Three quick starts: only the last run's id may stay installed, and only one run may be live
    // at the end.
    runner.start(both, sink);
    runner.start(both, sink);
    const quint64 last = runner.start(both, sink);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return sink->installed == last && runner.liveRuns() == 1; }, 30s));
    // The newest run goes through a few slices of its own before anything is looked at again.
    const int slicesBefore = *taps->slices;
    // Three more slices give any older run time to install itself over the newest one, which the
    // next check would catch.
    ASSERT_TRUE(test::processEventsUntil([&] { return *taps->slices >= slicesBefore + 3; }, 30s));
    EXPECT_EQ(sink->installed, last);
    // Two twins, one each for the receiver and the mouse; a maxLive above 2 would mean two runs
    // held the devices at the same time.
    EXPECT_EQ(rig.frames->live, 2);
    EXPECT_LE(rig.frames->maxLive, 2) << "two runs held the devices at once";

    QElapsedTimer elapsed;
    elapsed.start();
    runner.stop();
    // The run may finish the slice it is in but begins no other.
    const int slicesAtStop = *taps->slices;
    ASSERT_TRUE(runner.waitUntilIdle(30s)) << "still running " << elapsed.elapsed() << " ms on";
    EXPECT_LE(*taps->slices - slicesAtStop, 1);
    EXPECT_EQ(sink->installed, 0u);
    EXPECT_EQ(rig.frames->live, 0);
    // failures is guarded by the sink's mutex.
    std::lock_guard lock(sink->mutex);
    EXPECT_TRUE(sink->failures.isEmpty());
}

TEST(EvdevTapRunner, ReleasedSinkOpensNoDevice)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3"});
    TapRig rig;
    test::ManualClock clock;
    InputLockEventTapRunner runner(std::make_shared<EvdevEventTapFactory>(rig.options()), clock);
    const std::set<int> before = devicetest::openDescriptors();
    auto sink = std::make_shared<LockSink>(InputLockMode::keyboard);
    // The sink is released before start, so the run only holds an expired weak_ptr.
    std::weak_ptr<LockSink> gone = sink;
    sink.reset();
    runner.start(InputLockMode::keyboard, gone);
    ASSERT_TRUE(runner.waitUntilIdle(2s));
    // No twin was ever created, so no device was opened for a sink that no longer exists.
    EXPECT_EQ(rig.frames->created, 0);
}

// The main thread plays no part here: the run alone must let the devices go. Time moves only on
// the clock that the run reads, after the run has looked at Super at least once.
TEST(EvdevTapRunner, DeadlineAndHeldSuperLetEveryGrabGoWithoutTheMainThread)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event4", "event5", "event7"});
    struct Case
    {
        const char *what;
        std::optional<qint64> deadlineSeconds;
        std::chrono::milliseconds advance;
        InputLockEnd expected;
    };
    // event5, the built-in keyboard, has Super held throughout.
    const Case cases[] = {
        {"deadline", 30, 30s, InputLockEnd::deadline},
        {"Super held 2.9 s", std::nullopt, 2900ms, InputLockEnd::emergencyGesture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TapRig rig;
        test::ManualClock clock;
        auto taps = std::make_shared<CountingTapFactory>(
            std::make_shared<EvdevEventTapFactory>(rig.options()));
        auto sink = std::make_shared<LockSink>(InputLockMode::trackpad);
        InputLockEventTapRunner runner(taps, clock);
        std::optional<QDateTime> deadline;
        if (c.deadlineSeconds)
            deadline = clock.now().addSecs(*c.deadlineSeconds);
        runner.start(InputLockTarget{InputLockMode::trackpad, {}}, sink, deadline);
        // Only the built-in pointing stick, event7, is grabbed in trackpad mode with no chosen
        // devices.
        ASSERT_TRUE(sink->waitUntil([&] { return sink->grabbed == 1; }));
        EXPECT_EQ(rig.frames->live, 1) << "only the built-in pointing stick, not the USB mouse";
        // Waiting for one look at Super first makes the run read the clock before it moves, so the
        // advance counts as elapsed time.
        ASSERT_TRUE(taps->waitForTicks(1));
        clock.advance(c.advance);
        ASSERT_TRUE(sink->waitUntil([&] { return sink->ended.has_value(); }));
        EXPECT_EQ(sink->ended, c.expected);
        EXPECT_EQ(sink->grabbed, 0);
        EXPECT_EQ(sink->installed, 0u);
        // The run itself must destroy every twin when it ends, since the main thread takes no
        // part.
        EXPECT_EQ(rig.frames->live, 0) << "the twin outlived the lock";
        EXPECT_TRUE(sink->failures.isEmpty());
        EXPECT_TRUE(runner.waitUntilIdle(2s));
    }
}

TEST(EvdevTapRunner, KeyHeldFiveSecondsAfterLockingFailsTheLock)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event5"});
    TapRig rig;
    test::ManualClock clock;
    auto taps =
        std::make_shared<CountingTapFactory>(std::make_shared<EvdevEventTapFactory>(rig.options()));
    auto sink = std::make_shared<LockSink>(InputLockMode::keyboard);
    InputLockEventTapRunner runner(taps, clock);
    runner.start(InputLockTarget{InputLockMode::keyboard, {}}, sink);
    // The first look sets the starting point; after 4900 ms the next look must still not fail the
    // lock.
    ASSERT_TRUE(taps->waitForTicks(1));
    clock.advance(4900ms);
    ASSERT_TRUE(taps->waitForTicks(2));
    {
        std::lock_guard lock(sink->mutex);
        EXPECT_TRUE(sink->failures.isEmpty()) << "gave up before five seconds";
        EXPECT_EQ(sink->grabbed, 0) << "grabbed with Super held";
    }
    // 4900 + 100 = 5000 ms, the point at which the held key fails the lock with device.keysHeld.
    clock.advance(100ms);
    ASSERT_TRUE(sink->waitUntil([&] { return !sink->failures.isEmpty(); }));
    EXPECT_EQ(sink->failures, QStringList{QStringLiteral("device.keysHeld")});
    EXPECT_TRUE(runner.waitUntilIdle(2s));
    EXPECT_EQ(rig.frames->live, 0);
}

TEST(UinputPassThrough, CreatesATwinWhereUinputIsWritable)
{
    // Skips where /dev/uinput is not readable and writable, as in most containers.
    if (::access("/dev/uinput", R_OK | W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is not available here";
    // A minimal source device with a single key, enough to describe the twin.
    libevdev *source = libevdev_new();
    libevdev_set_name(source, "Norv test keyboard");
    libevdev_enable_event_code(source, EV_KEY, KEY_A, nullptr);
    UinputPassThroughFactory factory;
    QString error;
    auto twin = factory.create(source, &error);
    libevdev_free(source);
    ASSERT_TRUE(twin) << qPrintable(error);
    input_event press{};
    press.type = EV_KEY;
    press.code = KEY_A;
    press.value = 1;
    // Zero-initialised, so each frame ends with an event of type 0, code 0 and value 0.
    input_event sync{};
    EXPECT_TRUE(twin->emitFrame({press, sync}));
    press.value = 0;
    // A press frame followed by a release frame, so no key is left held on the real twin.
    EXPECT_TRUE(twin->emitFrame({press, sync}));
}

} // namespace
} // namespace norv
