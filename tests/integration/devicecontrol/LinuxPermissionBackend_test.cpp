/*
 * Tests LinuxPermissionBackend against device trees from the test data or built in temporary
 * directories, with the access check injected, so the results depend neither on the real /dev nor
 * on running as root. The survey tests map which nodes count as lockable onto granted, denied or
 * noDevices, and show how uinput and unidentifiable nodes affect the two permissions. Other tests
 * check that the shipped udev rule, the help page's check command and the survey's property list
 * name the same device classes. The opener tests inject program lookup, launching and the desktop
 * name through Options and record which command openSettings runs or whether help is shown inside.
 */
#include "platform/linux/permissions/LinuxPermissionBackend.h"

#include "core/permissions/PermissionManager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

namespace norv {
namespace {

QString treePath(const QString &name)
{
    // Each tree stands in for the root of a system, with its own dev, sys and run contents.
    return test::dataDir() + QStringLiteral("/devicecontrol/trees/") + name;
}

/** Every path is accessible except the nodes named in `closed` ("event2"); the tests run as
 *  root, where access(2) would grant everything. */
InputDeviceSurvey::AccessCheck closing(const QStringList &closed)
{
    // The access mode is ignored; only the last path component is compared, so "event2" closes
    // /dev/input/event2 in any tree.
    return [closed](const QString &path, int) {
        return !closed.contains(path.section(QLatin1Char('/'), -1));
    };
}

QStringList lockableNodes(const InputDeviceSurvey &survey)
{
    QStringList names;
    for (const InputNode &node : survey.nodes) {
        // Non-lockable nodes are left out, and lockable ones that cannot be read get " (closed)".
        if (node.lockable)
            names << node.name + (node.readable ? QString() : QStringLiteral(" (closed)"));
    }
    return names;
}

const char *toText(InputAccess access)
{
    switch (access) {
    case InputAccess::granted:
        return "granted";
    case InputAccess::denied:
        return "denied";
    case InputAccess::noDevices:
        return "noDevices";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

// The laptop tree: event0 power button, event1 lid switch, event2 keyboard, event3 video bus
// (brightness keys), event4 touchpad, event5 pointing stick, event6 Norv's twin of the keyboard.
TEST(LinuxPermissionBackend, InputMonitoringAsksOnlyForTheDevicesTheLockTakes)
{
    struct Case
    {
        const char *what;
        const char *tree;
        QStringList closed;
        InputAccess access;
        QStringList lockable;
    };
    // The power button, the lid, the hotkeys and the keyboard's twin, none of which the lock
    // takes.
    const QStringList notLocked{"event0", "event1", "event3", "event6"};
    const QStringList all{"event0", "event1", "event2", "event3", "event4", "event5", "event6"};
    // Access is denied as soon as any lockable node is closed, even when the others are readable,
    // and it is noDevices when nothing is lockable, even if closed nodes exist.
    const Case cases[] = {
        {"udev rule installed: buttons, lid, hotkeys and the twin stay closed",
         "laptop",
         notLocked,
         InputAccess::granted,
         {"event2", "event4", "event5"}},
        {"input group: everything readable",
         "laptop",
         {},
         InputAccess::granted,
         {"event2", "event4", "event5"}},
        {"nothing readable",
         "laptop",
         all,
         InputAccess::denied,
         {"event2 (closed)", "event4 (closed)", "event5 (closed)"}},
        // A closed node early in the list is skipped: the nodes after it are still looked at.
        {"keyboard closed between readable nodes",
         "laptop",
         {"event2"},
         InputAccess::denied,
         {"event2 (closed)", "event4", "event5"}},
        {"pointing stick closed",
         "laptop",
         {"event5"},
         InputAccess::denied,
         {"event2", "event4", "event5 (closed)"}},
        {"without udev's database the capabilities pick the same devices",
         "laptop-without-udev",
         notLocked,
         InputAccess::granted,
         {"event2", "event4", "event5"}},
        {"without udev's database, keyboard closed",
         "laptop-without-udev",
         {"event2"},
         InputAccess::denied,
         {"event2 (closed)", "event4", "event5"}},
        {"only a power button and a lid switch",
         "buttons-only",
         {"event0", "event1"},
         InputAccess::noDevices,
         {}},
        {"no input devices at all", "no-such-tree", {}, InputAccess::noDevices, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinuxPermissionBackend::Options options;
        options.root = treePath(QString::fromLatin1(c.tree));
        options.access = closing(c.closed);
        // The survey is computed from options.root, so every case sees only its own tree.
        const LinuxPermissionBackend backend(options);
        const InputDeviceSurvey survey = backend.inputDevices();
        EXPECT_STREQ(toText(survey.access()), toText(c.access));
        EXPECT_EQ(lockableNodes(survey), c.lockable);
        // Nothing to lock is not a missing permission: the lock reports the missing device.
        EXPECT_EQ(backend.inputMonitoringGranted(), c.access != InputAccess::denied);
    }
}

TEST(LinuxPermissionBackend, UinputAndNodesNorvCannotTell)
{
    struct Case
    {
        const char *what;
        bool uinput;
        QStringList nodes; // bare nodes, with nothing in /sys or /run about them
        QStringList closed;
        bool accessibility;
        bool inputMonitoring;
    };
    // Without uinput, accessibility is missing. A bare event node counts as lockable, so closing
    // it denies input monitoring, while mice and mouseN nodes are ignored.
    const Case cases[] = {
        {"a container: nothing there", false, {}, {}, false, true},
        {"uinput only", true, {}, {}, true, true},
        {"a node Norv cannot tell counts as one the lock takes", true, {"event0"}, {}, true, true},
        {"and when it is closed, access is missing", true, {"event0"}, {"event0"}, true, false},
        {"uinput closed", true, {"event0"}, {"uinput"}, false, true},
        {"mice nodes are not event devices",
         true,
         {"mice", "mouse0"},
         {"mice", "mouse0"},
         true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("dev/input")));
        // Empty files stand in for the nodes; the backend only sees that they exist.
        QStringList files = c.nodes;
        for (QString &node : files)
            node.prepend(QStringLiteral("dev/input/"));
        if (c.uinput)
            files << QStringLiteral("dev/uinput");
        for (const QString &file : files) {
            QFile touched(root.filePath(file));
            ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
        }
        LinuxPermissionBackend::Options options;
        options.root = root.path();
        const QStringList closed = c.closed;
        // An absent file is reported as inaccessible, so a tree without dev/uinput fails the
        // accessibility check.
        options.access = [closed](const QString &path, int) {
            return QFile::exists(path) && !closed.contains(path.section(QLatin1Char('/'), -1));
        };
        LinuxPermissionBackend backend(options);
        EXPECT_EQ(backend.accessibilityGranted(), c.accessibility);
        EXPECT_EQ(backend.inputMonitoringGranted(), c.inputMonitoring);
        // The manager's answer needs both permissions.
        EXPECT_EQ(PermissionManager(backend).deviceControlPermissionsSatisfied(),
                  c.accessibility && c.inputMonitoring);
    }
}

TEST(LinuxPermissionBackend, SystemAccessIsAccessOfThisProcess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("node"));
    EXPECT_FALSE(LinuxPermissionBackend::systemAccess(path, R_OK)) << "absent";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(LinuxPermissionBackend::systemAccess(path, R_OK | W_OK));
    // Root passes access(2) regardless of permission bits, so the denial is checked only for other
    // users.
    if (::geteuid() != 0) {
        ASSERT_TRUE(file.setPermissions(QFile::WriteOwner));
        EXPECT_FALSE(LinuxPermissionBackend::systemAccess(path, R_OK));
    }
}

// Collects capture group 1 of every match into a set, so neither order nor duplicates affect the
// comparison.
QSet<QString> propertiesIn(const QString &text, const QRegularExpression &pattern)
{
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

QString readSource(const char *relative)
{
    // Yields an empty string if the file cannot be read; callers assert that it is not empty.
    QFile file(QStringLiteral(NORV_SOURCE_DIR "/") + QLatin1String(relative));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The check asks for exactly what the shipped rule opens, and the help page's check command
// looks at the same classes: otherwise the banner would stay after the rule is installed.
TEST(LinuxPermissionBackend, RuleHelpPageAndCheckNameTheSameDevices)
{
    const QStringList checked = InputDeviceSurvey::lockedUdevProperties();
    const QSet<QString> expected(checked.begin(), checked.end());

    const QString rule = readSource("contrib/udev/70-norv-input.rules");
    ASSERT_FALSE(rule.isEmpty());
    QStringList ruleLines;
    for (const QString &line : rule.split(QLatin1Char('\n'))) {
        // Only uncommented rules for event nodes are taken; each must carry the uaccess tag, and
        // together they must test exactly the survey's properties.
        if (!line.startsWith(QLatin1Char('#')) && line.contains(QLatin1String("event[0-9]*")))
            ruleLines << line;
    }
    for (const QString &line : ruleLines)
        EXPECT_TRUE(line.contains(QLatin1String("TAG+=\"uaccess\""))) << qPrintable(line);
    EXPECT_EQ(propertiesIn(ruleLines.join(QLatin1Char('\n')),
                           QRegularExpression(QStringLiteral(R"(ENV\{(ID_INPUT_\w+)\}=="1")"))),
              expected);
    // The rule must also open uinput, which the accessibility check looks for.
    EXPECT_TRUE(rule.contains(QLatin1String("KERNEL==\"uinput\"")));

    const QString page = readSource("docs/permissions.md");
    // Matches a pattern such as ^ID_INPUT_(KEYBOARD|MOUSE)=1, where the alternation is split on
    // '|' and each part gets the ID_INPUT_ prefix back.
    const QRegularExpressionMatch command =
        QRegularExpression(QStringLiteral(R"(\^ID_INPUT_\(([A-Z_|]+)\)=1)")).match(page);
    ASSERT_TRUE(command.hasMatch());
    QSet<QString> inPage;
    for (const QString &name : command.captured(1).split(QLatin1Char('|')))
        inPage << QStringLiteral("ID_INPUT_") + name;
    EXPECT_EQ(inPage, expected);
    // Every class is also named in the page's prose.
    for (const QString &property : checked)
        EXPECT_TRUE(page.contains(QLatin1Char('`') + property + QLatin1Char('`')))
            << qPrintable(property);
}

struct Launched
{
    // commands holds each launched program with its arguments joined by spaces; shownInside holds
    // the kinds whose help was shown inside the app.
    QStringList commands;
    QList<PermissionKind> shownInside;
};

// launched is captured by reference, so it must outlive the backend. helpPagePath is set only when
// the page counts as installed; the file itself is never created.
LinuxPermissionBackend::Options openerOptions(const QTemporaryDir &root, Launched &launched,
                                              QStringList programs, QString desktop,
                                              bool openerSucceeds, bool helpPageInstalled)
{
    LinuxPermissionBackend::Options options;
    options.root = root.path();
    if (helpPageInstalled)
        options.helpPagePath = root.filePath(QStringLiteral("permissions.md"));
    options.desktop = std::move(desktop);
    // A program resolves to /usr/bin/<name> only when it is listed in programs, and to an empty
    // string otherwise.
    options.findProgram = [programs](const QString &name) {
        return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
    options.launch = [&launched, openerSucceeds](const QString &program,
                                                 const QStringList &arguments,
                                                 std::function<void(bool)> finished) {
        launched.commands << (QStringList{program} + arguments).join(QLatin1Char(' '));
        // Reports the result at once and synchronously, so any fallback runs before openSettings
        // returns.
        finished(openerSucceeds);
    };
    options.showHelp = [&launched](PermissionKind kind) { launched.shownInside << kind; };
    return options;
}

TEST(LinuxPermissionBackend, SettingsOpenTheHelpPageTheDesktopsSettingsOrTheHelpInsideNorv)
{
    struct Case
    {
        const char *what;
        PermissionKind kind;
        QString desktop;
        QStringList programs;
        QString expected; // "%1" is the help page URL
        bool openerSucceeds = true;
        bool helpPageInstalled = true;
        bool shownInside = false;
    };
    const QString page = QStringLiteral("/usr/bin/xdg-open %1");
    // Most kinds open the help page with xdg-open, while notifications use the desktop's own
    // settings where they exist. Help is shown inside when there is no opener, when the opener
    // fails, or when no page is installed; in the last case of the list, no xdg-open is listed, so
    // nothing is launched after the settings fail.
    const Case cases[] = {
        {"accessibility",
         PermissionKind::accessibility,
         "GNOME",
         {"xdg-open", "gnome-control-center"},
         page},
        {"input monitoring", PermissionKind::inputMonitoring, "KDE", {"xdg-open"}, page},
        {"full disk access", PermissionKind::fullDiskAccess, "", {"xdg-open"}, page},
        {"notifications on GNOME",
         PermissionKind::notifications,
         "ubuntu:GNOME",
         {"xdg-open", "gnome-control-center"},
         "/usr/bin/gnome-control-center notifications"},
        {"notifications on Plasma",
         PermissionKind::notifications,
         "KDE",
         {"xdg-open", "systemsettings"},
         "/usr/bin/systemsettings kcm_notifications"},
        {"notifications on GNOME without its settings app",
         PermissionKind::notifications,
         "GNOME",
         {"xdg-open"},
         page},
        {"notifications on another desktop",
         PermissionKind::notifications,
         "XFCE",
         {"xdg-open", "gnome-control-center"},
         page},
        {"no xdg-open", PermissionKind::inputMonitoring, "", {}, "", true, true, true},
        {"xdg-open finds no program for the page",
         PermissionKind::inputMonitoring,
         "",
         {"xdg-open"},
         page,
         false,
         true,
         true},
        {"no help page installed",
         PermissionKind::accessibility,
         "",
         {"xdg-open"},
         "",
         true,
         false,
         true},
        {"the desktop's settings fail to start",
         PermissionKind::notifications,
         "GNOME",
         {"gnome-control-center"},
         "/usr/bin/gnome-control-center notifications",
         false,
         true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        Launched launched;
        LinuxPermissionBackend backend(openerOptions(root, launched, c.programs, c.desktop,
                                                     c.openerSucceeds, c.helpPageInstalled));
        backend.openSettings(c.kind);
        // The page URL is built from the same temporary root that openerOptions used for
        // helpPagePath.
        const QString url =
            QUrl::fromLocalFile(root.filePath(QStringLiteral("permissions.md"))).toString();
        const QString expected =
            c.expected.contains(QLatin1String("%1")) ? c.expected.arg(url) : c.expected;
        // An empty expected command means nothing may be launched at all.
        EXPECT_EQ(launched.commands, c.expected.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_EQ(launched.shownInside,
                  c.shownInside ? QList<PermissionKind>{c.kind} : QList<PermissionKind>{});
    }
}

// The opener on the live system: a program that cannot start, or exits non-zero, is reported.
TEST(LinuxPermissionBackend, SystemLauncherReportsHowTheOpenerEnded)
{
    // The real launcher from the live options, run against real programs.
    const LinuxPermissionBackend::Launcher launch = LinuxPermissionBackend::systemOptions().launch;
    struct Case
    {
        const char *what;
        QString program;
        QStringList arguments;
        bool ok;
    };
    const Case cases[] = {
        {"exits 0", QStringLiteral("/bin/sh"), {"-c", "exit 0"}, true},
        {"no handler (xdg-open exits 3)", QStringLiteral("/bin/sh"), {"-c", "exit 3"}, false},
        {"cannot start", QStringLiteral("/nonexistent/xdg-open"), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<bool> reported;
        // The launcher reports through the callback rather than by returning, so the test
        // processes events until the callback has run.
        launch(c.program, c.arguments, [&reported](bool ok) { reported = ok; });
        ASSERT_TRUE(test::processEventsUntil([&reported] { return reported.has_value(); }));
        EXPECT_EQ(*reported, c.ok);
    }
}

TEST(LinuxPermissionBackend, ShippedHelpPageHasASectionPerKind)
{
    const QString text = readSource("docs/permissions.md");
    ASSERT_FALSE(text.isEmpty());
    // Each kind needs an element whose id is its help anchor, which is what the settings link
    // points to.
    for (const PermissionKind kind : kAllPermissionKinds) {
        EXPECT_TRUE(text.contains(QStringLiteral("id=\"%1\"").arg(permissionHelpAnchor(kind))))
            << qPrintable(permissionHelpAnchor(kind));
    }
}

} // namespace
} // namespace norv
