/*
 * Tests LoginItemService, which manages the autostart entry org.norv.app.desktop in a given
 * folder. applyNow creates or deletes the entry and returns an empty string on success or an error
 * text otherwise. desktopEntry builds the file's text, and refreshNow adds --hidden to an existing
 * older entry. All tests work in temporary folders, and one passes every produced entry to
 * desktop-file-validate.
 */
#include "platform/linux/common/LoginItemService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norv;

TEST(LoginItemService, WritesAndRemovesTheAutostartEntry)
{
    QTemporaryDir home;
    // The config/autostart folder does not exist yet, so a successful call must have created it.
    const QString dir = home.filePath(QStringLiteral("config/autostart"));
    const QString entry = dir + QStringLiteral("/org.norv.app.desktop");

    EXPECT_EQ(LoginItemService::applyNow(true, dir, QStringLiteral("/usr/bin/norv")), QString());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // A path without blanks or quotes appears unquoted, followed by --hidden.
    EXPECT_TRUE(text.contains("\nExec=/usr/bin/norv --hidden\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));

    // Switching off deletes the entry file.
    EXPECT_EQ(LoginItemService::applyNow(false, dir, QStringLiteral("/usr/bin/norv")), QString());
    EXPECT_FALSE(QFile::exists(entry));
    // Switching off twice is not an error.
    EXPECT_EQ(LoginItemService::applyNow(false, dir, QStringLiteral("/usr/bin/norv")), QString());
}

TEST(LoginItemService, QuotesAnExecutablePathWithSpacesAndQuotes)
{
    const QByteArray text =
        LoginItemService::desktopEntry(QStringLiteral("/home/a b/My \"Apps\"/norv"));
    // Exec quoting first (\" inside double quotes), then the desktop-entry escape of backslashes.
    EXPECT_TRUE(text.contains("\nExec=\"/home/a b/My \\\\\"Apps\\\\\"/norv\" --hidden\n"))
        << text.toStdString();
}

TEST(LoginItemService, ReportsAFailureWhenTheFolderCannotBeCreated)
{
    QTemporaryDir home;
    // A plain file takes the place of the autostart folder, so creating the folder fails and
    // applyNow must return a non-empty message.
    QFile blocker(home.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_FALSE(
        LoginItemService::applyNow(true, blocker.fileName(), QStringLiteral("/usr/bin/norv"))
            .isEmpty());
}

// The entry is a valid desktop entry for the desktop's own validator, whatever the program's path.
TEST(LoginItemService, EntryPassesDesktopFileValidate)
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing (scripts/deps test)";
    // Three paths: a plain one, one with blanks and quotes, and one with a dollar sign, which is
    // also special in Exec lines.
    for (const QString &executable :
         {QStringLiteral("/usr/bin/norv"), QStringLiteral("/home/a b/My \"Apps\"/norv"),
          QStringLiteral("/opt/norv$1/bin/norv")}) {
        SCOPED_TRACE(executable.toStdString());
        QTemporaryDir home;
        ASSERT_EQ(LoginItemService::applyNow(true, home.path(), executable), QString());
        QProcess validate;
        // Output channels are merged, so any validator message, warnings included, fails the
        // empty-output check below.
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {home.filePath(QStringLiteral("org.norv.app.desktop"))});
        // Waits up to 30 seconds for the validator to finish.
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0);
        EXPECT_EQ(validate.readAll(), QByteArray());
    }
}

// An entry from before the hidden start gets --hidden and keeps its program; a current entry, a
// missing one and the rest of the file are left as they are.
TEST(LoginItemService, RefreshAddsHiddenToAnOlderEntryOnly)
{
    const struct
    {
        const char *name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"older entry",
         "[Desktop Entry]\nType=Application\nExec=\"/opt/my norv/norv\"\nName=Norv\n",
         "[Desktop Entry]\nType=Application\nExec=\"/opt/my norv/norv\" --hidden\nName=Norv\n"},
        {"current entry", "[Desktop Entry]\nExec=/usr/bin/norv --hidden\n",
         "[Desktop Entry]\nExec=/usr/bin/norv --hidden\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        QFile file(home.filePath(QStringLiteral("org.norv.app.desktop")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.before);
        file.close();
        // refreshNow reports success with an empty string. For the older entry " --hidden" is
        // appended after the quoted program, and the other lines keep their order and text.
        EXPECT_EQ(LoginItemService::refreshNow(home.path()), QString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.after);
    }
    QTemporaryDir empty;
    EXPECT_EQ(LoginItemService::refreshNow(empty.path()), QString());
    // A folder without an entry stays empty after a refresh.
    EXPECT_TRUE(QDir(empty.path()).isEmpty()) << "no entry is created";
}
