#pragma once

#include "platform/linux/devicecontrol/PassThroughDevice.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <libevdev/libevdev.h>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <set>
#include <vector>

namespace norv::devicetest {

/** What a twin was asked to emit, per source device name. */
struct RecordedFrames
{
    std::mutex mutex;
    std::vector<std::pair<QString, std::vector<input_event>>> frames;
    std::atomic<int> live{0};
    std::atomic<int> maxLive{0};
    std::atomic<int> created{0};

    /** Frames of one device, each as "type:code:value" events separated by spaces. */
    std::vector<std::string> of(const QString &device)
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (const auto &[name, frame] : frames) {
            if (name != device)
                continue;
            QStringList events;
            for (const input_event &event : frame)
                events
                    << QStringLiteral("%1:%2:%3").arg(event.type).arg(event.code).arg(event.value);
            result.push_back(events.join(QLatin1Char(' ')).toStdString());
        }
        return result;
    }
};

/** Twins that record instead of creating uinput devices (there is no /dev/uinput here). */
class RecordingPassThroughFactory : public PassThroughDeviceFactory
{
public:
    explicit RecordingPassThroughFactory(std::shared_ptr<RecordedFrames> frames)
        : m_frames(std::move(frames))
    {}

    std::unique_ptr<PassThroughDevice> create(const libevdev *source, QString *error) override
    {
        if (failCreate) {
            *error = QStringLiteral("uinput refused");
            return nullptr;
        }
        return std::make_unique<Twin>(QString::fromUtf8(libevdev_get_name(source)), m_frames);
    }

    std::atomic<bool> failCreate{false};

private:
    class Twin : public PassThroughDevice
    {
    public:
        Twin(QString name, std::shared_ptr<RecordedFrames> frames)
            : m_name(std::move(name))
            , m_frames(std::move(frames))
        {
            ++m_frames->created;
            const int live = ++m_frames->live;
            int seen = m_frames->maxLive;
            while (live > seen && !m_frames->maxLive.compare_exchange_weak(seen, live)) {
            }
        }
        ~Twin() override { --m_frames->live; }
        bool emitFrame(const std::vector<input_event> &frame) override
        {
            std::lock_guard lock(m_frames->mutex);
            m_frames->frames.emplace_back(m_name, frame);
            return true;
        }

    private:
        QString m_name;
        std::shared_ptr<RecordedFrames> m_frames;
    };

    std::shared_ptr<RecordedFrames> m_frames;
};

/** The descriptors open in this process now. */
inline std::set<int> openDescriptors()
{
    std::set<int> fds;
    QDir dir(QStringLiteral("/proc/self/fd"));
    for (const QString &entry :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        fds.insert(entry.toInt());
    return fds;
}

/** The variant the parent asked the child to check. */
inline QString evdevVariant()
{
    return qEnvironmentVariable("NORV_EVDEV_VARIANT");
}

/**
 * The AddressSanitizer runtime this process runs with, or empty in a plain build. umockdev-run
 * appends its preload library to LD_PRELOAD, and ASan must be the first library loaded, so a
 * sanitizer build puts its runtime in front for the child.
 */
inline QString sanitizerRuntime()
{
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (!name.section(QLatin1Char('/'), -1).startsWith(QLatin1String("libasan.so")))
                return 0;
            *static_cast<QString *>(data) = name;
            return 1;
        },
        &found);
    return found;
}

inline bool runningUnderUmockdev()
{
    return qEnvironmentVariableIsSet("NORV_EVDEV_CHILD");
}

/**
 * Runs the current test again in a child process under umockdev-run, with the given fixture
 * devices ("event3", ...) under /dev/input and the given evemu streams ("event3=file.events").
 * The test body checks runningUnderUmockdev() and does the real work only in the child.
 */
inline void rerunUnderUmockdev(const QStringList &devices, const QStringList &streams = {},
                               const QString &variant = {})
{
    const QString umockdevRun = QStandardPaths::findExecutable(QStringLiteral("umockdev-run"));
    if (umockdevRun.isEmpty())
        GTEST_SKIP() << "umockdev-run is not installed";
    const QString data = test::dataDir() + QStringLiteral("/devicecontrol/");
    QStringList arguments;
    for (const QString &device : devices) {
        arguments << QStringLiteral("-d") << data + device + QStringLiteral(".umockdev")
                  << QStringLiteral("-i")
                  << QStringLiteral("/dev/input/%1=%2%1.ioctl").arg(device, data);
    }
    for (const QString &stream : streams) {
        const QString device = stream.section(QLatin1Char('='), 0, 0);
        arguments << QStringLiteral("-e")
                  << QStringLiteral("/dev/input/%1=%2%3")
                         .arg(device, data, stream.section(QLatin1Char('='), 1));
    }
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    arguments << QStringLiteral("--");
    if (const QString runtime = sanitizerRuntime(); !runtime.isEmpty()) {
        // The shell starts under umockdev's preload and puts ASan's runtime before it.
        arguments << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                  << QStringLiteral("LD_PRELOAD=\"$1:$LD_PRELOAD\"; export LD_PRELOAD; shift; "
                                    "exec \"$@\"")
                  << QStringLiteral("sh") << runtime;
    }
    arguments << QCoreApplication::applicationFilePath()
              << QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(info->test_suite_name()),
                          QString::fromUtf8(info->name()));
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NORV_EVDEV_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("NORV_EVDEV_VARIANT"), variant);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(umockdevRun, arguments);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << qPrintable(output);
}

} // namespace norv::devicetest
