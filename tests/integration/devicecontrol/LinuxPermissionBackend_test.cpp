#include "platform/linux/permissions/LinuxPermissionBackend.h"

#include "core/permissions/PermissionManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace norv {
namespace {

struct Launched
{
    QStringList commands;
};

LinuxPermissionBackend::Options optionsIn(const QTemporaryDir &root, Launched &launched,
                                          QStringList programs = {QStringLiteral("xdg-open")},
                                          QString desktop = {})
{
    LinuxPermissionBackend::Options options;
    options.uinputPath = root.filePath(QStringLiteral("uinput"));
    options.inputDir = root.filePath(QStringLiteral("input"));
    options.helpPagePath = root.filePath(QStringLiteral("permissions.md"));
    options.desktop = std::move(desktop);
    options.findProgram = [programs](const QString &name) {
        return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
    options.launch = [&launched](const QString &program, const QStringList &arguments) {
        launched.commands << (QStringList{program} + arguments).join(QLatin1Char(' '));
        return true;
    };
    return options;
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(LinuxPermissionBackend, GrantsFollowTheDeviceNodes)
{
    struct Case
    {
        const char *what;
        bool uinput;
        QStringList inputNodes;
        bool accessibility;
        bool inputMonitoring;
    };
    const Case cases[] = {
        {"nothing there (a container)", false, {}, false, false},
        {"uinput only", true, {}, true, false},
        {"input devices only", false, {"event0", "event3"}, false, true},
        {"mice nodes are not event devices", true, {"mice", "mouse0"}, true, false},
        {"both", true, {"event0"}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        QDir(root.path()).mkdir(QStringLiteral("input"));
        if (c.uinput)
            touch(root.filePath(QStringLiteral("uinput")));
        for (const QString &node : c.inputNodes)
            touch(root.filePath(QStringLiteral("input/") + node));
        Launched launched;
        LinuxPermissionBackend backend(optionsIn(root, launched));
        EXPECT_EQ(backend.accessibilityGranted(), c.accessibility);
        EXPECT_EQ(backend.inputMonitoringGranted(), c.inputMonitoring);
        EXPECT_EQ(PermissionManager(backend).deviceControlPermissionsSatisfied(),
                  c.accessibility && c.inputMonitoring);
    }
}

TEST(LinuxPermissionBackend, SettingsOpenTheHelpPageOrTheDesktopsNotificationSettings)
{
    struct Case
    {
        const char *what;
        PermissionKind kind;
        QString desktop;
        QStringList programs;
        QString expected; // "%1" is the help page URL
    };
    const QString page = QStringLiteral("/usr/bin/xdg-open %1");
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
        {"no opener at all", PermissionKind::accessibility, "", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        Launched launched;
        LinuxPermissionBackend backend(optionsIn(root, launched, c.programs, c.desktop));
        backend.openSettings(c.kind);
        const QString expected = c.expected.arg(
            QUrl::fromLocalFile(root.filePath(QStringLiteral("permissions.md"))).toString());
        EXPECT_EQ(launched.commands, c.expected.isEmpty() ? QStringList() : QStringList{expected});
    }
}

TEST(LinuxPermissionBackend, ShippedHelpPageHasASectionPerKind)
{
    QFile page(QStringLiteral(NORV_SOURCE_DIR "/docs/permissions.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    for (const PermissionKind kind : kAllPermissionKinds) {
        EXPECT_TRUE(text.contains(QStringLiteral("id=\"%1\"").arg(permissionHelpAnchor(kind))))
            << qPrintable(permissionHelpAnchor(kind));
    }
}

} // namespace
} // namespace norv
