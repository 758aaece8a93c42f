/*
 * Tests the global shortcut manager against a recording hot-key backend, an in-memory store and a
 * recording diagnostics sink. The manager keeps one binding per action in kAllShortcutActions
 * order, and an action's position in that list is also the number its hot key is registered under,
 * from 0 to 7. Bindings are read from a JSON list stored as data. A defaults-version marker
 * decides whether bindings saved with the first defaults are moved. Each change saves the whole
 * list and, unless hot keys are paused, registers again. Registration results show up as
 * per-action hot-key states and as diagnostics events.
 */
#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "core/shortcuts/KeyCodeFormatter.h"
#include "unit/diagnostics/RecordingDiagnosticsSink.h"
#include "unit/shortcuts/RecordingHotKeyBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;
using norv::test::RecordingHotKeyBackend;

namespace {

// The store and backend are fixture members, so they outlive every manager a test makes; the
// diagnostics sink is passed by pointer.
struct ShortcutManagerFixture : ::testing::Test
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    RecordingHotKeyBackend backend;
    test::RecordingDiagnosticsSink diagnostics;

    std::unique_ptr<GlobalShortcutManager> makeManager()
    {
        return std::make_unique<GlobalShortcutManager>(*store, backend, &diagnostics);
    }

    // The expected list: every action's default, in kAllShortcutActions order.
    QList<ShortcutBinding> defaults() const
    {
        QList<ShortcutBinding> list;
        for (ShortcutAction action : kAllShortcutActions)
            list.append(ShortcutBinding::defaultFor(action));
        return list;
    }

    // Writes raw bytes with setData, the kind the manager reads; a string under the same key
    // counts as absent.
    void storeJson(const QByteArray &json)
    {
        store->setData(GlobalShortcutManager::storageKey(), json);
    }
};

// Builds a stored list of all defaults except one action, with toggleApp's key code changed so a
// test can tell that the stored list was read.
QByteArray storedWithout(ShortcutAction missing, quint32 changedKeyForToggleApp)
{
    QJsonArray array;
    for (ShortcutAction action : kAllShortcutActions) {
        if (action == missing)
            continue;
        ShortcutBinding binding = ShortcutBinding::defaultFor(action);
        if (action == ShortcutAction::toggleApp)
            binding.keyCode = changedKeyForToggleApp;
        // Each element comes from encoding a one-item list and taking its first entry, so its JSON
        // shape follows encodeList exactly.
        array.append(QJsonDocument::fromJson(ShortcutBinding::encodeList({binding})).array()[0]);
    }
    return QJsonDocument(array).toJson();
}

} // namespace

// With nothing stored, all defaults are used and registered under numbers 0 to 7, and nothing is
// written to the store.
TEST_F(ShortcutManagerFixture, NothingStoredGivesTheEightDefaultsAllRegistered)
{
    auto manager = makeManager();
    EXPECT_EQ(manager->allBindings(), defaults());
    // Every action has a combination of its own, so every one gets its hot key.
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (ShortcutAction action : kAllShortcutActions)
        EXPECT_EQ(manager->hotKeyState(action), GlobalShortcutManager::HotKeyState::active);

    // Number 0 is toggleApp, the first action. Its mask 0x900 is Super (0x100) plus Alt (0x800),
    // using the masks listed in the modifier test below.
    const HotKeyRequest request = *backend.requestFor(0);
    EXPECT_EQ(request.signature, 0x4E4F5256u); // "NORV"
    EXPECT_EQ(request.keyCode, 45u);
    EXPECT_EQ(request.modifiers, 0x900u);
    EXPECT_EQ(request.name, "toggleApp");
    // Construction writes neither the list nor the version marker.
    EXPECT_FALSE(store->contains(GlobalShortcutManager::storageKey()));
    EXPECT_FALSE(store->contains(GlobalShortcutManager::defaultsVersionKey()));
}

// The missing action gets its default, and the others keep what was stored; toggleApp's key code
// 12 shows the stored list was used.
TEST_F(ShortcutManagerFixture, StoredListMissingOneActionGetsItsDefault)
{
    storeJson(storedWithout(ShortcutAction::toggleIslandExpanded, 12));
    auto manager = makeManager();
    QList<ShortcutBinding> expected = defaults();
    expected[0].keyCode = 12;
    EXPECT_EQ(manager->allBindings(), expected);
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ShortcutManagerFixture, UndecodableStoredValuesFallBackToDefaultsAndStayStored)
{
    const QByteArray valid = storedWithout(ShortcutAction::openDeviceControl, 12);
    QByteArray unknownAction = valid;
    unknownAction.replace("\"toggleApp\"", "\"toggleEverything\"");
    // Any defect anywhere rejects the whole list: an unknown action, text that is not JSON, an
    // object instead of an array, a missing isEnabled, a key code that is negative, fractional,
    // 2^32 (beyond quint32) or a string, isEnabled given as 1, and an array that holds a
    // non-object.
    const QByteArray cases[] = {
        unknownAction,
        "not json",
        R"({"action":"toggleApp","keyCode":1,"modifiers":0,"isEnabled":true})",
        R"([{"action":"toggleApp","keyCode":1,"modifiers":0}])",
        R"([{"action":"toggleApp","keyCode":-1,"modifiers":0,"isEnabled":true}])",
        R"([{"action":"toggleApp","keyCode":1.5,"modifiers":0,"isEnabled":true}])",
        R"([{"action":"toggleApp","keyCode":4294967296,"modifiers":0,"isEnabled":true}])",
        R"([{"action":"toggleApp","keyCode":"1","modifiers":0,"isEnabled":true}])",
        R"([{"action":"toggleApp","keyCode":1,"modifiers":0,"isEnabled":1}])",
        R"([{"action":"toggleApp","keyCode":1,"modifiers":0,"isEnabled":true}, 7])",
    };
    for (const QByteArray &stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        storeJson(stored);
        auto manager = makeManager();
        EXPECT_EQ(manager->allBindings(), defaults());
        // The rejected bytes are left in the store exactly as they were.
        EXPECT_EQ(store->dataValue(GlobalShortcutManager::storageKey()), stored);
    }

    // A value of another kind counts as absent too.
    store->setString(GlobalShortcutManager::storageKey(), QString::fromUtf8(valid));
    EXPECT_EQ(makeManager()->allBindings(), defaults());
}

// When two entries name the same action, the later one is used. Actions that are not in the list
// get their defaults.
TEST_F(ShortcutManagerFixture, LaterStoredEntryForTheSameActionWins)
{
    storeJson(R"([{"action":"toggleApp","keyCode":3,"modifiers":0,"isEnabled":true},
                  {"action":"toggleApp","keyCode":4,"modifiers":512,"isEnabled":false}])");
    auto manager = makeManager();
    EXPECT_EQ(manager->binding(ShortcutAction::toggleApp),
              (ShortcutBinding{ShortcutAction::toggleApp, 4, 512, false}));
    EXPECT_EQ(manager->binding(ShortcutAction::openSmartCleaner),
              ShortcutBinding::defaultFor(ShortcutAction::openSmartCleaner));
}

// update emits bindingsChanged once, saves all eight bindings in action order and writes the
// defaults-version marker. A second manager over the same store then reads and registers the
// change.
TEST_F(ShortcutManagerFixture, UpdateSavesAllEightInOrderAndAFreshManagerReadsThem)
{
    auto manager = makeManager();
    QSignalSpy changed(manager.get(), &GlobalShortcutManager::bindingsChanged);
    const ShortcutBinding changedBinding{ShortcutAction::startCleanerScan, 96, 0x900, true};
    manager->update(changedBinding);
    EXPECT_EQ(changed.count(), 1);

    const QJsonArray saved =
        QJsonDocument::fromJson(*store->dataValue(GlobalShortcutManager::storageKey())).array();
    ASSERT_EQ(saved.size(), 8);
    // Entry i must be action i, whichever binding was changed.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(saved[i].toObject().value("action").toString(), toString(kAllShortcutActions[i]));
    EXPECT_EQ(saved[2].toObject(), (QJsonObject{{"action", "startCleanerScan"},
                                                {"keyCode", 96},
                                                {"modifiers", 0x900},
                                                {"isEnabled", true}}));
    EXPECT_EQ(store->intValue(GlobalShortcutManager::defaultsVersionKey()),
              GlobalShortcutManager::kDefaultsVersion);

    RecordingHotKeyBackend otherBackend;
    GlobalShortcutManager reread(*store, otherBackend);
    EXPECT_EQ(reread.binding(ShortcutAction::startCleanerScan), changedBinding);
    // startCleanerScan is the third action, so its hot key is number 2.
    EXPECT_EQ(otherBackend.requestFor(2)->keyCode, 96u);
}

// Disabling openDeviceControl releases number 7. reset brings back its default, registers it
// again, and saves a list equal to all defaults.
TEST_F(ShortcutManagerFixture, ResetRestoresTheDefaultAndRegistersIt)
{
    auto manager = makeManager();
    manager->update({ShortcutAction::openDeviceControl, 0, 0, false});
    EXPECT_EQ(backend.requestFor(7), std::nullopt);
    manager->reset(ShortcutAction::openDeviceControl);
    EXPECT_EQ(manager->binding(ShortcutAction::openDeviceControl),
              ShortcutBinding::defaultFor(ShortcutAction::openDeviceControl));
    EXPECT_EQ(backend.requestFor(7)->keyCode, 2u);
    EXPECT_EQ(ShortcutBinding::decodeList(*store->dataValue(GlobalShortcutManager::storageKey())),
              defaults());
}

// clear disables the action and releases its hot key, so its combination no longer fires and no
// longer conflicts. After a restart the cleared state is read back, number 4 stays unregistered,
// and reset enables it again.
TEST_F(ShortcutManagerFixture, ClearedShortcutHoldsNoKeyAndStaysClearedAfterARestart)
{
    auto manager = makeManager();
    manager->clear(ShortcutAction::toggleMonitorSidebar);
    EXPECT_FALSE(manager->binding(ShortcutAction::toggleMonitorSidebar).isEnabled);
    EXPECT_EQ(manager->hotKeyState(ShortcutAction::toggleMonitorSidebar),
              GlobalShortcutManager::HotKeyState::cleared);
    EXPECT_EQ(backend.requestFor(4), std::nullopt);
    // press returns false when no registered hot key matches the key and mask.
    EXPECT_FALSE(backend.press(46, 0x1100));
    // Its combination is free for another action now.
    EXPECT_TRUE(manager->conflicts({ShortcutAction::toggleApp, 46, 0x1100, true}).isEmpty());
    manager.reset();

    RecordingHotKeyBackend otherBackend;
    GlobalShortcutManager restarted(*store, otherBackend);
    EXPECT_FALSE(restarted.binding(ShortcutAction::toggleMonitorSidebar).isEnabled);
    EXPECT_EQ(otherBackend.registeredNumbers(), (QList<quint32>{0, 1, 2, 3, 5, 6, 7}));
    restarted.reset(ShortcutAction::toggleMonitorSidebar);
    EXPECT_TRUE(restarted.isRegistered(ShortcutAction::toggleMonitorSidebar));
}

// A conflict is another enabled action with the same key code and the same mask. The candidate's
// own action is skipped, and a disabled candidate conflicts with nothing.
TEST_F(ShortcutManagerFixture, ConflictsListOtherEnabledActionsWithTheSameCombination)
{
    auto manager = makeManager();
    const ShortcutBinding candidate{ShortcutAction::openSmartCleaner, 45, 0x900, true};
    EXPECT_EQ(manager->conflicts(candidate), QList<ShortcutAction>{ShortcutAction::toggleApp});
    // The action's own binding is never a conflict with itself.
    EXPECT_TRUE(manager->conflicts({ShortcutAction::toggleApp, 45, 0x900, true}).isEmpty());
    ShortcutBinding disabled = candidate;
    disabled.isEnabled = false;
    EXPECT_TRUE(manager->conflicts(disabled).isEmpty());
    // Same key with another mask, or same mask with another key, is free.
    EXPECT_TRUE(manager->conflicts({ShortcutAction::openSmartCleaner, 45, 0x1100, true}).isEmpty());
    EXPECT_TRUE(manager->conflicts({ShortcutAction::openSmartCleaner, 47, 0x900, true}).isEmpty());

    // A stored duplicate (written by hand) lists both holders.
    manager->update({ShortcutAction::openDeviceControl, 45, 0x900, true});
    // Both holders are listed, in action order.
    EXPECT_EQ(
        manager->conflicts(candidate),
        (QList<ShortcutAction>{ShortcutAction::toggleApp, ShortcutAction::openDeviceControl}));
    manager->clear(ShortcutAction::toggleApp);
    EXPECT_EQ(manager->conflicts(candidate),
              QList<ShortcutAction>{ShortcutAction::openDeviceControl});
}

// Disabling releases the hot key at once, and enabling registers it again.
TEST_F(ShortcutManagerFixture, DisablingUnregistersAtOnceAndReenablingRegistersAgain)
{
    auto manager = makeManager();
    ShortcutBinding binding = manager->binding(ShortcutAction::toggleMonitorSidebar);
    binding.isEnabled = false;
    manager->update(binding);
    EXPECT_FALSE(manager->isRegistered(ShortcutAction::toggleMonitorSidebar));
    EXPECT_EQ(backend.requestFor(4), std::nullopt);
    EXPECT_FALSE(backend.press(46, 0x1100));

    binding.isEnabled = true;
    manager->update(binding);
    EXPECT_TRUE(manager->isRegistered(ShortcutAction::toggleMonitorSidebar));
    EXPECT_TRUE(backend.press(46, 0x1100));
    // Every registration pass releases every handle it held first.
    EXPECT_EQ(backend.registered.size(), 8);
}

// The backend treats key 34 with 0x900, toggleDynamicIsland's combination, as taken. Only number 5
// is missing, the binding stays enabled, and its state names another program.
TEST_F(ShortcutManagerFixture, ACombinationHeldElsewhereLeavesOnlyThatActionWithoutHotKey)
{
    backend.heldElsewhere.insert({34, 0x900});
    auto manager = makeManager();
    EXPECT_FALSE(manager->isRegistered(ShortcutAction::toggleDynamicIsland));
    EXPECT_EQ(manager->hotKeyState(ShortcutAction::toggleDynamicIsland),
              GlobalShortcutManager::HotKeyState::heldByAnotherProgram);
    EXPECT_TRUE(manager->binding(ShortcutAction::toggleDynamicIsland).isEnabled);
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 3, 4, 6, 7}));

    QSignalSpy registrations(manager.get(), &GlobalShortcutManager::registrationsChanged);
    // Moving to a free combination registers at once and emits registrationsChanged once.
    manager->update({ShortcutAction::toggleDynamicIsland, 22, 0x900, true});
    EXPECT_EQ(registrations.count(), 1);
    EXPECT_TRUE(manager->isRegistered(ShortcutAction::toggleDynamicIsland));
    EXPECT_EQ(manager->hotKeyState(ShortcutAction::toggleDynamicIsland),
              GlobalShortcutManager::HotKeyState::active);

    // A duplicate refused by the service itself is not blamed on another program.
    manager->update({ShortcutAction::openDeviceControl, 22, 0x900, true});
    // openDeviceControl now asks for the combination the manager just registered for
    // toggleDynamicIsland. The backend refuses it, and the state is refused rather than
    // heldByAnotherProgram.
    EXPECT_EQ(manager->hotKeyState(ShortcutAction::openDeviceControl),
              GlobalShortcutManager::HotKeyState::refused);

    // Each refusal reaches the diagnostics log once, however often the keys are registered.
    manager->setHotKeysPaused(true);
    manager->setHotKeysPaused(false);
    const auto events = diagnostics.events();
    ASSERT_EQ(diagnostics.keys(), (QStringList{QStringLiteral("diag.event.shortcutTaken"),
                                               QStringLiteral("diag.event.shortcutRefused")}));
    EXPECT_EQ(events.at(0).arguments.at(0).value<DiagnosticsText>().key,
              localizationKey(ShortcutAction::toggleDynamicIsland));
    EXPECT_EQ(events.at(1).arguments.at(0).value<DiagnosticsText>().key,
              localizationKey(ShortcutAction::openDeviceControl));
    // A refusal is logged as a warning.
    EXPECT_EQ(events.at(1).level, DiagnosticsLevel::warning);
}

// Masks: 0x100 Super, 0x200 Shift, 0x800 Alt, 0x1000 Ctrl. Shift alone does not count, so a plain
// or Shift-only combination is saved but never registered, and its state is needsModifier.
TEST_F(ShortcutManagerFixture, CombinationsWithoutSuperAltOrCtrlAreNeverRegistered)
{
    struct Case
    {
        quint32 keyCode;
        quint32 mask;
        bool registers;
    };
    const Case cases[] = {
        {12, 0, false},     // Q
        {53, 0, false},     // Escape
        {12, 0x200, false}, // Shift+Q
        {96, 0x200, false}, // Shift+F5
        {12, 0x100, true},  // Super+Q
        {12, 0x800, true},  // Alt+Q
        {12, 0x1200, true}, // Shift+Ctrl+Q
    };
    auto manager = makeManager();
    for (const Case &c : cases) {
        // Packs key and mask into one trace number; key 12 with 0x200 gives 1200512.
        SCOPED_TRACE(c.keyCode * 100000 + c.mask);
        EXPECT_EQ(GlobalShortcutManager::hasRequiredModifier(c.mask), c.registers);
        // As a binding an earlier version stored, a plain key is kept but not grabbed.
        manager->update({ShortcutAction::openDeviceControl, c.keyCode, c.mask, true});
        EXPECT_EQ(manager->isRegistered(ShortcutAction::openDeviceControl), c.registers);
        EXPECT_EQ(manager->hotKeyState(ShortcutAction::openDeviceControl),
                  c.registers ? GlobalShortcutManager::HotKeyState::active
                              : GlobalShortcutManager::HotKeyState::needsModifier);
    }
}

// Pausing releases every hot key and sets each state to paused. Changes made while paused are
// saved, and they are registered on resume.
TEST_F(ShortcutManagerFixture, PausedHotKeysAreAllReleasedAndComeBackWithChangesMadeMeanwhile)
{
    auto manager = makeManager();
    manager->setHotKeysPaused(true);
    EXPECT_TRUE(backend.registered.isEmpty());
    EXPECT_FALSE(backend.press(45, 0x900));
    EXPECT_EQ(manager->hotKeyState(ShortcutAction::toggleApp),
              GlobalShortcutManager::HotKeyState::paused);

    // A change while paused is saved but grabs nothing yet.
    const int calls = backend.registerCalls;
    manager->update({ShortcutAction::toggleApp, 31, 0x900, true});
    EXPECT_TRUE(backend.registered.isEmpty());
    // registerCalls staying the same shows the paused manager made no backend call at all.
    EXPECT_EQ(backend.registerCalls, calls);
    EXPECT_EQ(ShortcutBinding::decodeList(*store->dataValue(GlobalShortcutManager::storageKey()))
                  ->at(0)
                  .keyCode,
              31u);

    manager->setHotKeysPaused(false);
    // Resuming registers all eight again, with toggleApp's new key code.
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(backend.requestFor(0)->keyCode, 31u);
    EXPECT_FALSE(manager->hotKeysPaused());
}

// With no defaults-version marker, stored first-default bindings are replaced by the current ones
// and missing actions get defaults. The result is saved with the marker. Where a new default is
// already in use, the action takes it disabled. The cleared toggleIslandExpanded moves but stays
// disabled, and toggleDynamicIsland keeps its stored binding.
TEST_F(ShortcutManagerFixture, BindingsOfTheFirstDefaultsMoveOnceAndChosenOnesStay)
{
    // Saved by a version with the first defaults (no marker): toggleApp and openSystemMonitor
    // share Super+Shift+M, the user moved openSmartCleaner to Super+Alt+N (toggleApp's new
    // default) and cleared toggleIslandExpanded; openDeviceControl was never stored.
    storeJson(R"([
        {"action":"toggleApp","keyCode":46,"modifiers":768,"isEnabled":true},
        {"action":"openSmartCleaner","keyCode":45,"modifiers":2304,"isEnabled":true},
        {"action":"startCleanerScan","keyCode":1,"modifiers":2304,"isEnabled":true},
        {"action":"openSystemMonitor","keyCode":46,"modifiers":768,"isEnabled":true},
        {"action":"toggleMonitorSidebar","keyCode":1,"modifiers":6144,"isEnabled":true},
        {"action":"toggleDynamicIsland","keyCode":15,"modifiers":4352,"isEnabled":true},
        {"action":"toggleIslandExpanded","keyCode":34,"modifiers":4608,"isEnabled":false}])");
    auto manager = makeManager();
    using A = ShortcutAction;
    const QList<ShortcutBinding> expected = {
        // Its new default is the user's openSmartCleaner: it stays with the user's choice.
        {A::toggleApp, 45, 0x900, false},
        {A::openSmartCleaner, 45, 0x900, true},
        ShortcutBinding::defaultFor(A::startCleanerScan),
        ShortcutBinding::defaultFor(A::openSystemMonitor),
        ShortcutBinding::defaultFor(A::toggleMonitorSidebar),
        {A::toggleDynamicIsland, 15, 0x1100, true},
        {A::toggleIslandExpanded, 14, 0x900, false},
        ShortcutBinding::defaultFor(A::openDeviceControl),
    };
    EXPECT_EQ(manager->allBindings(), expected);
    EXPECT_EQ(ShortcutBinding::decodeList(*store->dataValue(GlobalShortcutManager::storageKey())),
              expected);
    EXPECT_EQ(store->intValue(GlobalShortcutManager::defaultsVersionKey()),
              GlobalShortcutManager::kDefaultsVersion);
    // Nothing of the old set is grabbed any more.
    for (const HotKeyRequest &request : std::as_const(backend.registered))
        EXPECT_TRUE(request.modifiers & shortcut_modifier::command) << request.name.toStdString();

    // Once moved, a first-default combination the user records later is theirs and stays.
    manager->update({A::toggleMonitorSidebar, 1, 0x1800, true});
    manager.reset();
    RecordingHotKeyBackend otherBackend;
    GlobalShortcutManager restarted(*store, otherBackend);
    EXPECT_EQ(restarted.binding(A::toggleMonitorSidebar),
              (ShortcutBinding{A::toggleMonitorSidebar, 1, 0x1800, true}));
}

// press goes through the backend by key and mask, while activated carries a number, and numbers
// beyond 7 are dropped. Three inputs trigger: press(2, 0x900) gives openDeviceControl, press(8,
// 0x1100) gives startCleanerScan, and number 5 gives toggleDynamicIsland.
TEST_F(ShortcutManagerFixture, PressAnnouncesTheActionAtItsNumberAndIgnoresHigherNumbers)
{
    auto manager = makeManager();
    QSignalSpy triggered(manager.get(), &GlobalShortcutManager::norvShortcutTriggered);
    ASSERT_TRUE(backend.press(2, 0x900));
    ASSERT_TRUE(backend.press(8, 0x1100));
    Q_EMIT backend.activated(GlobalShortcutManager::kSignature, 8);
    Q_EMIT backend.activated(0, 5); // a foreign signature still counts: it is not compared
    ASSERT_EQ(triggered.count(), 3);
    EXPECT_EQ(triggered[0][0].value<ShortcutAction>(), ShortcutAction::openDeviceControl);
    EXPECT_EQ(triggered[1][0].value<ShortcutAction>(), ShortcutAction::startCleanerScan);
    EXPECT_EQ(triggered[2][0].value<ShortcutAction>(), ShortcutAction::toggleDynamicIsland);
}

// Destroying the manager releases every hot key it registered.
TEST_F(ShortcutManagerFixture, DestroyingTheManagerReleasesItsHotKeys)
{
    makeManager().reset();
    EXPECT_TRUE(backend.registered.isEmpty());
}
