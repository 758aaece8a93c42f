/*
 * Drives DynamicIslandView on a fixture of real island services over in-memory preferences, a
 * manual clock and scheduler, and fake now-playing and monitor readers, then inspects its renders
 * and state. The tests cover what each presentation mode draws inside the card, the shape fused
 * with a notch, which settings and mode a live or preview view follows, how hover and taps are
 * routed, and the animations on mode and nook-section changes. The fixture fixes the chrome colour
 * at full opacity so pixel checks can tell chrome from content. The last test writes pictures only
 * when an environment variable names a folder.
 */
#include "core/common/L10n.h"
#include "core/island/IslandAnimationPolicy.h"
#include "core/island/IslandStateManager.h"
#include "core/island/data/events/DynamicIslandStateManager.h"
#include "core/island/data/events/IslandSystemEventViewModel.h"
#include "core/island/data/media/NowPlayingSource.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/island/presentation/IslandClock.h"
#include "core/monitor/SystemMonitorService.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"
#include "support/TestSupport.h"
#include "ui/island/DynamicIslandView.h"
#include "ui/island/nook/IslandNookDockView.h"
#include "ui/island/nook/IslandNookPanelHost.h"
#include "ui/island/presentation/IslandArtworkProcessor.h"
#include "unit/monitor/MonitorFakes.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace norv;

namespace {

// Now-playing source whose title and playing flag come from the test; refresh only counts calls,
// so tests can see when a view asks for fresh data.
class FakeNowPlaying final : public NowPlayingSource
{
public:
    std::optional<QString> title() const override { return m_title; }
    std::optional<QString> artist() const override { return std::nullopt; }
    bool isPlaying() const override { return m_playing; }
    void refresh() override { ++refreshes; }

    void set(std::optional<QString> title, bool playing)
    {
        // Both values are stored before the change signal is emitted, so listeners already read
        // the new title and playing state.
        m_title = std::move(title);
        m_playing = playing;
        emit islandNowPlayingDidChange();
    }

    int refreshes = 0;

private:
    std::optional<QString> m_title;
    bool m_playing = false;
};

// The fixture writes this colour into the settings; isChrome and contentPixels compare rendered
// pixels against it.
const QColor kChrome = QColor::fromRgbF(0.2f, 0.4f, 0.6f);

// Metrics with no notch; with these the idle chrome measures 240 by 32 and the mic card 620 by
// 292, as the animation test asserts.
IslandLayoutMetrics plainMetrics()
{
    return IslandLayoutMetrics({240, 32}, std::nullopt, {620, 292}, false, 0, std::nullopt, 0);
}

IslandLayoutMetrics notchMetrics()
{
    // Metrics fused with a notch, used to get a card with square top corners whose texts start
    // below the notch band.
    return IslandLayoutMetrics({200, 32}, 268.0, {620, 324}, true, 32, 292.0, 0);
}

IslandActivity activity(const QString &id, IslandActivityKind kind, const QString &title,
                        const QString &symbol, std::optional<QString> subtitle = std::nullopt)
{
    IslandActivity a;
    a.id = id;
    a.kind = kind;
    a.title = title;
    a.subtitle = std::move(subtitle);
    a.iconName = symbol;
    // Every kind except notification is marked persistent, so microphone and camera activities can
    // go through upsertPersistent.
    a.isPersistent = kind != IslandActivityKind::notification;
    return a;
}

QImage render(QWidget &view)
{
    // Starting from transparent means anything the view leaves unpainted keeps alpha 0, which the
    // corner and outside-the-card checks rely on.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

bool isChrome(const QColor &c)
{
    // Accepts only fully opaque pixels within one unit per channel of kChrome, allowing for
    // rounding of the float colour into 8-bit channels.
    return c.alpha() == 255 && std::abs(c.red() - kChrome.red()) <= 1 &&
           std::abs(c.green() - kChrome.green()) <= 1 && std::abs(c.blue() - kChrome.blue()) <= 1;
}

/** Opaque pixels inside `rect` clearly unlike the chrome: the content drawn on it. */
int contentPixels(const QImage &image, const QRectF &rect)
{
    int count = 0;
    // Clipping to the image keeps every pixel read in range when a card rect reaches past the
    // view.
    const QRect r = rect.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when it is opaque and its summed channel distance from the chrome is
            // over 90, so antialiased edges close to the chrome colour are left out.
            if (c.alpha() == 255 && std::abs(c.red() - kChrome.red()) +
                                            std::abs(c.green() - kChrome.green()) +
                                            std::abs(c.blue() - kChrome.blue()) >
                                        90)
                ++count;
        }
    return count;
}

// Members are declared in the order they depend on each other, since each is built from those
// above it: the configuration reads the store, the scheduler runs on the manual clock, the state
// manager uses the scheduler and the policy, and the monitor wraps the fake readers.
struct DynamicIslandViewTest : ::testing::Test
{
    const QLocale english{QStringLiteral("en_US")};
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration configuration{*store};
    test::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 41), Qt::LocalTime)};
    test::ManualScheduler scheduler{clock};
    // The animation policy reads the applied snapshot, not the draft the tests edit.
    IslandAnimationPolicy policy{[this] { return configuration.appliedSnapshot(); }};
    IslandStateManager state{scheduler, policy, [] { return 4.0; }};
    IslandSystemEventViewModel events;
    DynamicIslandStateManager activities{events, state, clock};
    IslandNookStore nook{*store, scheduler};
    IslandClock islandClock{clock, scheduler, english, false};
    FakeNowPlaying nowPlaying;
    test::FakeReader reader;
    test::FakeSensors smc;
    SystemMonitorService monitor{reader, smc, scheduler};
    // reduceMotion, taps and hovers are read or written through the callbacks that services()
    // hands to each view.
    bool reduceMotion = false;
    int taps = 0;
    QList<bool> hovers;

    DynamicIslandViewTest()
    {
        // Fixes the chrome at kChrome with full background opacity and no liquid glass, so the
        // rendered chrome matches the colour the pixel checks expect.
        edit([](DynamicIslandSettingsSnapshot &s) {
            s.chromeRed = 0.2;
            s.chromeGreen = 0.4;
            s.chromeBlue = 0.6;
            s.backgroundOpacity = 1;
            s.liquidGlassEnabled = false;
        });
    }

    void edit(const std::function<void(DynamicIslandSettingsSnapshot &)> &change)
    {
        // Reads the draft, applies the change and writes it back; whether the edit also reaches
        // the applied settings depends on the configuration's live apply, which one test turns
        // off.
        DynamicIslandSettingsSnapshot s = configuration.draftSnapshot();
        change(s);
        configuration.setDraftSnapshot(s);
    }

    // The interactive flag also switches the nook controls on or off; the metrics are captured by
    // value, so each view keeps the metrics it was built with.
    DynamicIslandViewServices services(bool interactive, IslandLayoutMetrics metrics)
    {
        DynamicIslandViewServices s;
        s.clock = &islandClock;
        s.monitor = &monitor;
        s.nowPlaying = &nowPlaying;
        s.islandConfig = &configuration;
        s.systemEvents = &events;
        s.activityState = &activities;
        s.nookStore = &nook;
        s.reduceMotion = [this] { return reduceMotion; };
        s.metrics = [metrics] { return metrics; };
        s.interaction = &state;
        s.interactive = interactive;
        s.nookControlsEnabled = interactive;
        s.onTap = [this] { ++taps; };
        s.onHoverChanged = [this](bool inside) { hovers << inside; };
        s.wallClock = &clock;
        s.locale = english;
        return s;
    }

    std::unique_ptr<DynamicIslandView> preview(IslandPresentationMode mode,
                                               IslandLayoutMetrics metrics = plainMetrics())
    {
        // A non-interactive preview of the given mode, sized 700 by 420 and shown so it lays out
        // before rendering; the spare room leaves space for the dock under the card and for the
        // probes near the bottom-left corner.
        DynamicIslandViewServices s = services(false, metrics);
        s.mode = mode;
        auto view = std::make_unique<DynamicIslandView>(s);
        view->resize(700, 420);
        view->show();
        return view;
    }
};

} // namespace

TEST_F(DynamicIslandViewTest, EachModeDrawsItsContentOnTheChromeInsideTheClipShape)
{
    activities.upsertPersistent(
        activity(islandActivityID::microphone(), IslandActivityKind::microphone,
                 QStringLiteral("Microphone in use"), QStringLiteral("audio-input-microphone")));
    activities.upsertPersistent(activity(
        islandActivityID::camera(), IslandActivityKind::camera, QStringLiteral("Camera in use"),
        QStringLiteral("camera-web"), QStringLiteral("Video call")));
    // With reduced motion, mode changes jump straight to their end state, so each render shows the
    // final card with no animation in progress.
    reduceMotion = true;

    struct Case
    {
        IslandPresentationMode mode;
        IslandModeContent::Kind kind;
        QString symbol;
    };
    // Each mode is paired with the content kind and symbol it should show; modes without a symbol
    // expect an empty string.
    const QList<Case> cases{
        {IslandPresentationMode::idle, IslandModeContent::Kind::compactPill, {}},
        {IslandPresentationMode::hover, IslandModeContent::Kind::nook, {}},
        {IslandPresentationMode::expanded, IslandModeContent::Kind::nook, {}},
        {IslandPresentationMode::mic, IslandModeContent::Kind::deviceCard,
         QStringLiteral("audio-input-microphone")},
        {IslandPresentationMode::camera, IslandModeContent::Kind::deviceCard,
         QStringLiteral("camera-web")},
        {IslandPresentationMode::headphones, IslandModeContent::Kind::deviceCard,
         QStringLiteral("audio-headphones")},
        {IslandPresentationMode::notification, IslandModeContent::Kind::notificationCard,
         QStringLiteral("preferences-system-notifications")},
        {IslandPresentationMode::multiple, IslandModeContent::Kind::activityList, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        auto view = preview(c.mode);
        const IslandModeContent content = view->modeContent();
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.symbol, c.symbol);
        const QImage image = render(*view);
        const QRectF card = view->cardRect();
        // The card must take exactly the size the metrics give for its mode.
        const IslandSize size = plainMetrics().cardSize(c.mode);
        EXPECT_DOUBLE_EQ(card.width(), size.width);
        EXPECT_DOUBLE_EQ(card.height(), size.height);

        // Two pixels below the top edge at the middle, the card shows pure chrome.
        EXPECT_TRUE(
            isChrome(image.pixelColor(QPointF(card.center().x(), card.top() + 2).toPoint())))
            << image.pixelColor(QPointF(card.center().x(), card.top() + 2).toPoint())
                   .name()
                   .toStdString();
        // Capsule and rounded rectangle both leave the very corner clear.
        EXPECT_EQ(image.pixelColor(card.topLeft().toPoint()).alpha(), 0);
        EXPECT_EQ(image.pixelColor(card.bottomRight().toPoint() - QPoint(1, 1)).alpha(), 0);
        // A point near the bottom-left of the view, outside every card, stays transparent.
        EXPECT_EQ(image.pixelColor(2, 415).alpha(), 0);

        if (c.kind == IslandModeContent::Kind::nook) {
            ASSERT_NE(view->panelHost(), nullptr);
            EXPECT_TRUE(view->panelHost()->isVisible());
            EXPECT_TRUE(view->dockView()->isVisible());
            EXPECT_NE(view->panelHost()->currentPanel(), nullptr);
            // The dock's capsule is drawn under the card.
            const QRectF dock(card.left(), card.bottom() + 12, card.width(), 42);
            // Every second pixel across the middle row of a 42-high band 12 below the card is
            // sampled; more than 20 hits mean the dock's capsule was painted there.
            int drawn = 0;
            for (int x = int(dock.left()); x < int(dock.right()); x += 2)
                drawn += image.pixelColor(x, int(dock.center().y())).alpha() > 0;
            EXPECT_GT(drawn, 20);
        } else {
            // Modes other than the nook draw their content straight on the chrome, and any panel
            // host that exists stays hidden.
            EXPECT_GT(contentPixels(image, card), 20);
            if (view->panelHost()) {
                EXPECT_FALSE(view->panelHost()->isVisible());
            }
        }
        if (c.kind == IslandModeContent::Kind::activityList) {
            // The microphone and camera activities upserted at the start give the list two rows,
            // with the camera second.
            ASSERT_EQ(content.rows.size(), 2);
            // Norv's own camera row is worded in the view's language, whatever it carried.
            EXPECT_EQ(content.rows[1].title, QStringLiteral("Camera in use"));
            EXPECT_EQ(content.rows[1].subtitle, QStringLiteral("A camera device is open"));
            // The second row draws too: something below the first row's band.
            EXPECT_GT(
                contentPixels(image, QRectF(card.left(), card.top() + 10 + 34, card.width(), 34)),
                10);
        }
    }
}

TEST_F(DynamicIslandViewTest, FusedWithANotchTheCardHasSquareTopCornersAndTheIdlePillIsACapsule)
{
    reduceMotion = true;
    auto card = preview(IslandPresentationMode::notification, notchMetrics());
    QImage image = render(*card);
    QRectF rect = card->cardRect();
    // Fused with the notch, both top corners are chrome, while the bottom-left corner stays
    // rounded and clear.
    EXPECT_TRUE(isChrome(image.pixelColor(rect.topLeft().toPoint())));
    EXPECT_TRUE(isChrome(image.pixelColor(rect.topRight().toPoint() - QPoint(1, 0))));
    EXPECT_EQ(image.pixelColor(QPoint(int(rect.left()), int(rect.bottom()) - 1)).alpha(), 0);
    // The texts start below the notch band.
    EXPECT_EQ(contentPixels(image, QRectF(rect.left(), rect.top(), rect.width(), 30)), 0);
    EXPECT_GT(contentPixels(image, rect), 20);

    // The idle pill under the same notch metrics stays a capsule: its corner is clear and its top
    // middle is chrome.
    auto idle = preview(IslandPresentationMode::idle, notchMetrics());
    image = render(*idle);
    rect = idle->cardRect();
    EXPECT_EQ(image.pixelColor(rect.topLeft().toPoint()).alpha(), 0);
    EXPECT_TRUE(isChrome(image.pixelColor(QPointF(rect.center().x(), rect.top() + 1).toPoint())));
}

TEST_F(DynamicIslandViewTest, SettingsAndModeComeFromTheAppliedStateOnlyWhenInteractive)
{
    // With live apply off, the draft edit stays out of the applied snapshot, so the live view
    // keeps a radius of 20 while the preview reads the draft's 9.
    configuration.setLiveApplyEnabled(false);
    edit([](DynamicIslandSettingsSnapshot &s) { s.cornerRadius = 9; });
    DynamicIslandView live(services(true, plainMetrics()));
    DynamicIslandViewServices previewServices = services(false, plainMetrics());
    previewServices.mode = IslandPresentationMode::camera;
    DynamicIslandView draft(previewServices);

    EXPECT_DOUBLE_EQ(live.settings().cornerRadius, 20);
    EXPECT_DOUBLE_EQ(draft.settings().cornerRadius, 9);

    EXPECT_EQ(live.presentationMode(), IslandPresentationMode::idle);
    EXPECT_EQ(draft.presentationMode(), IslandPresentationMode::camera);
    // Opening by tap changes the shared state manager; only the interactive view follows it, and
    // the preview keeps the mode it was given.
    state.openFromTap();
    EXPECT_EQ(live.presentationMode(), IslandPresentationMode::expanded);
    EXPECT_EQ(live.modeContent().kind, IslandModeContent::Kind::nook);
    EXPECT_EQ(draft.presentationMode(), IslandPresentationMode::camera);
    draft.setMode(IslandPresentationMode::mic);
    EXPECT_EQ(draft.modeContent().symbol, QStringLiteral("audio-input-microphone"));
    // The live island ignores the preview's mode.
    live.setMode(IslandPresentationMode::mic);
    EXPECT_EQ(live.presentationMode(), IslandPresentationMode::expanded);
}

TEST_F(DynamicIslandViewTest, TheLiveNotificationCardNamesTheBannerAndThePreviewKeepsTheSampleTexts)
{
    DynamicIslandView live(services(true, plainMetrics()));
    DynamicIslandViewServices previewServices = services(false, plainMetrics());
    previewServices.mode = IslandPresentationMode::notification;
    DynamicIslandView sample(previewServices);
    const QString fixedTitle =
        L10n::tr(QStringLiteral("island.preview.notification.title"), english);
    const QString fixedBody = L10n::tr(QStringLiteral("island.preview.notification.body"), english);

    // Queuing a notification switches the live view to notification mode before any banner
    // activity exists.
    state.enqueueNotification(IslandPresentationMode::notification, 4);
    ASSERT_EQ(live.presentationMode(), IslandPresentationMode::notification);
    // No banner yet: the fixed texts.
    EXPECT_EQ(live.modeContent().title, fixedTitle);

    // Once a transient notification activity arrives, the live card takes its title and subtitle
    // as title and body, while the preview keeps the localized sample texts.
    activities.showTransient(activity(
        QStringLiteral("n1"), IslandActivityKind::notification, QStringLiteral("Build finished"),
        QStringLiteral("preferences-system-notifications"), QStringLiteral("All 12 tests passed")));
    EXPECT_EQ(live.modeContent().title, QStringLiteral("Build finished"));
    EXPECT_EQ(live.modeContent().body, QStringLiteral("All 12 tests passed"));
    EXPECT_EQ(sample.modeContent().title, fixedTitle);
    EXPECT_EQ(sample.modeContent().body, fixedBody);
}

TEST_F(DynamicIslandViewTest, AppearanceStartsSamplingAndRefreshesNowPlayingOnlyWithLiveData)
{
    {
        DynamicIslandViewServices s = services(false, plainMetrics());
        // With loadLiveData off, showing the view neither starts the monitor nor refreshes now
        // playing.
        s.loadLiveData = false;
        DynamicIslandView view(s);
        view.show();
        EXPECT_FALSE(monitor.isRunning());
        EXPECT_EQ(nowPlaying.refreshes, 0);
    }
    // Both views share the one monitor and now-playing fake; showing the live one starts sampling
    // and asks for one refresh.
    DynamicIslandView live(services(true, plainMetrics()));
    DynamicIslandView sample(services(false, plainMetrics()));
    live.show();
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(nowPlaying.refreshes, 1);

    // An applied change refreshes now playing once: from the live island, not the preview.
    const int before = nowPlaying.refreshes;
    edit([](DynamicIslandSettingsSnapshot &s) { s.cornerRadius = 14; });
    EXPECT_EQ(nowPlaying.refreshes, before + 1);
    // Stops the sampling that showing the live view started.
    monitor.stop();
}

TEST_F(DynamicIslandViewTest, HoverIsPassedOnOnlyWhenNotInteractiveAndTapsSkipTheNook)
{
    reduceMotion = true;
    // Enter and leave go first to an interactive view and then to a non-interactive one; only the
    // second passes them on, so the list holds exactly one enter and one leave.
    for (bool interactive : {true, false}) {
        DynamicIslandView view(services(interactive, plainMetrics()));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&view, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
    }
    EXPECT_EQ(hovers, (QList<bool>{true, false}));

    auto card = preview(IslandPresentationMode::mic);
    // A click at the card centre reaches onTap once.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, card->cardRect().center().toPoint());
    EXPECT_EQ(taps, 1);
    // Outside the card nothing is tapped.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(3, 410));
    EXPECT_EQ(taps, 1);

    // In the nook the controls take the tap: a dock section is chosen, no card tap.
    DynamicIslandViewServices s = services(false, plainMetrics());
    // This preview shows the nook with its controls on, so clicks go to the dock.
    s.mode = IslandPresentationMode::expanded;
    s.nookControlsEnabled = true;
    DynamicIslandView nookView(s);
    nookView.resize(700, 420);
    nookView.show();
    IslandNookDockView *dock = nookView.dockView();
    ASSERT_NE(dock, nullptr);
    const QPoint target = dock->itemRect(IslandNookSection::calendar).center().toPoint();
    QTest::mouseClick(dock, Qt::LeftButton, {}, target);
    EXPECT_EQ(nook.selectedSection(), IslandNookSection::calendar);
    // A click at the card centre is taken by the nook, so the tap count stays at one.
    QTest::mouseClick(&nookView, Qt::LeftButton, {}, nookView.cardRect().center().toPoint());
    EXPECT_EQ(taps, 1);
}

TEST_F(DynamicIslandViewTest, ModeChangesRunOnTheSpringUnlessMotionIsReducedOrTooShort)
{
    auto view = preview(IslandPresentationMode::idle);
    const QRectF compact = view->chromeRect();
    view->setMode(IslandPresentationMode::mic);
    QVariantAnimation *size = view->animation();
    QVariantAnimation *fade = view->contentAnimation();
    ASSERT_NE(size, nullptr);
    ASSERT_NE(fade, nullptr);
    // Pausing both animations and setting their time by hand gives fixed frames instead of ones
    // driven by the event loop.
    size->pause();
    fade->pause();
    size->setCurrentTime(0);
    fade->setCurrentTime(0);
    // At time zero the chrome still has the compact size and the content is faded out.
    EXPECT_EQ(view->chromeRect(), compact);
    EXPECT_EQ(contentPixels(render(*view), view->cardRect()), 0);

    // A quarter of the way in, the height lies strictly between the pill's and the mic card's 292.
    size->setCurrentTime(size->duration() / 4);
    EXPECT_GT(view->chromeRect().height(), compact.height());
    EXPECT_LT(view->chromeRect().height(), 292);

    size->setCurrentTime(size->duration());
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(view->chromeRect().size(), QSizeF(620, 292));
    EXPECT_DOUBLE_EQ(view->contentOpacity(), 1);
    EXPECT_GT(contentPixels(render(*view), view->cardRect()), 20);

    // A new nook section fades its panel in; the resting nook paints without an effect.
    view->setMode(IslandPresentationMode::expanded);
    // The mode fade is run to its end first, so the panel starts at rest.
    ASSERT_NE(view->contentAnimation(), nullptr);
    view->contentAnimation()->setCurrentTime(view->contentAnimation()->duration());
    ASSERT_NE(view->panelHost(), nullptr);
    QWidget *panelClip = view->panelHost()->parentWidget();
    // At rest the panel's clip widget carries no graphics effect; one is present only while a
    // section fade runs and is gone once it ends.
    EXPECT_EQ(panelClip->graphicsEffect(), nullptr);
    nook.selectSection(IslandNookSection::focus);
    QVariantAnimation *sectionFade = view->contentAnimation();
    ASSERT_NE(sectionFade, nullptr);
    sectionFade->pause();
    sectionFade->setCurrentTime(sectionFade->duration() / 10);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(panelClip->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_GT(effect->opacity(), 0);
    EXPECT_LT(effect->opacity(), 1);
    sectionFade->setCurrentTime(sectionFade->duration());
    EXPECT_EQ(panelClip->graphicsEffect(), nullptr);

    struct Case
    {
        bool reduce;
        double duration;
    };
    // Two cases skip animation, reduced motion with a normal duration and motion allowed with a
    // 0.02 duration: in both the chrome jumps to its final size and no animation object is kept.
    for (const Case &c : {Case{true, 0.32}, Case{false, 0.02}}) {
        reduceMotion = c.reduce;
        edit([&](DynamicIslandSettingsSnapshot &s) { s.animationDuration = c.duration; });
        view->setMode(IslandPresentationMode::idle);
        EXPECT_EQ(view->animation(), nullptr);
        EXPECT_EQ(view->contentAnimation(), nullptr);
        EXPECT_EQ(view->chromeRect().size(), QSizeF(240, 32));
        view->setMode(IslandPresentationMode::mic);
        EXPECT_EQ(view->animation(), nullptr);
    }
}

TEST_F(DynamicIslandViewTest, ThePillFollowsTheActivityStoreAndTheFocusTimer)
{
    reduceMotion = true;
    DynamicIslandView view(services(true, plainMetrics()));
    // A persistent microphone activity makes the pill focus on a system activity with that
    // activity's symbol and title.
    activities.upsertPersistent(
        activity(islandActivityID::microphone(), IslandActivityKind::microphone,
                 QStringLiteral("Microphone in use"), QStringLiteral("audio-input-microphone")));
    IslandPillContent pill = view.pillContent();
    EXPECT_EQ(pill.focus.kind, CompactFocus::Kind::systemActivity);
    EXPECT_EQ(pill.leadingSymbol, QStringLiteral("audio-input-microphone"));
    EXPECT_EQ(pill.title, QStringLiteral("Microphone in use"));

    // Playing media plus a running focus timer switch the pill to focus-and-media; the manual
    // scheduler is not advanced before the check, so the capsule reads 25:00.
    nowPlaying.set(QStringLiteral("Song"), true);
    nook.startFocusTimer();
    pill = view.pillContent();
    EXPECT_EQ(pill.focus.kind, CompactFocus::Kind::focusAndMedia);
    ASSERT_TRUE(pill.capsule.has_value());
    EXPECT_EQ(pill.capsule->timeText(), QStringLiteral("25:00"));
    // Stopping the timer leaves the nook store idle before the fixture is torn down.
    nook.stopFocusTimer();
}

namespace {

/** A wallpaper-like backdrop, so translucency and the clip shape show in the pictures. */
QImage backdrop(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x3a, 0x6f, 0xb0));
    gradient.setColorAt(0.5, QColor(0x8a, 0x5c, 0xa8));
    gradient.setColorAt(1, QColor(0xe0, 0x8a, 0x5a));
    painter.fillRect(image.rect(), gradient);
    // A dark, mostly opaque band over the top 27 rows gives the top of each picture a backdrop
    // unlike the gradient.
    painter.fillRect(QRect(0, 0, size.width(), 27), QColor(20, 20, 24, 235));
    return image;
}

// A synthetic cover, a warm radial gradient with a dark disc in the middle, giving the artwork
// processor varied colours to reduce.
QImage cover()
{
    QImage image(512, 512, QImage::Format_ARGB32);
    QPainter painter(&image);
    QRadialGradient gradient(180, 160, 420);
    gradient.setColorAt(0, QColor(0xf4, 0xc0, 0x4a));
    gradient.setColorAt(1, QColor(0xc0, 0x3a, 0x2e));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(30, 20, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(256, 256), 120, 120);
    return image;
}

} // namespace

// Writes the island's pictures for the documentation when NORV_ISLAND_SCREENSHOT_DIR names a
// folder; skipped otherwise.
TEST_F(DynamicIslandViewTest, WritesScreenshotsWhenAskedTo)
{
    const QString dir = qEnvironmentVariable("NORV_ISLAND_SCREENSHOT_DIR");
    // An unset or empty variable skips the test, so ordinary runs write nothing.
    if (dir.isEmpty())
        GTEST_SKIP() << "NORV_ISLAND_SCREENSHOT_DIR not set";
    reduceMotion = true;
    edit([](DynamicIslandSettingsSnapshot &s) {
        // Starts from default settings rather than the fixture's chrome, so the pictures show the
        // default look with the island on, glass off and four widgets.
        s = DynamicIslandSettingsSnapshot();
        s.dynamicIslandEnabled = true;
        s.liquidGlassEnabled = false;
        s.widgetOrder = {QStringLiteral("time"), QStringLiteral("date"), QStringLiteral("cpu"),
                         QStringLiteral("ram")};
    });
    islandClock.tick();
    // The monitor is refreshed once with the fake's default CPU ticks and again with new ticks and
    // 62 percent used, so the widgets have readings from two samples.
    reader.cpu = test::FakeReader().cpu;
    monitor.refresh();
    reader.cpu = CpuTicks{300, 120, 580, 0};
    reader.setUsedPercent(62);
    monitor.refresh();
    // Twenty-four smoothly varying samples fill the nook's metric history before the monitor
    // section is shot.
    for (int i = 0; i < 24; ++i)
        nook.recordMetricSamples(20 + 15 * std::sin(i / 3.0), 0.55 + 0.05 * std::cos(i / 4.0));

    IslandArtworkProcessor artwork;
    // Builds a fresh view for each picture from the shared fixture, without live data, sized to
    // the mode's metrics plus a margin, then composites its render over the backdrop before
    // saving.
    const auto shoot = [&](const QString &name, IslandPresentationMode mode,
                           IslandLayoutMetrics metrics, bool interactive = false) {
        DynamicIslandViewServices s = services(interactive, metrics);
        s.mode = mode;
        s.artwork = &artwork;
        s.loadLiveData = false;
        DynamicIslandView view(s);
        const IslandSize size = metrics.size(mode);
        view.resize(int(size.width) + 80, int(size.height) + 40);
        view.show();
        // Processing events once lets pending layout and updates land before the render.
        QCoreApplication::processEvents();
        QImage image = backdrop(view.size());
        QPainter painter(&image);
        painter.drawImage(0, 0, render(view));
        painter.end();
        image.save(dir + QStringLiteral("/island-%1.png").arg(name));
    };

    shoot(QStringLiteral("pill-metrics"), IslandPresentationMode::idle, plainMetrics());

    // The artwork is processed off the calling thread, so the test waits until the processor is no
    // longer busy before shooting the media pill.
    artwork.setArtwork(QVariant(cover()));
    test::processEventsUntil([&] { return !artwork.isBusy(); });
    nowPlaying.set(QStringLiteral("Northern Lights"), true);
    shoot(QStringLiteral("pill-media"), IslandPresentationMode::idle, plainMetrics());
    nook.startFocusTimer();
    // Advancing the manual scheduler by 125 seconds makes the focus capsule show time already run.
    scheduler.advance(std::chrono::seconds(125));
    shoot(QStringLiteral("pill-focus-media"), IslandPresentationMode::idle, plainMetrics());
    nowPlaying.set(std::nullopt, false);
    // Clearing the artwork and waiting again makes the focus-only pill draw without a cover.
    artwork.setArtwork(QVariant());
    test::processEventsUntil([&] { return !artwork.isBusy(); });
    shoot(QStringLiteral("pill-focus"), IslandPresentationMode::idle, plainMetrics());
    nook.stopFocusTimer();
    activities.upsertPersistent(
        activity(islandActivityID::microphone(), IslandActivityKind::microphone,
                 QStringLiteral("Microphone in use"), QStringLiteral("audio-input-microphone")));
    shoot(QStringLiteral("pill-microphone"), IslandPresentationMode::idle, plainMetrics());
    shoot(QStringLiteral("mic-card"), IslandPresentationMode::mic, plainMetrics());

    artwork.setArtwork(QVariant(cover()));
    test::processEventsUntil([&] { return !artwork.isBusy(); });
    nowPlaying.set(QStringLiteral("Northern Lights"), true);
    for (IslandNookSection section : {IslandNookSection::monitor, IslandNookSection::music,
                                      IslandNookSection::focus, IslandNookSection::calendar}) {
        nook.selectSection(section);
        shoot(QStringLiteral("nook-%1").arg(toString(section)), IslandPresentationMode::expanded,
              plainMetrics());
    }

    activities.showTransient(activity(QStringLiteral("n1"), IslandActivityKind::notification,
                                      QStringLiteral("Backup finished"),
                                      QStringLiteral("preferences-system-notifications"),
                                      QStringLiteral("1,204 files copied to the NAS")));
    // The transient activity supplies the banner texts and the queued notification gives the
    // interactive shots their notification mode.
    state.enqueueNotification(IslandPresentationMode::notification, 4);
    shoot(QStringLiteral("notification"), IslandPresentationMode::notification, plainMetrics(),
          true);
    shoot(QStringLiteral("notification-notch"), IslandPresentationMode::notification,
          notchMetrics(), true);
    shoot(QStringLiteral("pill-notch"), IslandPresentationMode::idle, notchMetrics());
    // Glass is turned on last, so only the final picture shows it.
    edit([](DynamicIslandSettingsSnapshot &s) { s.liquidGlassEnabled = true; });
    shoot(QStringLiteral("notification-glass"), IslandPresentationMode::notification,
          plainMetrics(), true);
}
