/*
 * Tests DesktopActions against an XDG layout built in a temporary directory, passing an
 * Environment whose config, data and PATH entries all point inside that directory. Pure helpers
 * (defaultApplication, desktopFilePath, execArguments, soundSettingsCommand) are checked with case
 * tables. The real actions are checked by running the programs they start: each fake application
 * or program appends a line to the tree's marker file, and the test polls that file with
 * processEventsUntil. Each action also emits finished, and the tests read its second argument as
 * success and its third as a detail text. The music test adds a private session bus and fake media
 * players, and checks which player is raised.
 */
#include "integration/island/data/IslandDataTestSupport.h"

#include "platform/linux/island/DesktopActions.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

namespace {

// Creates missing parent directories first, so tests can write deep paths such as
// config/mimeapps.list in one call.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** A desktop's XDG tree laid out like a real one, in a temporary directory: user settings in
 *  config/, system settings in etc/xdg, user applications in data/applications, system ones
 *  in usr/share/applications, programs in bin/. */
class XdgTree
{
public:
    // bin/ is the only PATH entry and is created up front, so programs added later are found
    // there.
    XdgTree()
    {
        m_env.configHome = path(QStringLiteral("config"));
        m_env.configDirs = {path(QStringLiteral("etc/xdg"))};
        m_env.dataHome = path(QStringLiteral("data"));
        m_env.dataDirs = {path(QStringLiteral("usr/share"))};
        m_env.path = {path(QStringLiteral("bin"))};
        QDir().mkpath(path(QStringLiteral("bin")));
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    DesktopActions::Environment &env() { return m_env; }

    /** An application whose Exec appends "<id> <arguments>" to the marker file. */
    void addApp(const QString &relativePath, const QString &id, const QByteArray &extra = {})
    {
        // The shell echoes the id followed by $0; with no further arguments $0 is the shell's own
        // name, so an application started without files writes "id /bin/sh".
        writeFile(path(relativePath), "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() +
                                          "\nExec=/bin/sh -c \"echo " + id.toUtf8() +
                                          " \\\\$0 >> " + marker().toUtf8() + "\" %U\n" + extra);
    }
    /** A program in bin/ that appends its name and arguments to the marker file. */
    void addProgram(const QString &name)
    {
        // Each program writes its name and arguments, so a test can see exactly what command line
        // an action ran.
        writeScript(m_dir, QStringLiteral("bin/") + name,
                    "echo " + name.toUtf8() + " \"$@\" >> " + marker().toUtf8() + "\n");
    }
    QString marker() const { return path(QStringLiteral("marker")); }

private:
    QTemporaryDir m_dir;
    DesktopActions::Environment m_env;
};

} // namespace

TEST(DesktopActions, DefaultApplicationFollowsMimeappsRules)
{
    XdgTree tree;
    tree.addApp(QStringLiteral("usr/share/applications/cal-a.desktop"), QStringLiteral("cal-a"));
    tree.addApp(QStringLiteral("usr/share/applications/cal-b.desktop"), QStringLiteral("cal-b"));
    tree.addApp(QStringLiteral("data/applications/player.desktop"), QStringLiteral("player"));
    tree.addApp(QStringLiteral("usr/share/applications/hidden.desktop"), QStringLiteral("hidden"),
                "Hidden=true\n");
    tree.addApp(QStringLiteral("usr/share/applications/gone.desktop"), QStringLiteral("gone"),
                "TryExec=no-such-program-here\n");
    tree.addApp(QStringLiteral("usr/share/applications/kde/viewer.desktop"),
                QStringLiteral("viewer"), "MimeType=application/x-norv-test;text/x-other;\n");
    tree.addApp(QStringLiteral("usr/share/applications/removed.desktop"), QStringLiteral("removed"),
                "MimeType=application/x-norv-removed;\n");

    // The user's general list names a missing entry before cal-b, and removes the association for
    // application/x-norv-removed.
    writeFile(tree.path(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\n"
              "text/calendar=missing.desktop;cal-b.desktop;\n"
              "[Removed Associations]\n"
              "application/x-norv-removed=removed.desktop;\n");
    // Desktop-specific list, consulted only when "gnome" is among the current desktops.
    writeFile(tree.path(QStringLiteral("config/gnome-mimeapps.list")),
              "[Default Applications]\ntext/calendar=cal-a.desktop\n");
    // System-level list: hidden.desktop and gone.desktop come before player.desktop, so only
    // filtering them out makes the player win.
    writeFile(tree.path(QStringLiteral("usr/share/applications/mimeapps.list")),
              "[Added Associations]\naudio/mpeg=hidden.desktop;gone.desktop;player.desktop;\n"
              "[Default Applications]\naudio/x-flac=cal-a.desktop\n");

    struct Case
    {
        const char *mime;
        QStringList desktops;
        const char *expected;
    };
    const Case cases[] = {
        // A missing default is skipped for the next one in the same list.
        {"text/calendar", {}, "cal-b.desktop"},
        // The desktop's own list comes before the general one.
        {"text/calendar", {QStringLiteral("gnome")}, "cal-a.desktop"},
        {"text/calendar", {QStringLiteral("kde")}, "cal-b.desktop"},
        // Hidden entries and entries whose TryExec is missing are not installed.
        {"audio/mpeg", {}, "player.desktop"},
        // A system list's default is found below the user's lists.
        {"audio/x-flac", {}, "cal-a.desktop"},
        // No association at all: an application declaring the type; kde/viewer has the id
        // kde-viewer.desktop.
        {"application/x-norv-test", {}, "kde-viewer.desktop"},
        // ...unless the user removed that association.
        {"application/x-norv-removed", {}, ""},
        {"application/x-nothing-opens-this", {}, ""},
    };
    for (const Case &c : cases) {
        // The same Environment is reused, so each case sets its desktops before the call.
        tree.env().currentDesktops = c.desktops;
        EXPECT_EQ(DesktopActions::defaultApplication(QString::fromLatin1(c.mime), tree.env()),
                  QString::fromLatin1(c.expected))
            << c.mime << " " << c.desktops.join(QLatin1Char(',')).toStdString();
    }
    // desktopFilePath maps an id back to its file, turning the "-" in "kde-viewer" into the
    // subdirectory, and returns empty for an id that climbs out with "..".
    EXPECT_EQ(DesktopActions::desktopFilePath(QStringLiteral("kde-viewer.desktop"), tree.env()),
              tree.path(QStringLiteral("usr/share/applications/kde/viewer.desktop")));
    EXPECT_TRUE(
        DesktopActions::desktopFilePath(QStringLiteral("../x.desktop"), tree.env()).isEmpty());
}

TEST(DesktopActions, ExecLinesFollowDesktopEntryQuoting)
{
    struct Case
    {
        QString exec;
        QStringList expected;
    };
    // %% becomes %, %i becomes "--icon" plus the icon, %c becomes the name, %k becomes the desktop
    // file path, and %U or %f becomes nothing when there is no file. An unbalanced quote or an
    // empty line gives no arguments.
    const Case cases[] = {
        {QStringLiteral("gnome-calendar %U"), {QStringLiteral("gnome-calendar")}},
        {QStringLiteral("\"/opt/my app/run\" --title \"say \\\"hi\\\" \\\\ \\$HOME\" 100%%"),
         {QStringLiteral("/opt/my app/run"), QStringLiteral("--title"),
          QStringLiteral("say \"hi\" \\ $HOME"), QStringLiteral("100%")}},
        {QStringLiteral("player %i --name=%c --desktop %k %f"),
         {QStringLiteral("player"), QStringLiteral("--icon"), QStringLiteral("audio-x-generic"),
          QStringLiteral("--name=Player"), QStringLiteral("--desktop"),
          QStringLiteral("/x/player.desktop")}},
        // A quoted "%U" is a literal word, not a field code.
        {QStringLiteral("app \"%%U\""), {QStringLiteral("app"), QStringLiteral("%U")}},
        {QStringLiteral("app \"unbalanced"), {}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopActions::execArguments(c.exec, QStringLiteral("Player"),
                                                QStringLiteral("audio-x-generic"),
                                                QStringLiteral("/x/player.desktop")),
                  c.expected)
            << c.exec.toStdString();
}

TEST(DesktopActions, SoundSettingsPreferTheDesktopsOwnPanel)
{
    XdgTree tree;
    struct Case
    {
        QStringList installed;
        QStringList desktops;
        const char *program;
        QStringList arguments;
    };
    // Every candidate installed at once, so only desktop order decides which one wins.
    const QStringList all{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
                          QStringLiteral("systemsettings5"), QStringLiteral("pavucontrol")};
    const Case cases[] = {
        {all,
         {QStringLiteral("ubuntu"), QStringLiteral("gnome")},
         "gnome-control-center",
         {QStringLiteral("sound")}},
        {all, {QStringLiteral("kde")}, "systemsettings", {QStringLiteral("kcm_pulseaudio")}},
        {{QStringLiteral("systemsettings5"), QStringLiteral("pavucontrol")},
         {QStringLiteral("kde")},
         "systemsettings5",
         {QStringLiteral("kcm_pulseaudio")}},
        // GNOME Settings does not run on other desktops: pavucontrol first there.
        {{QStringLiteral("gnome-control-center"), QStringLiteral("pavucontrol")},
         {QStringLiteral("kde")},
         "pavucontrol",
         {}},
        {{QStringLiteral("pavucontrol")}, {QStringLiteral("xfce")}, "pavucontrol", {}},
        {{}, {QStringLiteral("gnome")}, nullptr, {}},
    };
    for (const Case &c : cases) {
        // bin/ is rebuilt for each case, so only that case's programs can be found.
        QDir(tree.path(QStringLiteral("bin"))).removeRecursively();
        QDir().mkpath(tree.path(QStringLiteral("bin")));
        for (const QString &program : c.installed)
            tree.addProgram(program);
        tree.env().currentDesktops = c.desktops;
        const auto command = DesktopActions::soundSettingsCommand(tree.env());
        if (!c.program) {
            EXPECT_FALSE(command.has_value());
            continue;
        }
        ASSERT_TRUE(command.has_value()) << c.program;
        // The command names the program by its absolute path inside bin/, not by its bare name.
        EXPECT_EQ(command->program,
                  tree.path(QStringLiteral("bin/") + QString::fromLatin1(c.program)));
        EXPECT_EQ(command->arguments, c.arguments);
    }

    // The real action starts the program detached and says so.
    tree.env().currentDesktops = {QStringLiteral("gnome")};
    tree.addProgram(QStringLiteral("gnome-control-center"));
    // A connection under a name that was never opened, so this part of the test uses no bus.
    DesktopActions actions(QDBusConnection(QStringLiteral("none")), tree.env());
    QSignalSpy finished(&actions, &DesktopActions::finished);
    actions.openSoundSettings();
    ASSERT_TRUE(processEventsUntil([&] { return readFile(tree.marker()).contains("sound"); }));
    EXPECT_EQ(readFile(tree.marker()), "gnome-control-center sound\n");
    ASSERT_EQ(finished.size(), 1);
    // The second signal argument is the success flag.
    EXPECT_TRUE(finished.at(0).at(1).toBool());

    // With no program left, the same call must report failure rather than stay silent.
    QDir(tree.path(QStringLiteral("bin"))).removeRecursively();
    actions.openSoundSettings();
    ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 2; }));
    EXPECT_FALSE(finished.at(1).at(1).toBool());
}

TEST(DesktopActions, NewEventStartsTheCalendarApplicationWithAndWithoutGio)
{
    for (const bool withGio : {false, true}) {
        XdgTree tree;
        tree.addApp(QStringLiteral("usr/share/applications/org.example.Calendar.desktop"),
                    QStringLiteral("calendar"), "MimeType=text/calendar;\n");
        if (withGio) {
            // gio is looked for only in /usr/bin; where it is missing, the gio pass is skipped.
            const QString gio =
                DesktopActions::findProgram({QStringLiteral("gio")}, {QStringLiteral("/usr/bin")});
            if (gio.isEmpty())
                continue;
            // Putting /usr/bin on the path makes gio findable, and the detail text then names "gio
            // launch" as the launcher.
            tree.env().path.append(QStringLiteral("/usr/bin"));
        }
        DesktopActions actions(QDBusConnection(QStringLiteral("none")), tree.env());
        QSignalSpy finished(&actions, &DesktopActions::finished);
        actions.newCalendarEvent();
        ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 1; }));
        EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("calendar"));
        EXPECT_TRUE(finished.at(0).at(1).toBool()) << finished.at(0).at(2).toString().toStdString();
        EXPECT_EQ(finished.at(0).at(2).toString().contains(QStringLiteral("gio launch")), withGio);
        // No file is passed to the application: %U expands to nothing.
        EXPECT_TRUE(processEventsUntil([&] { return !readFile(tree.marker()).isEmpty(); }))
            << "with gio: " << withGio;
        // The application runs the same way whether or not gio starts it.
        EXPECT_EQ(readFile(tree.marker()), "calendar /bin/sh\n") << "with gio: " << withGio;
    }

    // A tree with no application for text/calendar, which must give the failure text below.
    XdgTree empty;
    DesktopActions actions(QDBusConnection(QStringLiteral("none")), empty.env());
    QSignalSpy finished(&actions, &DesktopActions::finished);
    actions.newCalendarEvent();
    ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 1; }));
    EXPECT_FALSE(finished.at(0).at(1).toBool());
    EXPECT_EQ(finished.at(0).at(2).toString(),
              QStringLiteral("no application opens text/calendar"));
}

TEST(DesktopActions, MusicRaisesTheActivePlayerElseStartsTheAudioApplication)
{
    // A separate bus keeps the fake players apart from any players on the real session bus.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    XdgTree tree;
    tree.addApp(QStringLiteral("usr/share/applications/music.desktop"), QStringLiteral("music"),
                "MimeType=audio/mpeg;\n");
    DesktopActions actions(bus.connection(), tree.env());
    QSignalSpy finished(&actions, &DesktopActions::finished);

    // No player: the default application for audio/mpeg.
    actions.openMusicPlayer();
    ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(processEventsUntil([&] { return readFile(tree.marker()) == "music /bin/sh\n"; }));

    // A paused player that can raise loses to a playing one that can too.
    const QString script = QStringLiteral("../../desktopactions/fake_raisable_player.py");
    // The arguments give the fake player's name, playback status and whether it can raise.
    PythonFake paused(script,
                      {QStringLiteral("paused"), QStringLiteral("Paused"), QStringLiteral("true")});
    PythonFake playing(
        script, {QStringLiteral("playing"), QStringLiteral("Playing"), QStringLiteral("true")});
    ASSERT_TRUE(paused.ready() && playing.ready());
    actions.openMusicPlayer();
    ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 2; }));
    // The playing player is chosen over the paused one, and the detail names its bus name.
    EXPECT_EQ(finished.at(1).at(2).toString(),
              QStringLiteral("raised org.mpris.MediaPlayer2.playing"));
    EXPECT_TRUE(processEventsUntil([&] { return playing.output().contains("call Raise"); }));
    EXPECT_FALSE(paused.output().contains("call Raise"));
    // Once the playing player is stopped, the paused one is the only player left to raise.
    playing.stop();

    // The paused player is now the active one.
    actions.openMusicPlayer();
    ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 3; }));
    EXPECT_TRUE(processEventsUntil([&] { return paused.output().contains("call Raise"); }));
    paused.stop();

    // An active player that cannot raise: the default application again.
    PythonFake stubborn(
        script, {QStringLiteral("stubborn"), QStringLiteral("Playing"), QStringLiteral("false")});
    ASSERT_TRUE(stubborn.ready());
    actions.openMusicPlayer();
    ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 4; }));
    EXPECT_TRUE(finished.at(3).at(2).toString().startsWith(QStringLiteral("started ")));
    EXPECT_TRUE(processEventsUntil(
        [&] { return readFile(tree.marker()) == "music /bin/sh\nmusic /bin/sh\n"; }));
    EXPECT_FALSE(stubborn.output().contains("call Raise"));
}
