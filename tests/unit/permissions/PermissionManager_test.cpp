/*
 * Checks how the permission kinds are named and translated, and how the manager turns a fake
 * backend's flags into statuses and settings actions. The fake holds one granted flag for
 * accessibility and one for input monitoring. It records each action the manager triggers as text
 * in its actions list. Each case sets the flags, makes one manager call and compares that list. A
 * fresh backend and manager per case keep recorded actions from carrying over between rows.
 */
#include "unit/devicecontrol/DeviceControlFakes.h"

#include "core/common/L10n.h"
#include "core/permissions/PermissionManager.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using devicetest::FakePermissions;

// Each row fixes one kind's raw name and its English and Russian titles. The row index must match
// the kind's place in kAllPermissionKinds, so adding or reordering a kind means editing this
// table.
TEST(PermissionKind, TextsAndOrderOfTheFourKinds)
{
    struct Row
    {
        PermissionKind kind;
        const char *raw;
        const char *title;
        const char *russian;
    };
    const Row rows[] = {
        {PermissionKind::accessibility, "accessibility", "Virtual input device",
         "Виртуальное устройство ввода"},
        {PermissionKind::inputMonitoring, "inputMonitoring", "Input devices", "Устройства ввода"},
        {PermissionKind::notifications, "notifications", "Notifications", "Уведомления"},
        {PermissionKind::fullDiskAccess, "fullDiskAccess", "Files", "Файлы"},
    };
    // Asserting the count first keeps the loop from indexing past either sequence when a kind is
    // added.
    ASSERT_EQ(std::size(rows), kAllPermissionKinds.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        EXPECT_EQ(kAllPermissionKinds[i], row.kind);
        EXPECT_EQ(toString(row.kind), QString::fromUtf8(row.raw));
        EXPECT_EQ(enumFromString<PermissionKind>(QString::fromUtf8(row.raw)), row.kind);
        EXPECT_EQ(L10n::tr(permissionTitleKey(row.kind), QLocale(QStringLiteral("ru_RU"))),
                  QString::fromUtf8(row.russian));
        EXPECT_EQ(L10n::tr(permissionTitleKey(row.kind), QLocale(QStringLiteral("en_US"))),
                  QString::fromUtf8(row.title));
        for (const char *language : {"en_US", "ru_RU"}) {
            const QString purpose =
                L10n::tr(permissionPurposeKey(row.kind), QLocale(QString::fromLatin1(language)));
            // Only the presence of a purpose text is checked: in both locales the result must be
            // neither empty nor the bare key.
            EXPECT_FALSE(purpose.isEmpty() || purpose == permissionPurposeKey(row.kind));
        }
    }
    // Parsing is case-sensitive: the capitalised name is rejected rather than mapped to
    // accessibility.
    EXPECT_EQ(enumFromString<PermissionKind>(QStringLiteral("Accessibility")), std::nullopt);
    EXPECT_EQ(enumFromString<PermissionStatus>(QStringLiteral("notApplicable")),
              PermissionStatus::notApplicable);
}

TEST(PermissionManager, StatusOfEachKind)
{
    struct Case
    {
        bool accessibility;
        bool inputMonitoring;
        PermissionStatus expectedAccessibility;
        PermissionStatus expectedInputMonitoring;
        bool satisfied;
    };
    using S = PermissionStatus;
    // Only the two backend-backed kinds vary, and satisfied is true only in the first row, where
    // both flags are set.
    const Case cases[] = {
        {true, true, S::granted, S::granted, true},
        {false, true, S::denied, S::granted, false},
        {true, false, S::granted, S::denied, false},
        {false, false, S::denied, S::denied, false},
    };
    for (const Case &c : cases) {
        FakePermissions backend;
        backend.accessibility = c.accessibility;
        backend.inputMonitoring = c.inputMonitoring;
        PermissionManager manager(backend);
        EXPECT_EQ(manager.status(PermissionKind::accessibility), c.expectedAccessibility);
        EXPECT_EQ(manager.status(PermissionKind::inputMonitoring), c.expectedInputMonitoring);
        // Notifications and full disk access report unknown whatever the backend flags are.
        EXPECT_EQ(manager.status(PermissionKind::notifications), S::unknown);
        EXPECT_EQ(manager.status(PermissionKind::fullDiskAccess), S::unknown);
        EXPECT_EQ(manager.deviceControlPermissionsSatisfied(), c.satisfied);
        // Reading a status must not open or request anything, which the empty action log shows.
        EXPECT_TRUE(backend.actions.isEmpty()) << "a status check opened something";
    }
}

TEST(PermissionManager, OpenDeviceControlSettingsOpensAtMostOnePlaceAccessibilityFirst)
{
    struct Case
    {
        bool accessibility;
        bool inputMonitoring;
        QStringList opened;
    };
    // A missing accessibility grant wins even when input monitoring is also missing, so one call
    // opens one pane; with both granted nothing opens.
    const Case cases[] = {
        {false, false, {QStringLiteral("open:accessibility")}},
        {false, true, {QStringLiteral("open:accessibility")}},
        {true, false, {QStringLiteral("open:inputMonitoring")}},
        {true, true, {}},
    };
    for (const Case &c : cases) {
        FakePermissions backend;
        backend.accessibility = c.accessibility;
        backend.inputMonitoring = c.inputMonitoring;
        PermissionManager(backend).openDeviceControlSettings();
        EXPECT_EQ(backend.actions, c.opened);
    }
}

TEST(PermissionManager, RequestIfNeededFollowsTheKind)
{
    struct Case
    {
        const char *what;
        PermissionKind kind;
        bool prompt;
        bool granted;
        QStringList actions;
    };
    // Both backend flags follow granted, so the flags matter only for the accessibility and input
    // monitoring rows; the notifications and full disk access rows open their settings whether
    // granted is true or false.
    const Case cases[] = {
        {"untrusted, prompt",
         PermissionKind::accessibility,
         true,
         false,
         {QStringLiteral("prompt:accessibility")}},
        {"untrusted, no prompt",
         PermissionKind::accessibility,
         false,
         false,
         {QStringLiteral("open:accessibility")}},
        {"trusted", PermissionKind::accessibility, true, true, {}},
        {"input monitoring missing",
         PermissionKind::inputMonitoring,
         false,
         false,
         {QStringLiteral("request:inputMonitoring")}},
        {"input monitoring granted", PermissionKind::inputMonitoring, true, true, {}},
        {"notifications",
         PermissionKind::notifications,
         true,
         true,
         {QStringLiteral("open:notifications")}},
        {"full disk access",
         PermissionKind::fullDiskAccess,
         false,
         false,
         {QStringLiteral("open:fullDiskAccess")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakePermissions backend;
        backend.accessibility = c.granted;
        backend.inputMonitoring = c.granted;
        // For untrusted accessibility, prompt decides between recording a prompt and opening
        // settings; granted accessibility or input monitoring records nothing.
        PermissionManager(backend).requestIfNeeded(c.kind, c.prompt);
        EXPECT_EQ(backend.actions, c.actions);
    }
}

} // namespace
} // namespace norv
