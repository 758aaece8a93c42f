/*
 * Checks how island settings load from and persist to a preferences store, and how the
 * configuration object moves edits between a draft and an applied snapshot. A table of 46 island
 * fields drives the load, persist and reset checks by row position. Each row holds a key, a
 * default and a non-default stored value. Snapshot tests load from an in-memory store.
 * Configuration tests build a DynamicIslandConfiguration over the fixture's store and record its
 * signals by name in emission order, which pins down what each edit posts and in what sequence;
 * live apply decides whether an edit commits at once or waits in the draft.
 */
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "unit/settings/SettingsTestHelpers.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <functional>
#include <string_view>

namespace norv {
namespace {

using test::sameValue;
using test::SignalRecorder;
using Snapshot = DynamicIslandSettingsSnapshot;

// One island field: its key, its default, and a non-default stored value with what it loads
// as. Rows are in field order, so row i is field i + 1.
struct Field
{
    const char *key;
    // Reads this field out of a snapshot as a QVariant, so rows of different C++ types can all be
    // compared with one EXPECT_EQ.
    std::function<QVariant(const Snapshot &)> get;
    QVariant defaultValue;
    // What the test writes to the store, in the kind the loader accepts; persisting the loaded
    // snapshot must write back exactly this value and kind.
    PreferenceValue stored;
    // What the stored value loads as. It equals stored except for the widget order, whose joined
    // string loads as a list.
    QVariant storedLoads;
};

// Row for a field that is a plain data member: the getter reads it through the member pointer, and
// the stored value loads as itself, so stored and storedLoads hold the same value.
template <typename T> Field plain(const char *key, T Snapshot::*member, T defaultValue, T stored)
{
    return {key, [member](const Snapshot &s) { return QVariant::fromValue(s.*member); },
            QVariant::fromValue(defaultValue), PreferenceValue(stored),
            QVariant::fromValue(stored)};
}

// The stored value is the negation of the default, so every flag row loads as something other than
// its default.
Field flag(const char *key, bool Snapshot::*member, bool defaultValue)
{
    return plain(key, member, defaultValue, !defaultValue);
}

// Fixes T to double so integer literals in the table, such as 0 or 32, convert instead of clashing
// with the member's type during deduction.
Field number(const char *key, double Snapshot::*member, double defaultValue, double stored)
{
    return plain(key, member, defaultValue, stored);
}

// Built once on first use and shared by all tests; row i is field i + 1, which the reset test
// relies on through plain indices.
const std::vector<Field> &fields()
{
    static const std::vector<Field> all{
        flag("island.enabled", &Snapshot::dynamicIslandEnabled, false),
        Field{"island.displayMode",
              [](const Snapshot &s) { return QVariant(toString(s.displayMode)); },
              QVariant(QStringLiteral("builtIn")), PreferenceValue(QStringLiteral("mainDisplay")),
              QVariant(QStringLiteral("mainDisplay"))},
        Field{"island.displayID",
              [](const Snapshot &s) {
                  // A snapshot with no display id reads as a null QVariant, which matches this
                  // row's empty default.
                  return s.displayID ? QVariant(qint64(*s.displayID)) : QVariant();
              },
              QVariant(), PreferenceValue(qint64(69733632)), QVariant(qint64(69733632))},
        number("island.verticalOffset", &Snapshot::verticalOffset, 0, 6),
        number("island.compactHeight", &Snapshot::compactHeight, 32, 36),
        number("island.expandedHeight", &Snapshot::expandedHeight, 292, 300),
        number("island.expandedWidth", &Snapshot::expandedWidth, 620, 640),
        number("island.backgroundOpacity", &Snapshot::backgroundOpacity, 0.92, 0.5),
        flag("island.liquidGlass", &Snapshot::liquidGlassEnabled, true),
        number("island.liquidGlassTint", &Snapshot::liquidGlassTintOpacity, 0.24, 0.3),
        number("island.cornerRadius", &Snapshot::cornerRadius, 20, 12),
        number("island.chromeRed", &Snapshot::chromeRed, 0, 0.1),
        number("island.chromeGreen", &Snapshot::chromeGreen, 0, 0.2),
        number("island.chromeBlue", &Snapshot::chromeBlue, 0, 0.3),
        number("island.accentRed", &Snapshot::accentRed, 0.55, 0.4),
        number("island.accentGreen", &Snapshot::accentGreen, 0.45, 0.5),
        number("island.accentBlue", &Snapshot::accentBlue, 1.0, 0.6),
        number("island.foregroundRed", &Snapshot::foregroundRed, 1.0, 0.7),
        number("island.foregroundGreen", &Snapshot::foregroundGreen, 1.0, 0.8),
        number("island.foregroundBlue", &Snapshot::foregroundBlue, 1.0, 0.9),
        number("island.compactWidth", &Snapshot::compactWidth, 240, 260),
        number("island.animationDuration", &Snapshot::animationDuration, 0.32, 0.5),
        number("island.autoCollapseSeconds", &Snapshot::autoCollapseSeconds, 0, 8),
        flag("island.hoverExpands", &Snapshot::hoverExpands, true),
        flag("island.clickExpands", &Snapshot::clickExpands, true),
        number("island.hoverDelaySeconds", &Snapshot::hoverDelaySeconds, 0.18, 0.4),
        number("island.notificationDurationSeconds", &Snapshot::notificationDurationSeconds, 4.0,
               6.5),
        flag("island.multiActivity", &Snapshot::multiActivityEnabled, true),
        plain<qint64>("island.maxCompactActivityIcons", &Snapshot::maxCompactActivityIcons, 3, 5),
        flag("island.event.systemMetrics", &Snapshot::eventSystemMetricsEnabled, true),
        flag("island.event.microphone", &Snapshot::eventMicrophoneEnabled, true),
        flag("island.event.camera", &Snapshot::eventCameraEnabled, false),
        flag("island.event.audioDevice", &Snapshot::eventAudioDeviceEnabled, true),
        flag("island.event.media", &Snapshot::eventMediaEnabled, true),
        flag("island.media.expandOnTrackChange", &Snapshot::mediaExpandOnTrackChange, false),
        flag("island.event.notifications", &Snapshot::eventNotificationsEnabled, false),
        flag("island.widget.cpu", &Snapshot::widgetShowsCPU, true),
        flag("island.widget.ram", &Snapshot::widgetShowsRAM, true),
        flag("island.widget.disk", &Snapshot::widgetShowsDisk, false),
        flag("island.widget.battery", &Snapshot::widgetShowsBattery, true),
        flag("island.widget.time", &Snapshot::widgetShowsTime, true),
        flag("island.widget.date", &Snapshot::widgetShowsDate, true),
        flag("island.widget.network", &Snapshot::widgetShowsNetwork, false),
        flag("island.widget.temp", &Snapshot::widgetShowsTemperature, false),
        flag("island.widget.music", &Snapshot::widgetShowsMusic, true),
        Field{"island.widget.order", [](const Snapshot &s) { return QVariant(s.widgetOrder); },
              QVariant(QStringList{"cpu", "ram", "temp", "disk", "battery", "time", "date",
                                   "network", "music"}),
              PreferenceValue(QStringLiteral("music,cpu")), QVariant(QStringList{"music", "cpu"})},
    };
    return all;
}

// Uses setObject so each key holds the exact kind of its row, and every field then differs from
// its default.
void storeEveryField(PreferencesStore &store)
{
    for (const Field &f : fields())
        store.setObject(QString::fromLatin1(f.key), f.stored);
}

// An empty store must give every default, checked both row by row and as a whole snapshot.
TEST(DynamicIslandSettingsSnapshotTest, EmptyStoreLoadsEveryDefault)
{
    // The table must have one row per field; the persist test and the live-apply key counts below
    // assume these 46 keys.
    ASSERT_EQ(fields().size(), 46u);
    const auto store = PreferencesStore::inMemory();
    const Snapshot loaded = Snapshot::load(*store);
    for (const Field &f : fields())
        EXPECT_EQ(f.get(loaded), f.defaultValue) << f.key;
    // Comparing the whole snapshot catches any field the table leaves out.
    EXPECT_EQ(loaded, Snapshot());
}

// Round trip: load the stored values, persist the loaded snapshot into a second empty store, and
// compare each written key with what was first stored.
TEST(DynamicIslandSettingsSnapshotTest, EachFieldLoadsFromAndPersistsToItsKeyWithItsKind)
{
    const auto store = PreferencesStore::inMemory();
    storeEveryField(*store);
    const Snapshot loaded = Snapshot::load(*store);
    for (const Field &f : fields())
        EXPECT_EQ(f.get(loaded), f.storedLoads) << f.key;

    const auto written = PreferencesStore::inMemory();
    loaded.persist(*written);
    const auto all = written->allValues();
    // All 46 keys are written here, the display id included, because the loaded snapshot has one.
    EXPECT_EQ(all.size(), 46);
    for (const Field &f : fields()) {
        const auto value = all.value(QString::fromLatin1(f.key));
        // sameValue needs the same alternative and compares doubles by bits, so the widget order
        // must go back as the joined string, not as a list.
        EXPECT_TRUE(sameValue(value, f.stored)) << f.key;
    }
}

// Every key gets a value of a kind its loader refuses, and the whole snapshot must still equal the
// default one.
TEST(DynamicIslandSettingsSnapshotTest, ValuesOfTheWrongKindLoadAsDefaults)
{
    const auto store = PreferencesStore::inMemory();
    for (const Field &f : fields()) {
        // Text rows (display mode and widget order) get the integer 1; every other row gets the
        // string "1", which the store's bool and number readers refuse.
        const bool text = std::holds_alternative<QString>(f.stored);
        store->setObject(QString::fromLatin1(f.key),
                         text ? PreferenceValue(qint64(1)) : PreferenceValue(QStringLiteral("1")));
    }
    // Kinds that are close but still wrong: a number for a flag, a fraction for an Int, a list
    // for the joined order.
    store->setInteger(QStringLiteral("island.liquidGlass"), 0);
    // 2.5 is not integral, so the store's integer reader gives nothing for it.
    store->setDouble(QStringLiteral("island.maxCompactActivityIcons"), 2.5);
    // Only a string is split into the order; a one-item list is refused even though it names a
    // real widget.
    store->setStringList(QStringLiteral("island.widget.order"), {QStringLiteral("cpu")});
    // -3.0 is integral, so the store could read it as an integer; the snapshot must still end up
    // with no display id.
    store->setDouble(QStringLiteral("island.displayID"), -3.0);
    EXPECT_EQ(Snapshot::load(*store), Snapshot());
}

// An absent key gives the default order, but a stored empty string gives an empty list. Pieces are
// kept exactly as written: leading spaces, unknown names and repeats all stay.
TEST(DynamicIslandSettingsSnapshotTest, WidgetOrderIsSplitAtCommasWithEmptyPiecesDropped)
{
    // Worked case: "music,,cpu" splits into music, an empty piece and cpu; the empty piece is
    // dropped, leaving {music, cpu}.
    const std::pair<std::optional<QString>, QStringList> cases[] = {
        {std::nullopt, Snapshot::defaultWidgetOrder()},
        {QString(""), {}},
        {QStringLiteral(",,,"), {}},
        {QStringLiteral("music,,cpu"), {"music", "cpu"}},
        {QStringLiteral(",cpu,"), {"cpu"}},
        {QStringLiteral(" cpu, ram"), {" cpu", " ram"}},
        {QStringLiteral("bogus,cpu,cpu"), {"bogus", "cpu", "cpu"}},
    };
    for (const auto &[stored, expected] : cases) {
        SCOPED_TRACE(stored.value_or(QStringLiteral("<absent>")).toStdString());
        const auto store = PreferencesStore::inMemory();
        // The absent case writes nothing, so the loader must fall back to defaultWidgetOrder.
        if (stored)
            store->setString(QStringLiteral("island.widget.order"), *stored);
        EXPECT_EQ(Snapshot::load(*store).widgetOrder, expected);
    }
}

// Display mode names match case-sensitively. An unmatched name such as "Specific" or "main" loads
// as builtIn, the default.
TEST(DynamicIslandSettingsSnapshotTest, StoredDisplayModeMatchesExactly)
{
    const std::pair<const char *, IslandDisplayMode> cases[] = {
        {"builtIn", IslandDisplayMode::builtIn},   {"mainDisplay", IslandDisplayMode::mainDisplay},
        {"specific", IslandDisplayMode::specific}, {"Specific", IslandDisplayMode::builtIn},
        {"main", IslandDisplayMode::builtIn},
    };
    for (const auto &[stored, expected] : cases) {
        const auto store = PreferencesStore::inMemory();
        store->setString(QStringLiteral("island.displayMode"), QString::fromLatin1(stored));
        EXPECT_EQ(Snapshot::load(*store).displayMode, expected) << stored;
    }
}

// Each test gets a fresh in-memory store; make builds a configuration over it, and watch names its
// six signals for the recorder.
class DynamicIslandConfigurationTest : public ::testing::Test
{
protected:
    // Configurations made in a test body are locals, so they are destroyed before this store.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();

    std::unique_ptr<DynamicIslandConfiguration> make()
    {
        return std::make_unique<DynamicIslandConfiguration>(*store);
    }

    // The *Changed signals report a real change of a snapshot, the pending flag or the switch. The
    // tests below show the *DidChange signals are posted after commits and draft edits even when
    // nothing changed.
    void watch(DynamicIslandConfiguration &config)
    {
        using C = DynamicIslandConfiguration;
        recorder.watch(&config, &C::appliedDidChange, QStringLiteral("appliedDidChange"));
        recorder.watch(&config, &C::draftDidChange, QStringLiteral("draftDidChange"));
        recorder.watch(&config, &C::appliedSnapshotChanged, QStringLiteral("appliedChanged"));
        recorder.watch(&config, &C::draftSnapshotChanged, QStringLiteral("draftChanged"));
        recorder.watch(&config, &C::pendingChangesChanged, QStringLiteral("pendingChanged"));
        recorder.watch(&config, &C::liveApplyEnabledChanged, QStringLiteral("liveApplyChanged"));
    }

    SignalRecorder recorder;
};

// Constructing reads the store and writes nothing. Live apply is on by default and reads as off
// once the switch key holds false.
TEST_F(DynamicIslandConfigurationTest, StartsFromTheStoreWithLiveApplyOnAndWritesNothing)
{
    store->setDouble(QStringLiteral("island.compactHeight"), 44);
    const auto config = make();
    EXPECT_TRUE(config->liveApplyEnabled());
    EXPECT_FALSE(config->pendingChanges());
    EXPECT_EQ(config->appliedSnapshot().compactHeight, 44);
    EXPECT_EQ(config->draftSnapshot(), config->appliedSnapshot());
    EXPECT_EQ(config->runtimeSnapshot(), config->appliedSnapshot());
    // The only key is the one this test set, so construction wrote nothing.
    EXPECT_EQ(store->allValues().size(), 1);

    store->setBool(QStringLiteral("island.settings.liveApply"), false);
    EXPECT_FALSE(make()->liveApplyEnabled());
}

// With live apply on, one edit changes the draft, commits it to applied and writes the whole
// snapshot. The two change signals come first, draft then applied, followed by appliedDidChange
// before draftDidChange.
TEST_F(DynamicIslandConfigurationTest, LiveApplyOnCommitsEachEditAndPostsAppliedBeforeDraft)
{
    const auto config = make();
    watch(*config);

    config->setIslandCompactHeight(40);
    EXPECT_EQ(recorder.take(), (QStringList{"draftChanged", "appliedChanged", "appliedDidChange",
                                            "draftDidChange"}));
    EXPECT_EQ(config->appliedSnapshot().compactHeight, 40);
    EXPECT_EQ(store->doubleValue(QStringLiteral("island.compactHeight")), 40);
    // 45 is the 46 field keys minus the display id, which has no value; the live-apply switch was
    // never written either.
    EXPECT_EQ(store->allValues().size(), 45) << "every key but the absent id";
    EXPECT_FALSE(config->pendingChanges());

    // The same value again changes nothing but is still committed, written and posted.
    store->remove(QStringLiteral("island.widget.cpu"));
    // Only the two DidChange signals appear because neither snapshot changed; the write is shown
    // by widget.cpu coming back.
    config->setIslandCompactHeight(40);
    EXPECT_EQ(recorder.take(), (QStringList{"appliedDidChange", "draftDidChange"}));
    EXPECT_TRUE(store->contains(QStringLiteral("island.widget.cpu")));
}

// With live apply off, edits reach only the draft. Pending is true while the draft differs from
// applied, and the store is left alone apart from the switch.
TEST_F(DynamicIslandConfigurationTest, LiveApplyOffStagesEditsInTheDraftOnly)
{
    const auto config = make();
    config->setLiveApplyEnabled(false);
    // Turning the switch off is written to the store at once, unlike the staged field edits.
    EXPECT_EQ(store->boolValue(QStringLiteral("island.settings.liveApply")), false);
    watch(*config);

    config->setIslandCompactHeight(40);
    EXPECT_EQ(recorder.take(), (QStringList{"draftChanged", "pendingChanged", "draftDidChange"}));
    EXPECT_TRUE(config->pendingChanges());
    EXPECT_EQ(config->islandCompactHeight(), 40);
    // 32 is compactHeight's default from the table, so applied is untouched.
    EXPECT_EQ(config->appliedSnapshot().compactHeight, 32);
    EXPECT_FALSE(store->contains(QStringLiteral("island.compactHeight")));

    // Editing back to the applied value clears pending, so pending comes from comparing draft with
    // applied, not from a flag set on each edit.
    config->setIslandCompactHeight(32);
    EXPECT_EQ(recorder.take(), (QStringList{"draftChanged", "pendingChanged", "draftDidChange"}));
    EXPECT_FALSE(config->pendingChanges());

    config->setIslandCompactHeight(32);
    EXPECT_EQ(recorder.take(), QStringList{"draftDidChange"}) << "posted even without a change";
}

// Applying when draft already equals applied posts only appliedDidChange, yet every field key is
// written. The display id stays absent because neither snapshot has one.
TEST_F(DynamicIslandConfigurationTest, ApplyingWithNothingPendingStillWritesEveryKeyAndPosts)
{
    const auto config = make();
    config->setLiveApplyEnabled(false);
    watch(*config);

    config->applyPendingChanges();
    EXPECT_EQ(recorder.take(), QStringList{"appliedDidChange"});
    const auto all = store->allValues();
    for (const Field &f : fields()) {
        const bool absentId = std::string_view(f.key) == "island.displayID";
        EXPECT_EQ(all.contains(QString::fromLatin1(f.key)), !absentId) << f.key;
    }
}

// Switching live apply on with a staged edit commits it. The order is switch changed, applied
// changed, pending cleared, then appliedDidChange; no draft signal fires because the draft itself
// does not change.
TEST_F(DynamicIslandConfigurationTest, TurningLiveApplyOnCommitsPendingChanges)
{
    const auto config = make();
    config->setLiveApplyEnabled(false);
    config->setIslandCornerRadius(8);
    watch(*config);

    config->setLiveApplyEnabled(true);
    EXPECT_EQ(recorder.take(), (QStringList{"liveApplyChanged", "appliedChanged", "pendingChanged",
                                            "appliedDidChange"}));
    EXPECT_EQ(config->appliedSnapshot().cornerRadius, 8);
    EXPECT_EQ(store->doubleValue(QStringLiteral("island.cornerRadius")), 8);
    EXPECT_EQ(store->boolValue(QStringLiteral("island.settings.liveApply")), true);
    EXPECT_FALSE(config->pendingChanges());
}

// Setting the switch to off when it is already off must neither commit nor drop the staged edit.
TEST_F(DynamicIslandConfigurationTest, TurningLiveApplyOffKeepsPendingTrueForAnUnappliedDraft)
{
    const auto config = make();
    config->setLiveApplyEnabled(false);
    config->setIslandCornerRadius(8);
    config->setLiveApplyEnabled(false);
    EXPECT_TRUE(config->pendingChanges());
}

// Revert copies applied into draft. Applied is the default snapshot here, and the store holds only
// the switch that was written when live apply was turned off.
TEST_F(DynamicIslandConfigurationTest, RevertPutsTheAppliedSnapshotBackIntoTheDraft)
{
    const auto config = make();
    config->setLiveApplyEnabled(false);
    config->setIslandWidgetOrder({QStringLiteral("music")});
    config->setIslandHoverExpands(false);
    watch(*config);

    config->revertPendingChanges();
    EXPECT_EQ(recorder.take(), (QStringList{"draftChanged", "pendingChanged", "draftDidChange"}));
    EXPECT_EQ(config->draftSnapshot(), Snapshot());
    EXPECT_FALSE(config->pendingChanges());
    EXPECT_TRUE(store->allValues().size() == 1) << "only the live-apply switch";
}

// Every field starts from its non-default stored value, so each row shows whether the reset
// touched it. Live apply is on by default, so the reset is also committed.
TEST_F(DynamicIslandConfigurationTest, ResetAppearanceRestoresOnlyFieldsFiveToTwentyTwo)
{
    storeEveryField(*store);
    const auto config = make();
    config->resetAppearanceToDefaults();

    const Snapshot draft = config->draftSnapshot();
    for (size_t i = 0; i < fields().size(); ++i) {
        const Field &f = fields()[i];
        // Indices 4 to 21 run from compactHeight to animationDuration. verticalOffset at index 3
        // and everything from autoCollapseSeconds onward keep their stored values.
        const bool appearance = i >= 4 && i <= 21; // fields 5 to 22
        EXPECT_EQ(f.get(draft), appearance ? f.defaultValue : f.storedLoads) << f.key;
    }
    EXPECT_EQ(config->appliedSnapshot(), draft) << "live apply commits the reset";
}

// One setter writes red, green and blue together, so the draft is edited and posted once rather
// than three times. The other colours keep their table defaults.
TEST_F(DynamicIslandConfigurationTest, ColourAccessorsChangeThreeFieldsInOneEdit)
{
    const auto config = make();
    watch(*config);
    const ColorComponents violet{0.5, 0.25, 0.75};
    config->setIslandAccentColor(violet);
    EXPECT_EQ(recorder.take().count(QStringLiteral("draftDidChange")), 1);
    EXPECT_EQ(config->islandAccentColor(), violet);
    const Snapshot applied = config->appliedSnapshot();
    EXPECT_EQ(applied.accentRed, 0.5);
    EXPECT_EQ(applied.accentGreen, 0.25);
    EXPECT_EQ(applied.accentBlue, 0.75);
    // The table defaults give black chrome and white foreground.
    EXPECT_EQ(config->islandChromeColor(), (ColorComponents{0, 0, 0}));
    EXPECT_EQ(config->islandForegroundColor(), (ColorComponents{1, 1, 1}));
}

// Clearing the id with live apply off changes only the draft; the key leaves the store when
// applyPendingChanges writes a snapshot that has no id.
TEST_F(DynamicIslandConfigurationTest, DisplayIdOfNoneRemovesTheKeyAtTheNextCommit)
{
    store->setInteger(QStringLiteral("island.displayID"), 5);
    const auto config = make();
    // The integer 5 stored under the key loads as display id 5.
    ASSERT_EQ(config->islandDisplayID(), 5u);
    config->setLiveApplyEnabled(false);

    config->setIslandDisplayID(std::nullopt);
    EXPECT_TRUE(store->contains(QStringLiteral("island.displayID")));
    config->applyPendingChanges();
    EXPECT_FALSE(store->contains(QStringLiteral("island.displayID")));
}

} // namespace
} // namespace norv
