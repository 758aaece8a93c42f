#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Core and backend tests need an event loop for queued hand-offs to the main thread.
int main(int argc, char **argv)
{
    // Shared instances must never touch the developer's own settings.
    QTemporaryDir configHome;
    qputenv("NORV_CONFIG_HOME", configHome.path().toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
