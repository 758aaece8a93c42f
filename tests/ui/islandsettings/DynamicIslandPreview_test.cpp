/*
 * Tests the settings screen's live preview of the island, using an in-memory preferences store
 * with a manual clock and scheduler so that timed steps fire only when a test advances time. Each
 * preview is built from services that share the fixture's configuration, scheduler, clock and
 * reduced-motion flag. The tests check that the preview's canvas height follows the presentation
 * mode and the draft settings, and that the demo plays six modes at even steps paced by the
 * applied animation duration. They also check that the screen's mode chips stay in step with the
 * preview, and that destroying the screen leaves no timers pending.
 */
#include "core/common/L10n.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"
#include "support/TestSupport.h"
#include "ui/islandsettings/DynamicIslandPreview.h"
#include "ui/islandsettings/DynamicIslandSettingsView.h"
#include "ui/islandsettings/IslandSettingSlider.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace norv {
namespace {

using Mode = IslandPresentationMode;
using std::chrono::milliseconds;

const QLocale kEnglish(QStringLiteral("en_US"));

class DynamicIslandPreviewTest : public ::testing::Test
{
protected:
    // Reads the reduced-motion flag through a lambda, so a test can change the fixture field after
    // the preview exists and the next demo step sees the new value.
    DynamicIslandPreview::Services previewServices()
    {
        DynamicIslandPreview::Services services;
        services.island = &island;
        services.scheduler = &scheduler;
        services.clock = &wall;
        services.reduceMotion = [this] { return reduceMotion; };
        // No live services: the preview must work on the configuration alone.
        services.view.loadLiveData = false;
        return services;
    }

    std::unique_ptr<DynamicIslandPreview> makePreview()
    {
        return std::make_unique<DynamicIslandPreview>(previewServices(), kEnglish);
    }

    // Supplies preview services, so the screen creates a preview; without them, screen->preview()
    // stays null, as the last test shows.
    std::unique_ptr<DynamicIslandSettingsView> makeScreen()
    {
        DynamicIslandSettingsView::Services services;
        services.island = &island;
        services.preview = previewServices();
        return std::make_unique<DynamicIslandSettingsView>(std::move(services), kEnglish);
    }

    // Declaration order matters: island binds to *store and scheduler to wall, so each must come
    // after what it refers to.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    test::ManualClock wall;
    test::ManualScheduler scheduler{wall};
    bool reduceMotion = false;
};

TEST_F(DynamicIslandPreviewTest, CanvasHeightFollowsTheModeAndTheDraft)
{
    auto preview = makePreview();
    // Defaults: compact 32 high, expanded 32 + 292 = 324, the nook's dock 54 more.
    const std::pair<Mode, int> cases[] = {
        {Mode::idle, 260},  // 36 + 32 is below the floor
        {Mode::hover, 410}, // 324 + 54 + 32
        {Mode::expanded, 410}, {Mode::music, 410}, {Mode::notification, 356}, // no dock: 324 + 32
        {Mode::mic, 356},
    };
    // Each mode must set the target height, the canvas's minimum height and the inner island
    // view's mode together.
    for (const auto &[mode, height] : cases) {
        preview->setMode(mode);
        EXPECT_EQ(preview->targetCanvasHeight(), height) << toString(mode).toStdString();
        // Not shown: the canvas takes its height at once.
        EXPECT_EQ(preview->canvas()->minimumHeight(), height) << toString(mode).toStdString();
        EXPECT_EQ(preview->islandView()->presentationMode(), mode);
    }

    // The preview shows the draft, also while it waits for the apply button.
    island.setLiveApplyEnabled(false);
    preview->setMode(Mode::hover);
    island.setIslandExpandedHeight(360);
    EXPECT_EQ(preview->targetCanvasHeight(), 32 + 360 + 54 + 32);
    EXPECT_EQ(preview->islandView()->metrics(), IslandLayoutMetrics::preview(island));
    EXPECT_EQ(island.appliedSnapshot().expandedHeight, 292);

    // A huge draft height does not overflow the canvas height.
    island.setIslandExpandedHeight(1e300);
    EXPECT_GE(preview->targetCanvasHeight(), 260);
}

TEST_F(DynamicIslandPreviewTest, WithLiveApplyOffASliderMovesThePreviewButNotTheIsland)
{
    DynamicIslandSettingsView::Services services;
    services.island = &island;
    services.preview = previewServices();
    int applyCalls = 0;
    services.applySettingsChange = [&applyCalls] { ++applyCalls; };
    services.isRunning = [] { return true; };
    DynamicIslandSettingsView screen(std::move(services), kEnglish);
    // Lets the screen finish any setup it queues on the event loop before the test reads its
    // preview.
    QCoreApplication::processEvents();
    ASSERT_NE(screen.preview(), nullptr);
    island.setLiveApplyEnabled(false);
    screen.preview()->setMode(Mode::hover);
    // 410 is the default hover height from the previous test, so the slider below is the only
    // change.
    ASSERT_EQ(screen.preview()->targetCanvasHeight(), 410);

    // The expanded height's slider to its top: 360.
    QSlider *height = screen.slider(QStringLiteral("island.style.expandedHeight"))->slider();
    // The expanded-height range is 160 to 360 in steps of 4, so the top position is 50 and stores
    // 160 + 50 * 4 = 360.
    height->setValue(height->maximum());
    EXPECT_EQ(screen.preview()->targetCanvasHeight(), 32 + 360 + 54 + 32);
    EXPECT_EQ(screen.preview()->islandView()->settings().expandedHeight, 360);
    EXPECT_EQ(island.appliedSnapshot().expandedHeight, 292);
    // A staged draft edit must not call the controller. The apply and revert buttons are enabled
    // because the draft now differs from the applied settings.
    EXPECT_EQ(applyCalls, 0);
    EXPECT_TRUE(screen.applyButton()->isEnabled());
    EXPECT_TRUE(screen.revertButton()->isEnabled());

    // Applying makes it the applied setting, which the island follows.
    screen.applyButton()->click();
    EXPECT_EQ(island.appliedSnapshot().expandedHeight, 360);
    EXPECT_FALSE(screen.applyButton()->isEnabled());
}

TEST_F(DynamicIslandPreviewTest, ShownCanvasMovesAlongTheViewAnimationUnlessMotionIsReduced)
{
    // Runs the same steps once with full motion and once with reduced motion, on a fresh preview
    // each time, because the motion choice is read while the mode changes.
    for (const bool reduce : {false, true}) {
        reduceMotion = reduce;
        auto preview = makePreview();
        preview->show();
        ASSERT_TRUE(test::processEventsUntil([&] { return preview->isVisible(); }));
        preview->setMode(Mode::hover);
        // With reduced motion there is no height animation and the canvas jumps straight to 410.
        // Otherwise it gets there only as the animation runs on the event loop.
        EXPECT_EQ(preview->heightAnimation() != nullptr, !reduce) << "reduce motion " << reduce;
        if (reduce)
            EXPECT_EQ(preview->canvas()->minimumHeight(), 410);
        else
            EXPECT_TRUE(test::processEventsUntil(
                [&] { return preview->canvas()->minimumHeight() == 410; }));
    }
}

TEST_F(DynamicIslandPreviewTest, ShowsTheDraftNotInteractiveWithTheCaption)
{
    auto preview = makePreview();
    const DynamicIslandViewServices &view = preview->islandView()->services();
    // The inner view is shown for display only: it does not take input, still shows nook controls
    // and animates its own size rather than being sized by the host.
    EXPECT_FALSE(view.interactive);
    EXPECT_TRUE(view.nookControlsEnabled);
    EXPECT_TRUE(view.loadLiveData);
    EXPECT_TRUE(view.animatesSizeChanges);
    EXPECT_FALSE(view.sizedByHost);
    EXPECT_EQ(view.islandConfig, &island);
    EXPECT_EQ(preview->caption()->text(),
              L10n::tr(QStringLiteral("island.preview.caption"), kEnglish));

    // The corner radius reaches the preview while live apply is off, so the preview reads the
    // draft.
    island.setLiveApplyEnabled(false);
    island.setIslandCornerRadius(12);
    EXPECT_EQ(preview->islandView()->settings().cornerRadius, 12);
}

TEST_F(DynamicIslandPreviewTest, DemoStepFollowsAppliedDurationAndReduceMotion)
{
    // Without reduced motion, the expected values are the duration plus 0.45 s: 0.32 gives 0.77
    // and 0.8 gives 1.25. A negative or NaN duration falls back to 0.45.
    EXPECT_DOUBLE_EQ(DynamicIslandPreview::demoStepFor(0.32, false), 0.77);
    EXPECT_DOUBLE_EQ(DynamicIslandPreview::demoStepFor(0.32, true), 0.46);
    EXPECT_DOUBLE_EQ(DynamicIslandPreview::demoStepFor(-1, false), 0.45);
    EXPECT_DOUBLE_EQ(DynamicIslandPreview::demoStepFor(std::nan(""), false), 0.45);

    auto preview = makePreview();
    EXPECT_DOUBLE_EQ(preview->demoStep(), 0.77);
    // A staged duration does not pace the demo until it is applied.
    island.setLiveApplyEnabled(false);
    island.setIslandAnimationDuration(0.8);
    EXPECT_DOUBLE_EQ(preview->demoStep(), 0.77);
    island.applyPendingChanges();
    EXPECT_DOUBLE_EQ(preview->demoStep(), 1.25);
    // The reduced-motion lambda is read on each call, so flipping the field changes the next
    // demoStep without rebuilding the preview.
    reduceMotion = true;
    EXPECT_DOUBLE_EQ(preview->demoStep(), 0.46);
}

struct DemoCase
{
    bool reduceMotion;
    // The demo step in milliseconds: 770 for 0.77 s with full motion and 460 for 0.46 s with
    // reduced motion.
    qint64 stepMs;
};

TEST_F(DynamicIslandPreviewTest, DemoShowsItsSixModesAtMultiplesOfItsStep)
{
    const Mode expected[] = {Mode::idle,     Mode::hover,        Mode::music,
                             Mode::expanded, Mode::notification, Mode::idle};
    for (const DemoCase &demo : {DemoCase{false, 770}, DemoCase{true, 460}}) {
        reduceMotion = demo.reduceMotion;
        auto preview = makePreview();
        // Start away from idle, so that the first step shows a change too.
        preview->setMode(Mode::camera);
        // Step i is due at start + i * stepMs. Step 0 is due at start itself, so it fires on an
        // advance of zero.
        const qint64 start = scheduler.elapsed();
        preview->playExpandDemo();
        // One scheduled step per shown mode; all six are queued as soon as play is pressed.
        EXPECT_EQ(preview->pendingDemoSteps(), 6);
        for (int i = 0; i < 6; ++i) {
            if (i > 0) {
                // A millisecond before its step the previous mode still shows.
                scheduler.advance(milliseconds(start + i * demo.stepMs - 1 - scheduler.elapsed()));
                EXPECT_EQ(preview->mode(), expected[i - 1]) << "before step " << i;
            }
            scheduler.advance(milliseconds(start + i * demo.stepMs - scheduler.elapsed()));
            EXPECT_EQ(preview->mode(), expected[i]) << "step " << i;
            EXPECT_EQ(preview->islandView()->presentationMode(), expected[i]);
        }
        // Once the last idle step has fired, no steps remain queued.
        EXPECT_EQ(preview->pendingDemoSteps(), 0);
    }
}

TEST_F(DynamicIslandPreviewTest, TwoPressesInterleaveAndTheChipsFollow)
{
    auto screen = makeScreen();
    DynamicIslandPreview *preview = screen->preview();
    ASSERT_NE(preview, nullptr);
    std::vector<std::pair<qint64, Mode>> changes;
    // Records the scheduler time of each modeChanged, which fires only when the mode actually
    // changes.
    QObject::connect(preview, &DynamicIslandPreview::modeChanged, preview,
                     [&](Mode mode) { changes.emplace_back(scheduler.elapsed(), mode); });

    screen->playButton()->click();
    scheduler.advance(milliseconds(1000));
    // The second press does not cancel the first run, so both runs' steps, 1000 ms apart, share
    // the scheduler.
    screen->playButton()->click(); // a second run starts at 1000 ms; the first keeps going
    EXPECT_EQ(preview->animationGeneration(), 2);
    scheduler.advance(milliseconds(10000));

    // Run A at 0, 770, … 3850; run B at 1000, 1770, … 4850 (only changes are reported).
    const std::vector<std::pair<qint64, Mode>> expected{
        {770, Mode::hover},         {1000, Mode::idle},     {1540, Mode::music},
        {1770, Mode::hover},        {2310, Mode::expanded}, {2540, Mode::music},
        {3080, Mode::notification}, {3310, Mode::expanded}, {3850, Mode::idle},
        {4080, Mode::notification}, {4850, Mode::idle},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(screen->previewMode(), Mode::idle);
}

TEST_F(DynamicIslandPreviewTest, ChipAndPreviewModeStayBound)
{
    auto screen = makeScreen();
    DynamicIslandPreview *preview = screen->preview();
    ASSERT_NE(preview, nullptr);
    QSignalSpy screenModes(screen.get(), &DynamicIslandSettingsView::previewModeChanged);

    screen->modeChip(Mode::hover)->click();
    EXPECT_EQ(preview->mode(), Mode::hover);
    EXPECT_EQ(preview->targetCanvasHeight(), 410);
    // The selected chip's stylesheet carries 0.18 and each other chip's carries 0.05; the tests
    // use these values to tell them apart.
    EXPECT_TRUE(screen->modeChip(Mode::hover)->styleSheet().contains(QStringLiteral("0.18")));
    EXPECT_TRUE(screen->modeChip(Mode::idle)->styleSheet().contains(QStringLiteral("0.05")));

    // A mode the demo shows lights its chip and is the screen's preview mode.
    preview->setMode(Mode::notification);
    EXPECT_EQ(screen->previewMode(), Mode::notification);
    EXPECT_TRUE(
        screen->modeChip(Mode::notification)->styleSheet().contains(QStringLiteral("0.18")));
    EXPECT_TRUE(screen->modeChip(Mode::hover)->styleSheet().contains(QStringLiteral("0.05")));
    // One signal from the chip click and one from the direct setMode.
    EXPECT_EQ(screenModes.count(), 2);
}

TEST_F(DynamicIslandPreviewTest, PendingStepsAreCancelledWithThePreview)
{
    auto screen = makeScreen();
    screen->playButton()->click();
    screen->playButton()->click();
    // Two presses queue 6 demo steps each.
    EXPECT_EQ(screen->preview()->pendingDemoSteps(), 12);
    screen.reset();
    // Neither the demo nor the preview clock leaves a timer behind.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    scheduler.advance(milliseconds(10000));
}

TEST_F(DynamicIslandPreviewTest, ScreenWithoutPreviewServicesKeepsAnEmptySlot)
{
    DynamicIslandSettingsView::Services services;
    services.island = &island;
    DynamicIslandSettingsView screen(std::move(services), kEnglish);
    EXPECT_EQ(screen.preview(), nullptr);
    // With no preview, the chip still records the selected mode on the screen.
    screen.modeChip(Mode::music)->click();
    EXPECT_EQ(screen.previewMode(), Mode::music);
}

} // namespace
} // namespace norv
