#include "ui/common/PlainTextLabels.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Widget tests render offscreen; the platform is forced so they never need a display.
int main(int argc, char **argv)
{
    // Shared instances must never touch the developer's own settings.
    QTemporaryDir configHome;
    qputenv("NORV_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the real program does: labels show text from outside Norv literally.
    norv::PlainTextLabels::install(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
