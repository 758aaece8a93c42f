/*
 * Checks how the compact island decides what to show, and what each decision puts on screen. The
 * first test applies small changes to one quiet baseline and expects CompactFocus::choose to
 * return the first matching rule in a fixed priority. The second runs similar inputs through
 * IslandPillContent::of and checks the symbols, widgets, artwork and focus capsule for each kind.
 * The remaining tests pin the capsule's time text, progress fraction and session-total fallbacks.
 * They also check which content IslandModeContent::of builds for each presentation mode, and when
 * a notification banner's own text replaces the generic one.
 */
#include "core/island/presentation/CompactFocus.h"
#include "core/island/presentation/IslandModeContent.h"
#include "core/island/presentation/IslandPillContent.h"

#include <gtest/gtest.h>

using namespace norv;
using Kind = CompactFocus::Kind;

namespace {

// An explicit locale keeps labels, percentages and fallback texts the same on every machine, so
// the string comparisons do not depend on the host's language.
const QLocale kEnglish(QStringLiteral("en_US"));

// Builds a persistent activity whose id is the kind's string form, so two activities of the same
// kind get the same id. The symbol goes into iconName, which the pill and mode tests later expect
// back as their symbol.
IslandActivity activity(IslandActivityKind kind, const QString &title, const QString &symbol)
{
    IslandActivity a;
    a.id = toString(kind);
    a.kind = kind;
    a.title = title;
    a.iconName = symbol;
    a.isPersistent = true;
    return a;
}

/** Nothing plays, no activity, no focus; widgets time and cpu only. */
IslandCompactInput quiet()
{
    IslandCompactInput input;
    DynamicIslandSettingsSnapshot &s = input.settings;
    s.widgetShowsTime = true;
    s.widgetShowsCPU = true;
    // Every other widget is switched off explicitly, so the metrics strip holds exactly the two
    // widgets that the pill test counts.
    s.widgetShowsDate = s.widgetShowsRAM = s.widgetShowsDisk = s.widgetShowsBattery = false;
    s.widgetShowsNetwork = s.widgetShowsTemperature = s.widgetShowsMusic = false;
    input.timeString = QStringLiteral("09:05");
    // The pill test expects this to print as "12%", so the fraction is dropped rather than shown.
    input.dashboard.cpu.totalUsage = 12.4;
    return input;
}

} // namespace

TEST(CompactFocus, FirstMatchingRuleWins)
{
    const IslandActivity mic =
        activity(IslandActivityKind::microphone, QStringLiteral("Microphone in use"),
                 QStringLiteral("audio-input-microphone"));
    // Each case carries a name for SCOPED_TRACE, a change applied to a fresh quiet() input, and
    // the kind that choose() must return.
    struct Case
    {
        const char *name;
        std::function<void(IslandCompactInput &)> set;
        Kind expected;
    };
    // Taken together, the cases imply this order: focus with media, then focus, then media, then a
    // system activity such as the microphone, then metrics. The rest capsule is used when metrics
    // events are off or no widget flag is on.
    const std::vector<Case> cases{
        {"nothing going on, metrics on", [](IslandCompactInput &) {}, Kind::metrics},
        {"nothing going on, metrics off",
         [](IslandCompactInput &i) { i.settings.eventSystemMetricsEnabled = false; },
         Kind::restCapsule},
        {"no widget switched on",
         [](IslandCompactInput &i) {
             // Metrics events stay on but no widget flag is set, which is expected to fall to the
             // rest capsule rather than an empty metrics strip.
             i.settings.widgetShowsTime = i.settings.widgetShowsCPU = false;
         },
         Kind::restCapsule},
        {"focus running and music playing",
         [](IslandCompactInput &i) {
             i.focusRunning = true;
             i.focusRemainingSeconds = 600;
             i.isPlaying = true;
             i.title = QStringLiteral("Song");
         },
         Kind::focusAndMedia},
        {"focus running, paused with no title and no media activity",
         [](IslandCompactInput &i) {
             i.focusRunning = true;
             // With no title, no playback and no media activity, the media half is absent, so
             // focus is chosen alone.
             i.focusRemainingSeconds = 600;
         },
         Kind::focus},
        {"focus running at 0 remaining still counts",
         [](IslandCompactInput &i) {
             i.focusRunning = true;
             // Zero remaining seconds is a present value, not an absent one, so focus still
             // counts; only a missing remaining time drops it.
             i.focusRemainingSeconds = 0;
         },
         Kind::focus},
        {"focus running without a remaining time does not count",
         [](IslandCompactInput &i) { i.focusRunning = true; }, Kind::metrics},
        {"paused track with a title is media",
         [](IslandCompactInput &i) { i.title = QStringLiteral("Song"); }, Kind::media},
        {"an empty title is not media", [](IslandCompactInput &i) { i.title = QString(); },
         Kind::metrics},
        {"a media activity alone is media",
         [](IslandCompactInput &i) { i.hasMediaActivity = true; }, Kind::media},
        {"media with the media events off falls through",
         [](IslandCompactInput &i) {
             i.isPlaying = true;
             // Playing alone would make this media, but with media events off that rule is skipped
             // and metrics is chosen.
             i.settings.eventMediaEnabled = false;
         },
         Kind::metrics},
        {"microphone alone", [&](IslandCompactInput &i) { i.dominantActivity = mic; },
         Kind::systemActivity},
        {"media wins over the microphone",
         [&](IslandCompactInput &i) {
             // The microphone stays the dominant activity while a track plays, yet media is
             // expected to outrank it.
             i.dominantActivity = mic;
             i.isPlaying = true;
         },
         Kind::media},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh baseline, so no change leaks into the next case.
        IslandCompactInput input = quiet();
        c.set(input);
        // Kinds are compared through toString, so a failed expectation prints names rather than
        // raw enum values.
        EXPECT_EQ(toString(CompactFocus::choose(input).kind), toString(c.expected));
    }
}

TEST(IslandPillContent, ShowsWhatEachFocusNeeds)
{
    IslandCompactInput input = quiet();

    // Time and cpu widgets with system metrics on: the widgets in the stored order.
    IslandPillContent pill = IslandPillContent::of(input, kEnglish);
    // quiet() sets the time flag before the CPU flag, yet CPU comes first here, so the strip's
    // order does not follow the flag order.
    ASSERT_EQ(pill.widgets.size(), 2);
    EXPECT_EQ(pill.widgets[0].label, QStringLiteral("CPU"));
    EXPECT_EQ(pill.widgets[0].value, QStringLiteral("12%"));
    EXPECT_EQ(pill.widgets[1].value, QStringLiteral("09:05"));

    // With them off: the rest capsule's two symbols.
    input.settings.eventSystemMetricsEnabled = false;
    pill = IslandPillContent::of(input, kEnglish);
    // The rest capsule uses fixed symbols and opacities and carries no widgets.
    EXPECT_EQ(pill.leadingSymbol, QStringLiteral("starred"));
    EXPECT_DOUBLE_EQ(pill.leadingOpacity, 0.85);
    EXPECT_EQ(pill.trailingSymbol, QStringLiteral("view-more"));
    EXPECT_DOUBLE_EQ(pill.trailingOpacity, 0.75);
    EXPECT_TRUE(pill.widgets.isEmpty());

    // Microphone in use, nothing playing, no focus.
    input = quiet();
    input.dominantActivity =
        activity(IslandActivityKind::microphone, QStringLiteral("Microphone in use"),
                 QStringLiteral("audio-input-microphone"));
    pill = IslandPillContent::of(input, kEnglish);
    // The dominant activity's iconName and title pass straight through to the pill.
    EXPECT_EQ(pill.leadingSymbol, QStringLiteral("audio-input-microphone"));
    EXPECT_EQ(pill.title, QStringLiteral("Microphone in use"));

    // Media: 24-point art off a notch, 28 on one; the waveform moves only while playing.
    input = quiet();
    input.title = QStringLiteral("Song");
    pill = IslandPillContent::of(input, kEnglish);
    EXPECT_TRUE(pill.showsArtwork && pill.showsWaveform);
    EXPECT_DOUBLE_EQ(pill.artworkSide, 24);
    // A paused track still shows the waveform, but not animated.
    EXPECT_FALSE(pill.waveformActive);
    input.isPlaying = true;
    input.integratesNotch = true;
    pill = IslandPillContent::of(input, kEnglish);
    EXPECT_DOUBLE_EQ(pill.artworkSide, 28);
    EXPECT_TRUE(pill.waveformActive);

    // Focus and media: capsule with the session total, and the art without the waveform.
    input.focusRunning = true;
    input.focusRemainingSeconds = 125;
    input.focusSessionTotalSeconds = 1500;
    // A title together with playback makes both halves present, so focus and media share the pill.
    pill = IslandPillContent::of(input, kEnglish);
    EXPECT_EQ(pill.focus.kind, Kind::focusAndMedia);
    ASSERT_TRUE(pill.capsule);
    // 125 seconds print as 02:05, and the capsule keeps the session total for its progress.
    EXPECT_EQ(pill.capsule->timeText(), QStringLiteral("02:05"));
    EXPECT_EQ(pill.capsule->totalSeconds, 1500);
    EXPECT_TRUE(pill.showsArtwork);
    EXPECT_FALSE(pill.showsWaveform);

    // Metrics with no widget left to show: an empty strip with its accessible name.
    input = quiet();
    input.settings.widgetShowsCPU = false;
    // Battery is the only flag on, but the baseline dashboard has no battery reading. The kind
    // therefore stays metrics while the strip ends up empty, unlike the case where every flag is
    // off.
    input.settings.widgetShowsBattery = true;
    input.settings.widgetShowsTime = false;
    input.settings.widgetOrder = {QStringLiteral("battery")};
    pill = IslandPillContent::of(input, kEnglish);
    EXPECT_EQ(pill.focus.kind, Kind::metrics);
    EXPECT_TRUE(pill.widgets.isEmpty());
    EXPECT_EQ(pill.accessibleName, QStringLiteral("Dynamic Island"));
}

TEST(IslandFocusCompactCapsule, TimeTextProgressAndSessionTotal)
{
    struct Case
    {
        qint64 remaining, total;
        const char *text;
        double progress;
    };
    // 125 left of 1500 gives progress (1500 - 125) / 1500. 3700 left of 3600 prints 61:40, with
    // minutes running past 60, and its progress is clamped to 0. A zero total gives progress 0. A
    // negative remaining time shows 00:00 with full progress.
    for (const Case &c : std::vector<Case>{{125, 1500, "02:05", 1375.0 / 1500},
                                           {0, 60, "00:00", 1},
                                           {1500, 1500, "25:00", 0},
                                           {3700, 3600, "61:40", 0},
                                           {30, 0, "00:30", 0},
                                           {-5, 60, "00:00", 1}}) {
        SCOPED_TRACE(c.text);
        const IslandFocusCompactCapsule capsule{c.remaining, c.total};
        EXPECT_EQ(capsule.timeText(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(capsule.progress(), c.progress);
    }
    // A positive total is kept as given. With none, the minutes argument times 60 is used (25
    // gives 1500), and 60 seconds when minutes is zero too.
    EXPECT_EQ(IslandFocusCompactCapsule::sessionTotal(900, 25), 900);
    EXPECT_EQ(IslandFocusCompactCapsule::sessionTotal(0, 25), 1500);
    EXPECT_EQ(IslandFocusCompactCapsule::sessionTotal(0, 0), 60);
}

TEST(IslandModeContent, EachModeHasItsContent)
{
    // One microphone and one media activity, so the activity list is expected to hold exactly two
    // rows.
    const QList<IslandActivity> persistent{
        activity(IslandActivityKind::microphone, QStringLiteral("Microphone in use"),
                 QStringLiteral("audio-input-microphone")),
        activity(IslandActivityKind::media, QStringLiteral("Song"),
                 QStringLiteral("audio-x-generic"))};
    using C = IslandModeContent::Kind;
    struct Case
    {
        IslandPresentationMode mode;
        C kind;
        const char *symbol;
        const char *title;
    };
    for (const Case &c : std::vector<Case>{
             {IslandPresentationMode::idle, C::compactPill, "", ""},
             {IslandPresentationMode::hover, C::nook, "", ""},
             {IslandPresentationMode::expanded, C::nook, "", ""},
             {IslandPresentationMode::music, C::nook, "", ""},
             {IslandPresentationMode::mic, C::deviceCard, "audio-input-microphone", "Microphone"},
             {IslandPresentationMode::camera, C::deviceCard, "camera-web", "Camera"},
             {IslandPresentationMode::headphones, C::deviceCard, "audio-headphones", "Headphones"},
             {IslandPresentationMode::notification, C::notificationCard,
              "preferences-system-notifications", "New notification"},
             {IslandPresentationMode::multiple, C::activityList, "", ""}}) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        const IslandModeContent content =
            IslandModeContent::of(c.mode, kEnglish, false, persistent, std::nullopt, true);
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(content.title, QString::fromUtf8(c.title));
        // Only the activity list carries rows, one per persistent activity; every other kind has
        // none.
        EXPECT_EQ(content.rows.size(), c.kind == C::activityList ? 2 : 0);
    }
    EXPECT_TRUE(
        IslandModeContent::of(IslandPresentationMode::idle, kEnglish, true, {}, std::nullopt, true)
            .floatingBelowNotch);
}

TEST(IslandModeContent, NotificationCardShowsTheBannerOnlyInTheLiveIsland)
{
    IslandActivity banner =
        activity(IslandActivityKind::notification, QStringLiteral("Memory freed"),
                 QStringLiteral("preferences-system-notifications"));
    banner.subtitle = QStringLiteral("1.2 GB reclaimed");
    const auto mode = IslandPresentationMode::notification;

    // In the live island, a notification banner supplies the title from its title and the body
    // from its subtitle.
    IslandModeContent live = IslandModeContent::of(mode, kEnglish, false, {}, banner, true);
    EXPECT_EQ(live.title, QStringLiteral("Memory freed"));
    EXPECT_EQ(live.body, QStringLiteral("1.2 GB reclaimed"));

    const IslandModeContent preview =
        IslandModeContent::of(mode, kEnglish, false, {}, banner, false);
    EXPECT_EQ(preview.title, QStringLiteral("New notification"));
    EXPECT_EQ(preview.body, QStringLiteral("Notifications from Norv appear here."));

    const IslandModeContent none =
        IslandModeContent::of(mode, kEnglish, false, {}, std::nullopt, true);
    EXPECT_EQ(none.title, QStringLiteral("New notification"));

    // A device banner (an output that appeared) is not the notification being shown.
    banner.kind = IslandActivityKind::audioDevice;
    EXPECT_EQ(IslandModeContent::of(mode, kEnglish, false, {}, banner, true).title,
              QStringLiteral("New notification"));
}
