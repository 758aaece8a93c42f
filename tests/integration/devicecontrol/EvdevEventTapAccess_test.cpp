#include "integration/devicecontrol/EvdevTestSupport.h"

#include "platform/linux/devicecontrol/EvdevEventTap.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace norv {
namespace {

/**
 * Takes read access to the testbed's /dev/input/<node> away from this process. The tests run as
 * root here, so the node loses its mode bits and the process its right to override them (also
 * from the permitted set, which access(2) consults for a real uid of 0).
 */
bool closeNode(const char *node)
{
    const QByteArray testbed = qgetenv("UMOCKDEV_DIR");
    if (testbed.isEmpty())
        return false;
    if (::chmod((testbed + "/dev/input/" + node).constData(), 0) != 0)
        return false;
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const __u32 override = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~override;
    data[0].permitted &= ~override;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The receiver (event3) comes first and cannot be read, as a power button or lid switch left
// closed by the udev rule would be: the lock still takes the built-in TrackPoint after it.
TEST(EvdevEventTap, AClosedNodeIsSkippedAndTheDevicesAfterItAreLocked)
{
    if (!devicetest::runningUnderUmockdev())
        return devicetest::rerunUnderUmockdev({"event3", "event7"});
    ASSERT_TRUE(closeNode("event3"));
    ASSERT_NE(::access("/dev/input/event3", R_OK), 0) << "the node is still readable";

    auto frames = std::make_shared<devicetest::RecordedFrames>();
    EvdevEventTap::Options options;
    options.passThrough = std::make_shared<devicetest::RecordingPassThroughFactory>(frames);
    EvdevEventTap tap(options);
    QString error;
    ASSERT_TRUE(tap.open(InputLockTarget{InputLockMode::trackpad, {}}, &error))
        << qPrintable(error);
    EXPECT_EQ(tap.devicePaths(), QStringList{QStringLiteral("/dev/input/event7")});
    tap.close();

    // With every device of the mode closed, the lock fails and says why.
    ASSERT_TRUE(closeNode("event7"));
    EvdevEventTap none(options);
    EXPECT_FALSE(none.open(InputLockTarget{InputLockMode::trackpad, {}}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("no readable"))) << qPrintable(error);
    // Unreadable nodes are a matter of access, not of the choice of devices.
    EXPECT_TRUE(none.failureKey().isEmpty());
}

} // namespace
} // namespace norv
