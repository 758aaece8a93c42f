/*
 * Checks that a music panel inside a nook panel host, wired by IslandNookBinding, changes the
 * audio server's default output when an output row is tapped, and shows that change. A store set
 * to the music section makes the host show a music panel. Its controls come from musicControls
 * with the output service, and bind gives the same service to the host. So a row tap goes from
 * panel to service to the fake backend, and the service's change comes back to move the default
 * mark.
 */
#include "core/island/data/audio/IslandAudioOutputService.h"
#include "core/island/data/nook/IslandNookStore.h"
#include "core/settings/PreferencesStore.h"
#include "support/ManualTime.h"
#include "ui/island/nook/IslandNookBinding.h"
#include "ui/island/nook/IslandNookPanelHost.h"
#include "unit/island/data/IslandDataFakes.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace norv;

TEST(IslandNookBinding, OutputRowTapSetsTheServersDefaultOutput)
{
    auto prefs = PreferencesStore::inMemory();
    test::ManualScheduler scheduler;
    test::ManualClock clock;
    IslandNookStore store(*prefs, scheduler);
    store.selectSection(IslandNookSection::music);
    test::FakeAudioBackend backend;
    IslandAudioOutputService outputs(backend);

    // The first argument to musicControls is null and only the output service is passed, so only
    // the output controls have something to call here.
    IslandNookPanelHost host(store, clock, {}, IslandNookBinding::musicControls(nullptr, &outputs));
    IslandNookServices services;
    services.outputs = &outputs;
    IslandNookBinding::bind(host, services);
    host.resize(420, 300);
    host.show();

    auto *music = qobject_cast<IslandNookMusicPanel *>(host.currentPanel());
    ASSERT_NE(music, nullptr);
    // The laptop control opens the output list; the rows exist only after it, and the first row
    // starts as the default.
    QTest::mouseClick(music->controlButton(QStringLiteral("computer-laptop")), Qt::LeftButton);
    ASSERT_EQ(music->outputRows().size(), 2);
    EXPECT_TRUE(music->outputRows()[0]->property("isDefault").toBool());

    // The row order and the "usb" sink with id 11 come from the fake backend's model, so these
    // expectations follow that fixture.
    QTest::mouseClick(music->outputRows()[1], Qt::LeftButton);
    EXPECT_EQ(backend.m_model.defaultSinkName, QStringLiteral("usb"));
    EXPECT_EQ(outputs.defaultDeviceID(), 11u);
    // The change comes back through the service and moves the check mark.
    ASSERT_EQ(music->outputRows().size(), 2);
    EXPECT_TRUE(music->outputRows()[1]->property("isDefault").toBool());
}
