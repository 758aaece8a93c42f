/*
 * Drives DeviceControlView against a DeviceControlRig that supplies the lock service,
 * configuration, fake permissions, fake taps, a clock and a scheduler, and checks both what the
 * screen shows and what it asks the service to do. Each test gets a fresh view, shown at 900 by
 * 800, whose settings callback only counts calls. Locking goes through a confirmation dialog,
 * which answer() clicks by button object name, while unlocking needs no dialog. Results that
 * depend on the tap worker are awaited with processEventsUntil or the rig's waits, and time-based
 * behaviour is stepped by advancing the fake scheduler or clock.
 */
#include "unit/devicecontrol/DeviceControlTestRig.h"

#include "core/common/L10n.h"
#include "support/TestSupport.h"
#include "ui/devicecontrol/DeviceControlView.h"
#include "ui/devicecontrol/InputLockOverlay.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace norv {
namespace {

using namespace std::chrono_literals;
using Kind = InputLockState::Kind;

// Every expected string comes through L10n with this locale, so tests compare against the
// catalogue instead of literal English.
const QLocale kEnglish(QStringLiteral("en_US"));

QString text(const char *key)
{
    return L10n::tr(QString::fromLatin1(key), kEnglish);
}

class DeviceControlViewTest : public ::testing::Test
{
protected:
    DeviceControlViewTest()
    {
        // The callback only counts calls, letting a test check that the open-settings button
        // reached it.
        view = std::make_unique<DeviceControlView>(*rig.service, *rig.config, kEnglish,
                                                   [this] { ++settingsOpened; });
        view->resize(900, 800);
        view->show();
    }
    // Destroys the view first, before any member, so it never outlives the rig services it was
    // built from.
    ~DeviceControlViewTest() override { view.reset(); }

    // A failed ASSERT here returns only from this helper, not from the test, so the caller keeps
    // running after a missing dialog or button.
    void answer(const char *button)
    {
        QMessageBox *dialog = view->confirmationDialog();
        ASSERT_NE(dialog, nullptr);
        auto *choice = dialog->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(choice, nullptr);
        choice->click();
        // Processes events, so the effects of the click, such as the dialog closing, are in place
        // before the caller checks.
        QCoreApplication::processEvents();
    }

    // Declared before view, so the rig is built before the view that uses its service and config.
    devicetest::DeviceControlRig rig;
    std::unique_ptr<DeviceControlView> view;
    int settingsOpened = 0;
};

TEST_F(DeviceControlViewTest, LockingAsksFirstAndCancelLeavesEverythingUnlocked)
{
    // Runs once per mode, because each card has its own button and its own confirmation text.
    for (const InputLockMode mode : {InputLockMode::keyboard, InputLockMode::trackpad}) {
        SCOPED_TRACE(qPrintable(toString(mode)));
        view->cardButton(mode)->click();
        ASSERT_NE(view->confirmationDialog(), nullptr);
        EXPECT_EQ(view->pendingConfirmation(), mode);
        EXPECT_EQ(view->confirmationDialog()->text(),
                  text(mode == InputLockMode::keyboard ? "device.keyboard.lock"
                                                       : "device.trackpad.lock"));
        EXPECT_EQ(view->confirmationDialog()->informativeText(),
                  text("device.lock.confirm.message"));
        EXPECT_EQ(rig.service->state(), InputLockState::idle()) << "locked before confirming";
        answer("cancel");
        EXPECT_EQ(view->confirmationDialog(), nullptr);
        EXPECT_FALSE(view->pendingConfirmation().has_value());
        EXPECT_EQ(rig.service->state(), InputLockState::idle());
        EXPECT_FALSE(rig.service->keyboardLocked() || rig.service->trackpadLocked());
    }
}

TEST_F(DeviceControlViewTest, ConfirmLocksAndUnlockNeedsNoConfirmation)
{
    view->cardButton(InputLockMode::keyboard)->click();
    answer("confirm");
    EXPECT_TRUE(rig.service->keyboardLocked());
    EXPECT_EQ(rig.service->state().kind, Kind::active);
    // The card status updates asynchronously, so it is polled instead of read at once.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return view->cardStatus(InputLockMode::keyboard)->text() == text("status.active");
    }));
    EXPECT_EQ(view->cardStatus(InputLockMode::trackpad)->text(), text("status.inactive"));
    EXPECT_EQ(view->cardButton(InputLockMode::keyboard)->text(), text("device.unlock"));

    // Unlocking happens at once with no dialog, so the status is read without waiting.
    view->cardButton(InputLockMode::keyboard)->click();
    EXPECT_EQ(view->confirmationDialog(), nullptr);
    EXPECT_EQ(rig.service->state(), InputLockState::idle());
    EXPECT_EQ(view->cardStatus(InputLockMode::keyboard)->text(), text("status.inactive"));
    EXPECT_EQ(view->cardButton(InputLockMode::keyboard)->text(), text("device.keyboard.lock"));
}

TEST_F(DeviceControlViewTest, BannerListsExactlyTheMissingPermissions)
{
    struct Case
    {
        bool accessibility;
        bool inputMonitoring;
        QStringList missingLines;
    };
    const QString a = QStringLiteral("• ") + text("device.permission.needAccessibility");
    const QString i = QStringLiteral("• ") + text("device.permission.needInputMonitoring");
    // The banner is a fixed header, one bullet line per missing permission in a set order, then a
    // restart hint; the last case needs both bullet lines.
    const Case cases[] = {{false, true, {a}}, {true, false, {i}}, {false, false, {a, i}}};
    for (const Case &c : cases) {
        // Returns the service to idle between cases, so each click is a new lock request.
        rig.service->unlockAll();
        rig.permissions.accessibility = c.accessibility;
        rig.permissions.inputMonitoring = c.inputMonitoring;
        view->cardButton(InputLockMode::trackpad)->click();
        answer("confirm");
        const QStringList expected = QStringList{text("device.permission.banner")} +
                                     c.missingLines +
                                     QStringList{text("device.permission.restartHint")};
        EXPECT_EQ(view->bannerLines(), expected);
    }
    view->openSettingsButton()->click();
    EXPECT_EQ(settingsOpened, 1);

    // Granted in the meantime: "check again" starts the wanted lock and the banner goes.
    rig.permissions.accessibility = true;
    rig.permissions.inputMonitoring = true;
    // With both permissions granted, check again starts the lock that was last requested, the
    // trackpad one, instead of only clearing the banner.
    view->checkAgainButton()->click();
    EXPECT_EQ(rig.service->state().kind, Kind::active);
    EXPECT_EQ(rig.service->state().mode, InputLockMode::trackpad);
    EXPECT_TRUE(view->bannerLines().isEmpty());
}

TEST_F(DeviceControlViewTest, TapFailureShowsItsTextInRedAndBothCardsInactive)
{
    // Makes the fake tap fail to open, which the service reports as the unavailable state.
    rig.taps->failOpen = true;
    EXPECT_TRUE(view->failureLabel()->isHidden());
    view->cardButton(InputLockMode::keyboard)->click();
    answer("confirm");
    ASSERT_TRUE(
        test::processEventsUntil([&] { return rig.service->state().kind == Kind::unavailable; }));
    EXPECT_FALSE(view->failureLabel()->isHidden());
    EXPECT_EQ(view->failureLabel()->text(), text("device.tap.failed"));
    EXPECT_EQ(view->failureLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(view->cardStatus(InputLockMode::keyboard)->text(), text("status.inactive"));
    EXPECT_EQ(view->cardStatus(InputLockMode::trackpad)->text(), text("status.inactive"));
}

TEST_F(DeviceControlViewTest, CountdownShowsTheTimeLeftAndTicksDown)
{
    // 300 seconds shows as 5:00 once the lock is confirmed.
    rig.config->setDeviceAutoUnlockSeconds(300);
    EXPECT_TRUE(view->countdownLabel()->isHidden());
    view->cardButton(InputLockMode::keyboard)->click();
    answer("confirm");
    const auto expect = [&](const char *remaining) {
        EXPECT_EQ(view->countdownLabel()->text(),
                  L10n::format(text("device.autoUnlock.remaining"),
                               {QString::fromLatin1(remaining)}, kEnglish));
    };
    EXPECT_FALSE(view->countdownLabel()->isHidden());
    expect("5:00");
    rig.scheduler.advance(1s);
    // The test calls updateCountdown after each advance, so the label shows the time left at that
    // moment.
    view->updateCountdown();
    expect("4:59");
    rig.scheduler.advance(1500ms);
    view->updateCountdown();
    expect("4:58"); // 297.5 s left, rounded up
    // 1 s plus 1.5 s plus 298 s is 300.5 s, past the 300 s limit, so the automatic unlock fires
    // and the countdown hides.
    rig.scheduler.advance(298s);
    EXPECT_EQ(rig.service->state(), InputLockState::idle());
    EXPECT_TRUE(view->countdownLabel()->isHidden());
}

// A lock waiting for a held key holds nothing yet, and must not look like it does.
TEST_F(DeviceControlViewTest, ActiveOnlyWhileADeviceIsGrabbed)
{
    // While keys are held the tap has opened but grabs nothing, and the view must show waiting
    // rather than active.
    rig.taps->keysHeld = true;
    view->cardButton(InputLockMode::trackpad)->click();
    answer("confirm");
    // Waits for two ticks of the tap so the waiting state has been reached, then processes events
    // so the view has received it.
    ASSERT_TRUE(rig.taps->waitForTicks(2, 5s));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->cardStatus(InputLockMode::trackpad)->text(),
              text("device.status.waitingForKeys"));
    // The button already offers unlock while waiting, so a pending lock can be cancelled.
    EXPECT_EQ(view->cardButton(InputLockMode::trackpad)->text(), text("device.unlock"));

    rig.taps->keysHeld = false;
    ASSERT_TRUE(test::processEventsUntil([&] {
        return view->cardStatus(InputLockMode::trackpad)->text() == text("status.active");
    }));
    view->cardButton(InputLockMode::trackpad)->click();
    EXPECT_EQ(view->cardStatus(InputLockMode::trackpad)->text(), text("status.inactive"));
}

TEST_F(DeviceControlViewTest, MissingAccessShowsTheBannerBeforeAnyLockIsTried)
{
    // Accessibility is revoked and the view shown again, so the banner must come from the check
    // made when the screen appears, with the service still idle.
    rig.permissions.accessibility = false;
    view->hide();
    view->show();
    EXPECT_EQ(rig.service->state(), InputLockState::idle());
    EXPECT_EQ(view->bannerLines(),
              (QStringList{text("device.permission.banner"),
                           QStringLiteral("• ") + text("device.permission.needAccessibility"),
                           text("device.permission.restartHint")}));

    // Granted while the screen is open: the next poll takes the banner away.
    rig.permissions.accessibility = true;
    // One poll interval is enough for the service to see the grant and clear the banner.
    rig.scheduler.advance(InputLockService::kPermissionPollInterval);
    EXPECT_TRUE(view->bannerLines().isEmpty());
}

TEST_F(DeviceControlViewTest, DeviceListPutsBuiltInFirstAndStoresTheChoice)
{
    // The expected rows show the three flags read as keyboard, pointing and built-in.
    const InputDeviceInfo mouse{QStringLiteral("0003:046d:c077:USB Mouse"),
                                QStringLiteral("USB Mouse"), false, true, false};
    const InputDeviceInfo touchpad{QStringLiteral("0018:06cb:cd8b:Synaptics Touchpad"),
                                   QStringLiteral("Synaptics Touchpad"), false, true, true};
    const InputDeviceInfo keyboard{QStringLiteral("0011:0001:0001:AT keyboard"),
                                   QStringLiteral("AT keyboard"), true, false, true};
    {
        // The fake tap's device list is guarded by its mutex, so it is written under the lock.
        std::lock_guard lock(rig.taps->mutex);
        rig.taps->devices = {mouse, touchpad, keyboard};
    }
    QSignalSpy listed(view.get(), &DeviceControlView::devicesListed);
    view->reloadDevices();
    // Listing finishes asynchronously, and devicesListed marks when the checkboxes exist.
    ASSERT_TRUE(test::processEventsUntil([&] { return listed.count() > 0; }));

    const QString dot = QStringLiteral(" · ");
    QStringList rows;
    for (const QCheckBox *check : view->deviceChecks())
        rows << (check->isChecked() ? "[x] " : "[ ] ") + check->text();
    // Built-in devices come first and start checked, while the external mouse comes last,
    // unchecked.
    EXPECT_EQ(rows, (QStringList{
                        "[x] AT keyboard" + dot + text("device.devices.keyboard") + dot +
                            text("device.devices.builtIn"),
                        "[x] Synaptics Touchpad" + dot + text("device.devices.pointing") + dot +
                            text("device.devices.builtIn"),
                        "[ ] USB Mouse" + dot + text("device.devices.pointing"),
                    }));
    EXPECT_TRUE(rig.config->deviceLockDeviceIds().isEmpty()) << "the default is not a choice";

    // Checking the mouse stores the whole current selection, the two defaults included, in display
    // order.
    view->deviceChecks().at(2)->click();
    EXPECT_EQ(rig.config->deviceLockDeviceIds(), (QStringList{keyboard.id, touchpad.id, mouse.id}));
    // Unchecking the keyboard removes only its id.
    view->deviceChecks().at(0)->click();
    EXPECT_EQ(rig.config->deviceLockDeviceIds(), (QStringList{touchpad.id, mouse.id}));

    view->cardButton(InputLockMode::trackpad)->click();
    answer("confirm");
    // The lock target carries the stored ids, so the chosen devices reach the tap when it opens.
    ASSERT_TRUE(rig.taps->waitUntil([](const auto &c) { return c.openNow == 1; }, 5s));
    EXPECT_EQ(rig.taps->counters().lastTarget,
              (InputLockTarget{InputLockMode::trackpad, {touchpad.id, mouse.id}}));
}

TEST_F(DeviceControlViewTest, OverlayShowsTheCountdownOnlyWhileADeviceIsHeld)
{
    // 90 seconds shows as 1:30 on the overlay.
    rig.config->setDeviceAutoUnlockSeconds(90);
    InputLockOverlay overlay(*rig.service, kEnglish);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    rig.taps->keysHeld = true;
    // Locks through the service directly, with no view and no confirmation involved.
    rig.service->setKeyboardLock(true);
    ASSERT_TRUE(rig.taps->waitForTicks(2, 5s));
    QCoreApplication::processEvents();
    EXPECT_FALSE(overlay.isVisible()) << "shown while nothing was held";

    rig.taps->keysHeld = false;
    ASSERT_TRUE(test::processEventsUntil([&] { return overlay.isVisible(); }));
    EXPECT_EQ(overlay.titleLabel()->text(), text("device.overlay.keyboard"));
    EXPECT_EQ(overlay.countdownLabel()->text(), QStringLiteral("1:30"));
    EXPECT_EQ(overlay.hintLabel()->text(), text("device.overlay.hint"));
    // The clock is advanced and refresh() reads it again: 90 - 31 leaves 59 s, shown as 0:59.
    rig.clock.advance(31s);
    overlay.refresh();
    EXPECT_EQ(overlay.countdownLabel()->text(), QStringLiteral("0:59"));

    rig.service->unlockAll();
    EXPECT_FALSE(overlay.isVisible());
}

TEST(DeviceControlViewFormat, RemainingTime)
{
    // Negative input clamps to 0:00, hours appear only from 3600 s and are never folded into days:
    // 90061 s is 25 h 1 min 1 s.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0:00"},       {9, "0:09"},         {60, "1:00"}, {299, "4:59"},
        {3600, "1:00:00"}, {90061, "25:01:01"}, {-4, "0:00"}};
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(DeviceControlView::formatRemaining(seconds), QString::fromLatin1(expected))
            << seconds;
}

TEST_F(DeviceControlViewTest, PollingRunsOnlyWhileTheScreenIsShown)
{
    // The fixture's constructor showed the view, so polling is already running.
    EXPECT_TRUE(rig.service->isPermissionPolling());
    view->hide();
    EXPECT_FALSE(rig.service->isPermissionPolling());
    view->show();
    EXPECT_TRUE(rig.service->isPermissionPolling());
}

TEST_F(DeviceControlViewTest, NoAutomaticUnlockMeansNoCountdown)
{
    // Zero means no automatic unlock: the lock becomes active but no countdown is shown.
    rig.config->setDeviceAutoUnlockSeconds(0);
    view->cardButton(InputLockMode::trackpad)->click();
    answer("confirm");
    EXPECT_EQ(rig.service->state().kind, Kind::active);
    EXPECT_TRUE(view->countdownLabel()->isHidden());
}

} // namespace
} // namespace norv
