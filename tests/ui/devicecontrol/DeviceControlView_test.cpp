#include "unit/devicecontrol/DeviceControlTestRig.h"

#include "core/common/L10n.h"
#include "support/TestSupport.h"
#include "ui/devicecontrol/DeviceControlView.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace norv {
namespace {

using namespace std::chrono_literals;
using Kind = InputLockState::Kind;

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
        view = std::make_unique<DeviceControlView>(*rig.service, kEnglish,
                                                   [this] { ++settingsOpened; });
        view->resize(900, 800);
        view->show();
    }
    ~DeviceControlViewTest() override { view.reset(); }

    void answer(const char *button)
    {
        QMessageBox *dialog = view->confirmationDialog();
        ASSERT_NE(dialog, nullptr);
        auto *choice = dialog->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(choice, nullptr);
        choice->click();
        QCoreApplication::processEvents();
    }

    devicetest::DeviceControlRig rig;
    std::unique_ptr<DeviceControlView> view;
    int settingsOpened = 0;
};

TEST_F(DeviceControlViewTest, LockingAsksFirstAndCancelLeavesEverythingUnlocked)
{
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
    EXPECT_EQ(view->cardStatus(InputLockMode::keyboard)->text(), text("status.active"));
    EXPECT_EQ(view->cardStatus(InputLockMode::trackpad)->text(), text("status.inactive"));
    EXPECT_EQ(view->cardButton(InputLockMode::keyboard)->text(), text("device.unlock"));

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
    const Case cases[] = {{false, true, {a}}, {true, false, {i}}, {false, false, {a, i}}};
    for (const Case &c : cases) {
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
    view->checkAgainButton()->click();
    EXPECT_EQ(rig.service->state().kind, Kind::active);
    EXPECT_EQ(rig.service->state().mode, InputLockMode::trackpad);
    EXPECT_TRUE(view->bannerLines().isEmpty());
}

TEST_F(DeviceControlViewTest, TapFailureShowsItsTextInRedAndBothCardsInactive)
{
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
    view->updateCountdown();
    expect("4:59");
    rig.scheduler.advance(1500ms);
    view->updateCountdown();
    expect("4:58"); // 297.5 s left, rounded up
    rig.scheduler.advance(298s);
    EXPECT_EQ(rig.service->state(), InputLockState::idle());
    EXPECT_TRUE(view->countdownLabel()->isHidden());
}

TEST(DeviceControlViewFormat, RemainingTime)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0:00"},       {9, "0:09"},         {60, "1:00"}, {299, "4:59"},
        {3600, "1:00:00"}, {90061, "25:01:01"}, {-4, "0:00"}};
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(DeviceControlView::formatRemaining(seconds), QString::fromLatin1(expected))
            << seconds;
}

TEST_F(DeviceControlViewTest, PollingRunsOnlyWhileTheScreenIsShown)
{
    EXPECT_TRUE(rig.service->isPermissionPolling());
    view->hide();
    EXPECT_FALSE(rig.service->isPermissionPolling());
    view->show();
    EXPECT_TRUE(rig.service->isPermissionPolling());
}

TEST_F(DeviceControlViewTest, NoAutomaticUnlockMeansNoCountdown)
{
    rig.config->setDeviceAutoUnlockSeconds(0);
    view->cardButton(InputLockMode::trackpad)->click();
    answer("confirm");
    EXPECT_EQ(rig.service->state().kind, Kind::active);
    EXPECT_TRUE(view->countdownLabel()->isHidden());
}

} // namespace
} // namespace norv
