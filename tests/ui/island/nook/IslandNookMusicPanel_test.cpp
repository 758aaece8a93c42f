/*
 * Tests the nook music panel's layout, texts, controls, output list and handling of markup in
 * names. The panel takes music controls (transport, output refresh, default output) and island
 * actions as callbacks. The Calls helper logs each call by name, so a test compares the log with
 * the expected order of calls. The laptop control toggles the audio extras, an output list and an
 * applications tab, whose rows mark the default output.
 */
#include "ui/island/nook/IslandNookMusicPanel.h"

#include "ui/common/InertText.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace norv;

namespace {

/** Records every call the panel makes into the transport, the audio service and the desktop. */
struct Calls
{
    // Calls are appended in the order made, so a test can check order as well as presence.
    QStringList log;
    IslandMusicControls controls()
    {
        // By position: skip backward, play or pause, skip forward, refresh outputs, and set the
        // default output by device id.
        return {[this] { log << "skipBackward"; }, [this] { log << "togglePlayPause"; },
                [this] { log << "skipForward"; }, [this] { log << "refreshOutputs"; },
                [this](quint32 id) { log << QStringLiteral("setDefaultOutput %1").arg(id); }};
    }
    IslandNookActions actions()
    {
        // Only the first action (bring forward) and the third (open the music player) are filled.
        return {
            [this] { log << "bringForward"; }, {}, [this] { log << "openMusicPlayer"; }, {}, {}};
    }
};

// Two devices with ids 3 and 7, so a row tap can be matched to an id; only the headset has a form
// factor set.
QList<AudioOutputDevice> twoOutputs()
{
    AudioOutputDevice speakers;
    speakers.id = 3;
    speakers.name = QStringLiteral("Built-in Audio");
    speakers.isBuiltIn = true;
    AudioOutputDevice headset;
    headset.id = 7;
    headset.name = QStringLiteral("USB Headset");
    headset.formFactor = QStringLiteral("headset");
    return {speakers, headset};
}

} // namespace

TEST(IslandNookMusicPanel, ArtSizeAndPreviewTexts)
{
    Calls calls;
    IslandNookMusicPanel panel(calls.controls(), calls.actions());
    panel.setLocale(QLocale(QStringLiteral("en_US")));
    for (const auto &[width, base] : {std::pair{359.0, 48.0}, std::pair{360.0, 64.0}}) {
        IslandContentMetrics metrics;
        metrics.bodyWidth = width;
        panel.setContentMetrics(metrics);
        // The art side jumps from a base of 48 to 64 at a body width of 360 and then scales with
        // width / 420: 359 gives about 41.03 and 360 about 54.86.
        EXPECT_DOUBLE_EQ(panel.artSide(), base * width / 420);
    }
    // With nothing set the panel shows placeholder texts and the play symbol; once playing it
    // shows the pause symbol.
    EXPECT_EQ(panel.titleText(), QStringLiteral("Nothing playing"));
    EXPECT_EQ(panel.artistText(), QStringLiteral("Unknown artist"));
    EXPECT_EQ(panel.playSymbol(), QStringLiteral("media-playback-start"));
    panel.setNowPlaying(QStringLiteral("Song"), QStringLiteral("Band"), true);
    EXPECT_EQ(panel.titleText(), QStringLiteral("Song"));
    EXPECT_EQ(panel.artistText(), QStringLiteral("Band"));
    EXPECT_EQ(panel.playSymbol(), QStringLiteral("media-playback-pause"));
}

TEST(IslandNookMusicPanel, ControlsCallTheirServicesAndOutputRowsSetTheDefault)
{
    Calls calls;
    IslandNookMusicPanel panel(calls.controls(), calls.actions());
    panel.setLocale(QLocale(QStringLiteral("en_US")));
    panel.setOutputs(twoOutputs(), 7u);
    panel.resize(420, 300);
    panel.show();

    // Every control but play/pause brings the island forward before its own call, and shuffle
    // makes no other call.
    const std::vector<std::pair<const char *, QStringList>> table{
        {"view-list", {"bringForward", "openMusicPlayer"}},
        {"media-playlist-shuffle", {"bringForward"}},
        {"media-skip-backward", {"bringForward", "skipBackward"}},
        {"media-playback-start", {"togglePlayPause"}},
        {"media-skip-forward", {"bringForward", "skipForward"}},
        {"computer-laptop", {"bringForward", "refreshOutputs"}},
    };
    for (const auto &[symbol, expected] : table) {
        SCOPED_TRACE(symbol);
        calls.log.clear();
        QToolButton *button = panel.controlButton(QString::fromLatin1(symbol));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(calls.log, expected);
    }
    // The laptop click in the table opened the extras, so the rows are now present.
    ASSERT_TRUE(panel.showsAudioExtras());
    ASSERT_EQ(panel.outputRows().size(), 2);
    EXPECT_FALSE(panel.outputRows()[0]->property("isDefault").toBool());
    // The default id 7 marks the second row.
    EXPECT_TRUE(panel.outputRows()[1]->property("isDefault").toBool());
    calls.log.clear();
    QTest::mouseClick(panel.outputRows()[0], Qt::LeftButton);
    // Row 0 holds device id 3, so its tap sends 3 after bringing the island forward.
    EXPECT_EQ(calls.log, (QStringList{"bringForward", "setDefaultOutput 3"}));

    QTest::mouseClick(panel.tabButton(IslandMusicPanelTab::applications), Qt::LeftButton);
    EXPECT_EQ(panel.tab(), IslandMusicPanelTab::applications);
    EXPECT_EQ(panel.applicationsText(), QStringLiteral("System media player"));

    // The extras hide again without a refresh.
    calls.log.clear();
    QTest::mouseClick(panel.controlButton(QStringLiteral("computer-laptop")), Qt::LeftButton);
    EXPECT_FALSE(panel.showsAudioExtras());
    // Closing the extras brings the island forward but does not refresh the outputs again.
    EXPECT_EQ(calls.log, QStringList{"bringForward"});
}

TEST(IslandNookMusicPanel, WithoutActionsEveryControlShowsAndDoesNothing)
{
    Calls calls;
    IslandNookMusicPanel panel(calls.controls(), calls.actions());
    panel.setOutputs(twoOutputs(), 7u);
    panel.resize(420, 300);
    panel.show();
    // Open the extras first so the rows and tabs are on screen too.
    QTest::mouseClick(panel.controlButton(QStringLiteral("computer-laptop")), Qt::LeftButton);
    calls.log.clear();
    // Actions are disabled only after the extras are open, so the rows and the tab are checked
    // while on screen.
    panel.setActionsEnabled(false);

    QList<QAbstractButton *> controls;
    for (const char *symbol : {"view-list", "media-playlist-shuffle", "media-skip-backward",
                               "media-playback-start", "media-skip-forward", "computer-laptop"})
        controls << panel.controlButton(QString::fromLatin1(symbol));
    controls << panel.tabButton(IslandMusicPanelTab::applications);
    for (QPushButton *row : panel.outputRows())
        controls << row;
    for (QAbstractButton *control : controls) {
        EXPECT_TRUE(control->isVisible());
        QTest::mouseClick(control, Qt::LeftButton);
        control->click();
    }
    // No call is made, the extras stay open and the tab stays on output, the tab the panel shows
    // until one is tapped.
    EXPECT_TRUE(calls.log.isEmpty()) << calls.log.join(", ").toStdString();
    EXPECT_TRUE(panel.showsAudioExtras());
    EXPECT_EQ(panel.tab(), IslandMusicPanelTab::output);
}

TEST(IslandNookMusicPanel, PlayerAndDeviceNamesInMarkupAreShownLiterally)
{
    Calls calls;
    IslandNookMusicPanel panel(calls.controls(), calls.actions());
    panel.setLocale(QLocale(QStringLiteral("en_US")));
    // Title, artist and one device name carry markup around a marker. The title and artist must
    // each turn up in at least one label; the device name has no minimum count.
    panel.setNowPlaying(test::hostileText(QStringLiteral("TITLEMARK")),
                        test::hostileText(QStringLiteral("ARTISTMARK")), true);
    QList<AudioOutputDevice> outputs = twoOutputs();
    outputs[1].name = test::hostileText(QStringLiteral("DEVICEMARK"));
    panel.setOutputs(outputs, 7u);
    panel.resize(420, 300);
    panel.show();
    EXPECT_GE(test::expectInertLabels(&panel, QStringLiteral("TITLEMARK")), 1);
    EXPECT_GE(test::expectInertLabels(&panel, QStringLiteral("ARTISTMARK")), 1);
    test::expectInertLabels(&panel, QStringLiteral("DEVICEMARK"));
}
