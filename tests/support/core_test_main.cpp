#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

// Core and backend tests need an event loop for queued hand-offs to the main thread.
int main(int argc, char **argv)
{
    // Shared instances must never touch the developer's own settings.
    QTemporaryDir configHome;
    qputenv("NORV_CONFIG_HOME", configHome.path().toUtf8());
#ifdef NORV_BUILT_TOOLS_DIR
    // The programs find their helpers relative to themselves; a test program does not sit where
    // norv does, so it names the helpers of this build tree (unless the run names others).
    for (const auto &[variable, helper] : {std::pair{"NORV_RECLAIM_HELPER", "norv-reclaim"},
                                           std::pair{"NORV_FAN_GUARD", "norv-fan-guard"}}) {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, QByteArray(NORV_BUILT_TOOLS_DIR "/") + helper + '/' + helper);
    }
#endif
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
