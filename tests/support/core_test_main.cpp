#include <QCoreApplication>
#include <gtest/gtest.h>

// Core and backend tests need an event loop for queued hand-offs to the main thread.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
