/*
 * Checks that PermissionHelpDialog shows each permission kind's help text from the L10n string
 * table in the chosen locale, and that present() keeps at most one open dialog per kind. The first
 * test builds dialogs directly and compares their text with L10n::tr lookups. The second test goes
 * through the static present() and tracks the results with QPointer, so it can see when each
 * dialog is deleted.
 */
#include "ui/permissions/PermissionHelpDialog.h"

#include "core/common/L10n.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace norv {
namespace {

// The help inside Norv stands in for docs/permissions.md: in both languages it has to name the
// rule, say what it lets every program do, and how to take it back.
TEST(PermissionHelpDialog, ShowsEachKindsHelpInTheInterfaceLanguage)
{
    // The whole per-kind check runs once for each locale, and SCOPED_TRACE tags any failure with
    // the locale name.
    for (const char *name : {"en_US", "ru_RU"}) {
        const QLocale locale{QString::fromLatin1(name)};
        SCOPED_TRACE(name);
        QStringList seen;
        for (const PermissionKind kind : kAllPermissionKinds) {
            SCOPED_TRACE(qPrintable(toString(kind)));
            const QString key = PermissionHelpDialog::textKey(kind);
            const QString expected = L10n::tr(key, locale);
            // A lookup that finds no entry evidently returns the key itself, so an equal result
            // means this kind has no help text in this language.
            ASSERT_NE(expected, key) << "missing from the string table";
            PermissionHelpDialog dialog(kind, locale);
            EXPECT_EQ(dialog.helpText(), expected);
            EXPECT_EQ(dialog.windowTitle(),
                      L10n::tr(QStringLiteral("permissions.help.title"), locale));
            // seen is declared inside the locale loop, so two kinds sharing one text fail only
            // within the same language.
            EXPECT_FALSE(seen.contains(expected));
            seen << expected;
            // Only these two kinds must spell out the udev rule file, the uinput device and the
            // commands that undo them, matched as plain substrings.
            if (kind == PermissionKind::accessibility || kind == PermissionKind::inputMonitoring) {
                for (const char *needed :
                     {"/etc/udev/rules.d/70-norv-input.rules", "/dev/uinput",
                      "sudo rm /etc/udev/rules.d/70-norv-input.rules", "gpasswd -d"}) {
                    EXPECT_TRUE(expected.contains(QLatin1String(needed))) << needed;
                }
            }
        }
    }
    // A Russian table that merely copied the English input monitoring text would pass every check
    // above, so the two are compared directly.
    const QString english = L10n::tr(QStringLiteral("permissions.help.inputMonitoring"),
                                     QLocale(QStringLiteral("en_US")));
    const QString russian = L10n::tr(QStringLiteral("permissions.help.inputMonitoring"),
                                     QLocale(QStringLiteral("ru_RU")));
    EXPECT_NE(english, russian);
}

TEST(PermissionHelpDialog, PresentingTheSameHelpAgainRaisesTheOpenOne)
{
    const QLocale locale(QStringLiteral("en_US"));
    QPointer<PermissionHelpDialog> first =
        PermissionHelpDialog::present(PermissionKind::inputMonitoring, locale);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Presenting the same kind again must hand back the dialog already open, not a second one.
    EXPECT_EQ(PermissionHelpDialog::present(PermissionKind::inputMonitoring, locale), first);
    QPointer<PermissionHelpDialog> other =
        PermissionHelpDialog::present(PermissionKind::accessibility, locale);
    EXPECT_NE(other, first);
    first->close();
    other->close();
    // Closing only schedules deletion, so deferred deletes are flushed here before the QPointers
    // are expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "deleted once closed";
    EXPECT_FALSE(other);
}

} // namespace
} // namespace norv
