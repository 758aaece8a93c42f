#include "core/settings/PreferencesStore.h"
#include "core/shortcuts/GlobalShortcutManager.h"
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

struct ShortcutManagerFixture : ::testing::Test
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    RecordingHotKeyBackend backend;

    std::unique_ptr<GlobalShortcutManager> makeManager()
    {
        return std::make_unique<GlobalShortcutManager>(*store, backend);
    }

    QList<ShortcutBinding> defaults() const
    {
        QList<ShortcutBinding> list;
        for (ShortcutAction action : kAllShortcutActions)
            list.append(ShortcutBinding::defaultFor(action));
        return list;
    }

    void storeJson(const QByteArray &json)
    {
        store->setData(GlobalShortcutManager::storageKey(), json);
    }
};

QByteArray storedWithout(ShortcutAction missing, quint32 changedKeyForToggleApp)
{
    QJsonArray array;
    for (ShortcutAction action : kAllShortcutActions) {
        if (action == missing)
            continue;
        ShortcutBinding binding = ShortcutBinding::defaultFor(action);
        if (action == ShortcutAction::toggleApp)
            binding.keyCode = changedKeyForToggleApp;
        array.append(QJsonDocument::fromJson(ShortcutBinding::encodeList({binding})).array()[0]);
    }
    return QJsonDocument(array).toJson();
}

} // namespace

TEST_F(ShortcutManagerFixture, NothingStoredGivesTheEightDefaultsAndRegistersAllButTheDuplicate)
{
    auto manager = makeManager();
    EXPECT_EQ(manager->allBindings(), defaults());
    // toggleApp and openSystemMonitor share ⌘⇧M: the first one in action order gets it.
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 4, 5, 6, 7}));
    EXPECT_TRUE(manager->isRegistered(ShortcutAction::toggleApp));
    EXPECT_FALSE(manager->isRegistered(ShortcutAction::openSystemMonitor));
    EXPECT_TRUE(manager->binding(ShortcutAction::openSystemMonitor).isEnabled);

    const HotKeyRequest request = *backend.requestFor(0);
    EXPECT_EQ(request.signature, 0x4E4F5256u); // "NORV"
    EXPECT_EQ(request.keyCode, 46u);
    EXPECT_EQ(request.modifiers, 768u);
    EXPECT_EQ(request.name, "toggleApp");
    EXPECT_FALSE(store->contains(GlobalShortcutManager::storageKey()));
}

TEST_F(ShortcutManagerFixture, StoredListMissingOneActionGetsItsDefault)
{
    storeJson(storedWithout(ShortcutAction::toggleIslandExpanded, 12));
    auto manager = makeManager();
    QList<ShortcutBinding> expected = defaults();
    expected[0].keyCode = 12;
    EXPECT_EQ(manager->allBindings(), expected);
    // With toggleApp moved away, openSystemMonitor now gets ⌘⇧M.
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ShortcutManagerFixture, UndecodableStoredValuesFallBackToDefaultsAndStayStored)
{
    const QByteArray valid = storedWithout(ShortcutAction::openDeviceControl, 12);
    QByteArray unknownAction = valid;
    unknownAction.replace("\"toggleApp\"", "\"toggleEverything\"");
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
        EXPECT_EQ(store->dataForKey(GlobalShortcutManager::storageKey()), stored);
    }

    // A value of another kind counts as absent too.
    store->setString(GlobalShortcutManager::storageKey(), QString::fromUtf8(valid));
    EXPECT_EQ(makeManager()->allBindings(), defaults());
}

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

TEST_F(ShortcutManagerFixture, UpdateSavesAllEightInOrderAndAFreshManagerReadsThem)
{
    auto manager = makeManager();
    QSignalSpy changed(manager.get(), &GlobalShortcutManager::bindingsChanged);
    const ShortcutBinding changedBinding{ShortcutAction::startCleanerScan, 53, 0, true};
    manager->update(changedBinding);
    EXPECT_EQ(changed.count(), 1);

    const QJsonArray saved =
        QJsonDocument::fromJson(*store->dataForKey(GlobalShortcutManager::storageKey())).array();
    ASSERT_EQ(saved.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(saved[i].toObject().value("action").toString(), toString(kAllShortcutActions[i]));
    EXPECT_EQ(saved[2].toObject(), (QJsonObject{{"action", "startCleanerScan"},
                                                {"keyCode", 53},
                                                {"modifiers", 0},
                                                {"isEnabled", true}}));

    RecordingHotKeyBackend otherBackend;
    GlobalShortcutManager reread(*store, otherBackend);
    EXPECT_EQ(reread.binding(ShortcutAction::startCleanerScan), changedBinding);
    EXPECT_EQ(otherBackend.requestFor(2)->keyCode, 53u);
}

TEST_F(ShortcutManagerFixture, ResetRestoresTheDefaultAndRegistersIt)
{
    auto manager = makeManager();
    manager->update({ShortcutAction::openDeviceControl, 0, 0, false});
    EXPECT_EQ(backend.requestFor(7), std::nullopt);
    manager->reset(ShortcutAction::openDeviceControl);
    EXPECT_EQ(manager->binding(ShortcutAction::openDeviceControl),
              ShortcutBinding::defaultFor(ShortcutAction::openDeviceControl));
    EXPECT_EQ(backend.requestFor(7)->keyCode, 40u);
    EXPECT_EQ(ShortcutBinding::decodeList(*store->dataForKey(GlobalShortcutManager::storageKey())),
              defaults());
}

TEST_F(ShortcutManagerFixture, ConflictsListOtherEnabledActionsWithTheSameCombination)
{
    auto manager = makeManager();
    const ShortcutBinding candidate{ShortcutAction::openSmartCleaner, 46, 768, true};
    EXPECT_EQ(
        manager->conflicts(candidate),
        (QList<ShortcutAction>{ShortcutAction::toggleApp, ShortcutAction::openSystemMonitor}));
    // The action's own binding is never a conflict with itself.
    EXPECT_EQ(manager->conflicts({ShortcutAction::toggleApp, 46, 768, true}),
              QList<ShortcutAction>{ShortcutAction::openSystemMonitor});
    ShortcutBinding disabled = candidate;
    disabled.isEnabled = false;
    EXPECT_TRUE(manager->conflicts(disabled).isEmpty());
    // Same key with another mask, or same mask with another key, is free.
    EXPECT_TRUE(manager->conflicts({ShortcutAction::openSmartCleaner, 46, 256, true}).isEmpty());
    EXPECT_TRUE(manager->conflicts({ShortcutAction::openSmartCleaner, 45, 768, true}).isEmpty());

    manager->update({ShortcutAction::toggleApp, 46, 768, false});
    EXPECT_EQ(manager->conflicts(candidate),
              QList<ShortcutAction>{ShortcutAction::openSystemMonitor});
}

TEST_F(ShortcutManagerFixture, DisablingUnregistersAtOnceAndReenablingRegistersAgain)
{
    auto manager = makeManager();
    ShortcutBinding binding = manager->binding(ShortcutAction::toggleMonitorSidebar);
    binding.isEnabled = false;
    manager->update(binding);
    EXPECT_FALSE(manager->isRegistered(ShortcutAction::toggleMonitorSidebar));
    EXPECT_EQ(backend.requestFor(4), std::nullopt);
    EXPECT_FALSE(backend.press(1, 6144));

    binding.isEnabled = true;
    manager->update(binding);
    EXPECT_TRUE(manager->isRegistered(ShortcutAction::toggleMonitorSidebar));
    EXPECT_TRUE(backend.press(1, 6144));

    // Disabling toggleApp frees ⌘⇧M for openSystemMonitor at the next registration.
    manager->update({ShortcutAction::toggleApp, 46, 768, false});
    EXPECT_TRUE(manager->isRegistered(ShortcutAction::openSystemMonitor));
    // Every registration pass releases every handle it held first.
    EXPECT_EQ(backend.registered.size(), 7);
}

TEST_F(ShortcutManagerFixture, ACombinationHeldElsewhereLeavesOnlyThatActionWithoutHotKey)
{
    backend.heldElsewhere.insert({2, 4352});
    auto manager = makeManager();
    EXPECT_FALSE(manager->isRegistered(ShortcutAction::toggleDynamicIsland));
    EXPECT_TRUE(manager->binding(ShortcutAction::toggleDynamicIsland).isEnabled);
    EXPECT_EQ(backend.registeredNumbers(), (QList<quint32>{0, 1, 2, 4, 6, 7}));

    manager->update({ShortcutAction::toggleDynamicIsland, 2, 4608, true});
    EXPECT_TRUE(manager->isRegistered(ShortcutAction::toggleDynamicIsland));
}

TEST_F(ShortcutManagerFixture, PressAnnouncesTheActionAtItsNumberAndIgnoresHigherNumbers)
{
    auto manager = makeManager();
    QSignalSpy triggered(manager.get(), &GlobalShortcutManager::norvShortcutTriggered);
    ASSERT_TRUE(backend.press(40, 768));
    ASSERT_TRUE(backend.press(1, 2304));
    Q_EMIT backend.activated(GlobalShortcutManager::kSignature, 8);
    Q_EMIT backend.activated(0, 5); // a foreign signature still counts: it is not compared
    ASSERT_EQ(triggered.count(), 3);
    EXPECT_EQ(triggered[0][0].value<ShortcutAction>(), ShortcutAction::openDeviceControl);
    EXPECT_EQ(triggered[1][0].value<ShortcutAction>(), ShortcutAction::startCleanerScan);
    EXPECT_EQ(triggered[2][0].value<ShortcutAction>(), ShortcutAction::toggleDynamicIsland);
}

TEST_F(ShortcutManagerFixture, DestroyingTheManagerReleasesItsHotKeys)
{
    makeManager().reset();
    EXPECT_TRUE(backend.registered.isEmpty());
}
