#include "ui/islandsettings/IslandCalendarChooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace norv;

namespace {

/** Runs the chooser and answers its dialog with `answer` once it is up. */
QStringList chooseAnswering(const std::function<void(QFileDialog &)> &answer)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        answer(*dialog);
    });
    poll.start();
    // A dialog the answer could not close is cancelled, so a fault fails the test, not hangs it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    guard.start(5000);
    return IslandCalendarChooser::choose(nullptr, QLocale(QStringLiteral("en_US")));
}

} // namespace

TEST(IslandCalendarChooser, ChoosesFilesOrTheFolderShown)
{
    QTemporaryDir dir;
    const QString vdir = dir.filePath(QStringLiteral("work-calendar"));
    QDir().mkpath(vdir);
    const QString file = dir.filePath(QStringLiteral("club.ics"));
    QFile(file).open(QIODevice::WriteOnly);

    // A folder of one .ics per event: the button takes the folder the dialog shows.
    EXPECT_EQ(
        chooseAnswering([&](QFileDialog &dialog) {
            dialog.setDirectory(vdir);
            dialog.findChild<QPushButton *>(QStringLiteral("islandCalendarUseFolder"))->click();
        }),
        QStringList{QDir(vdir).absolutePath()});
    // A file, as before.
    EXPECT_EQ(chooseAnswering([&](QFileDialog &dialog) {
                  dialog.setDirectory(dir.path());
                  // Typed, as the folder's listing may not be loaded yet.
                  dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                      ->setText(QStringLiteral("club.ics"));
                  static_cast<QDialog &>(dialog).accept();
              }),
              QStringList{QFileInfo(file).absoluteFilePath()});
    // Cancelled: nothing.
    EXPECT_TRUE(chooseAnswering([](QFileDialog &dialog) { dialog.reject(); }).isEmpty());
}
