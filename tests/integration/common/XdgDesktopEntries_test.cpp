#include "platform/linux/common/XdgDesktopEntries.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace norv;

namespace {

/** The fixture tree's XDG directories: the user's data below home/, usr/share and opt/share. */
XdgEnvironment fixtureEnvironment()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share:/opt/share"));
    return XdgEnvironment::fromProcess(env).rootedAt(test::dataDir() +
                                                     QStringLiteral("/common/xdg"));
}

} // namespace

TEST(XdgDesktopEntries, EntriesByIdFollowTheDataDirsAndTheirLanguage)
{
    const XdgDesktopEntries entries(fixtureEnvironment());
    struct Case
    {
        const char *id;
        const char *language;
        std::optional<QString> name;
    };
    const Case cases[] = {
        // The user's own entry hides the system one; its \s escape is resolved.
        {"org.example.Player.desktop", "", QStringLiteral("My Player")},
        {"org.example.Player.desktop", "ru", QStringLiteral("My Player")},
        // kde/editor.desktop has the id kde-editor.desktop; Name[ru_RU] is found for ru_RU,
        // not for ru, which falls back to Name; groups after [Desktop Entry] do not count.
        {"kde-editor.desktop", "ru_RU", QStringLiteral("Редактор")},
        {"kde-editor.desktop", "ru_RU.UTF-8", QStringLiteral("Редактор")},
        {"kde-editor.desktop", "ru", QStringLiteral("Editor")},
        {"kde-editor.desktop", "de_AT", QStringLiteral("Bearbeiter")},
        {"kde-editor.desktop", "", QStringLiteral("Editor")},
        // A later data dir is searched too.
        {"hidden.desktop", "", QStringLiteral("Hidden")},
        {"missing.desktop", "", std::nullopt},
        {"../usr/share/applications/kde/editor.desktop", "", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<DesktopEntry> entry =
            entries.entry(QString::fromUtf8(c.id), QString::fromLatin1(c.language));
        EXPECT_EQ(entry ? std::optional(entry->name) : std::nullopt, c.name)
            << c.id << " " << c.language;
    }
    const std::optional<DesktopEntry> editor = entries.entry(QStringLiteral("kde-editor.desktop"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->exec, QStringLiteral("norv-test-editor %F"));
    EXPECT_EQ(editor->tryExec, QStringLiteral("norv-test-editor"));
    EXPECT_TRUE(entries.entry(QStringLiteral("hidden.desktop"))->hidden);
    EXPECT_EQ(entries.allIds(), (QStringList{"org.example.Player.desktop", "kde-editor.desktop",
                                             "hidden.desktop", "quoted.desktop"}));
}

TEST(XdgDesktopEntries, EntriesByExecutable)
{
    const XdgDesktopEntries entries(fixtureEnvironment());
    struct Case
    {
        const char *program;
        const char *id;
    };
    const Case cases[] = {
        // By the Exec program's file name, quoted paths with blanks included.
        {"/opt/example/bin/my-player", "org.example.Player.desktop"},
        {"my-player", "org.example.Player.desktop"},
        {"/opt/odd tools/odd player", "quoted.desktop"},
        // The system entry shadowed by the user's one of the same id does not count.
        {"player", ""},
        // By TryExec.
        {"/usr/bin/norv-test-editor", "kde-editor.desktop"},
        // Hidden entries are not applications; actions' Exec lines are not the entry's.
        {"norv-test-hidden", ""},
        {"other-program", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const std::optional<DesktopEntry> entry =
            entries.entryForExecutable(QString::fromUtf8(c.program));
        EXPECT_EQ(entry ? entry->id : QString(), QString::fromLatin1(c.id)) << c.program;
    }
}
