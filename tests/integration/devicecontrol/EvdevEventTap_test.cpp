#include "integration/devicecontrol/EvdevTestSupport.h"

#include "core/devicecontrol/InputEventSink.h"
#include "core/devicecontrol/InputLockEventTapRunner.h"
#include "core/devicecontrol/InputLockService.h"
#include "platform/linux/devicecontrol/EvdevCommandKeyState.h"
#include "platform/linux/devicecontrol/EvdevEventTap.h"
#include "platform/linux/devicecontrol/UinputPassThroughFactory.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace norv {
namespace {

using namespace std::chrono_literals;
using devicetest::RecordedFrames;
using devicetest::RecordingPassThroughFactory;

/** Decides like the service with one switch on, and records what the runner said. */
class LockSink : public InputEventSink
{
public:
    explicit LockSink(InputLockMode mode)
        : m_mode(mode)
    {}
    InputEventDecision handleEvent(const InputEvent &event) override
    {
        return InputLockService::decide(m_mode == InputLockMode::keyboard,
                                        m_mode == InputLockMode::trackpad, event);
    }
    void tapInstalled(quint64 run) override { installed = run; }
    void tapRemoved(quint64 run) override
    {
        quint64 expected = run;
        installed.compare_exchange_strong(expected, 0);
    }
    void tapFailed(quint64, const QString &reasonKey) override
    {
        std::lock_guard lock(mutex);
        failures << reasonKey;
    }

    std::atomic<quint64> installed{0};
    std::mutex mutex;
    QStringList failures;

private:
    InputLockMode m_mode;
};

struct TapRig
{
    std::shared_ptr<RecordedFrames> frames = std::make_shared<RecordedFrames>();
    std::shared_ptr<RecordingPassThroughFactory> twins =
        std::make_shared<RecordingPassThroughFactory>(frames);
    EvdevEventTap::Options options()
    {
        EvdevEventTap::Options options;
        options.passThrough = twins;
        return options;
    }
};

void pumpFor(EvdevEventTap &tap, InputEventSink &sink, std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    QString error;
    while (std::chrono::steady_clock::now() < end)
        ASSERT_TRUE(tap.pump(InputLockEventTapRunner::kSlice, sink, &error)) << qPrintable(error);
}

QStringList names(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result << path.section(QLatin1Char('/'), -1);
    return result;
}

TEST(EvdevEventTap, EachLockTakesTheDevicesOfItsKind)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event4", "event6"});
    struct Case
    {
        InputLockMode mode;
        QStringList devices;
    };
    const Case cases[] = {
        {InputLockMode::keyboard, {"event3"}},
        {InputLockMode::trackpad, {"event3", "event4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(toString(c.mode)));
        TapRig rig;
        EvdevEventTap tap(rig.options());
        QString error;
        ASSERT_TRUE(tap.open(c.mode, &error)) << qPrintable(error);
        EXPECT_EQ(names(tap.devicePaths()), c.devices);
        LockSink sink(c.mode);
        pumpFor(tap, sink, 50ms);
        EXPECT_EQ(names(tap.grabbedPaths()), c.devices);
        tap.close();
        EXPECT_TRUE(tap.devicePaths().isEmpty());
        EXPECT_EQ(rig.frames->live, 0);
    }
}

void expectFramesOfTheReceiver(InputLockMode mode, const std::vector<std::string> &expected)
{
    TapRig rig;
    EvdevEventTap tap(rig.options());
    QString error;
    ASSERT_TRUE(tap.open(mode, &error)) << qPrintable(error);
    LockSink sink(mode);
    // Until the expected frames are in, then a little longer for any that should not be.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (rig.frames->of(QStringLiteral("Logitech USB Receiver")).size() < expected.size() &&
           std::chrono::steady_clock::now() < deadline)
        pumpFor(tap, sink, InputLockEventTapRunner::kSlice);
    pumpFor(tap, sink, 300ms);
    EXPECT_EQ(rig.frames->of(QStringLiteral("Logitech USB Receiver")), expected);
}

// The receiver is keyboard and mouse at once: a keyboard lock lets its pointer through and a
// trackpad lock its keys, each as whole frames ending in SYN_REPORT.
TEST(EvdevEventTap, KeyboardLockPassesOnlyThePointerFramesOfACombinedDevice)
{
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

TEST(EvdevEventTap, GrabWaitsUntilNoKeyOfTheDeviceIsHeld)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event5"});
    TapRig rig;
    EvdevEventTap tap(rig.options());
    QString error;
    ASSERT_TRUE(tap.open(InputLockMode::keyboard, &error)) << qPrintable(error);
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
        InputLockMode mode;
        bool twinFails;
    };
    for (const Case c :
         {Case{"no keyboard, only a power button and a mouse", InputLockMode::keyboard, false},
          Case{"no twin", InputLockMode::trackpad, true}}) {
        SCOPED_TRACE(c.what);
        TapRig rig;
        rig.twins->failCreate = c.twinFails;
        EvdevEventTap tap(rig.options());
        QString error;
        EXPECT_FALSE(tap.open(c.mode, &error));
        EXPECT_FALSE(error.isEmpty());
        tap.close();
    }
}

TEST(EvdevEventTap, EveryDescriptorOpenedIsCloseOnExec)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event4", "event5"});
    const std::set<int> before = devicetest::openDescriptors();
    TapRig rig;
    EvdevEventTap tap(rig.options());
    QString error;
    ASSERT_TRUE(tap.open(InputLockMode::trackpad, &error)) << qPrintable(error);
    EvdevCommandKeyState commandKey;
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
    EXPECT_GE(checked, 3);
}

TEST(EvdevCommandKeyState, SeesSuperHeldOnAnyKeyboard)
{
    if (!devicetest::runningUnderUmockdev()) {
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
    InputLockEventTapRunner runner(std::make_shared<EvdevEventTapFactory>(rig.options()));
    runner.start(InputLockMode::trackpad, sink);
    runner.start(InputLockMode::trackpad, sink);
    const quint64 last = runner.start(InputLockMode::trackpad, sink);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return sink->installed == last && runner.liveRuns() == 1; }));
    std::this_thread::sleep_for(InputLockEventTapRunner::kSlice + 100ms);
    EXPECT_EQ(sink->installed, last);
    EXPECT_EQ(rig.frames->live, 2);
    EXPECT_LE(rig.frames->maxLive, 2) << "two runs held the devices at once";

    QElapsedTimer elapsed;
    elapsed.start();
    runner.stop();
    ASSERT_TRUE(runner.waitUntilIdle(2s));
    EXPECT_LE(elapsed.elapsed(), InputLockEventTapRunner::kSlice.count() + 150);
    EXPECT_EQ(sink->installed, 0u);
    EXPECT_EQ(rig.frames->live, 0);
    std::lock_guard lock(sink->mutex);
    EXPECT_TRUE(sink->failures.isEmpty());
}

TEST(EvdevTapRunner, ReleasedSinkOpensNoDevice)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3"});
    TapRig rig;
    InputLockEventTapRunner runner(std::make_shared<EvdevEventTapFactory>(rig.options()));
    const std::set<int> before = devicetest::openDescriptors();
    auto sink = std::make_shared<LockSink>(InputLockMode::keyboard);
    std::weak_ptr<LockSink> gone = sink;
    sink.reset();
    runner.start(InputLockMode::keyboard, gone);
    ASSERT_TRUE(runner.waitUntilIdle(2s));
    EXPECT_EQ(rig.frames->created, 0);
}

TEST(UinputPassThrough, CreatesATwinWhereUinputIsWritable)
{
    if (::access("/dev/uinput", R_OK | W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is not available here";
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
    input_event sync{};
    EXPECT_TRUE(twin->emitFrame({press, sync}));
    press.value = 0;
    EXPECT_TRUE(twin->emitFrame({press, sync}));
}

} // namespace
} // namespace norv
