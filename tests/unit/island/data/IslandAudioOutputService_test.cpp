/*
 * Tests for the audio output service: how a sink's description, form factor, bus and display port
 * decide whether it counts as built-in and which icon its device shows, and how the service lists
 * sinks from the fake backend and switches the default output.
 */
#include "unit/island/data/IslandDataFakes.h"

#include "core/island/data/audio/IslandAudioOutputService.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace norv;

TEST(IslandAudioOutputService, BuiltInAndSymbolsFollowTheSinkProperties)
{
    struct Case
    {
        const char *name;
        AudioSinkInfo sink;
        bool builtIn;
        QString symbol;
    };
    // Every sink shares one name; only the description, form factor, bus and display-port flag
    // vary between rows.
    auto sink = [](QString description, QString formFactor, QString bus, bool display) {
        AudioSinkInfo s;
        s.name = QStringLiteral("alsa_output.x");
        s.description = std::move(description);
        s.formFactor = std::move(formFactor);
        s.bus = std::move(bus);
        s.activePortIsDisplay = display;
        return s;
    };
    // Expected rules: pci or platform sinks are built in unless the active port is a display, as
    // the HDMI row shows. Built-in devices get the laptop icon; headset or headphone form factors,
    // or a Bluetooth device recognised by its name, get headphones; everything else gets speakers.
    const std::vector<Case> cases{
        {"laptop speakers", sink("Built-in Audio Analog Stereo", "internal", "pci", false), true,
         "computer-laptop"},
        {"onboard without a form factor", sink("Built-in Audio", "", "pci", false), true,
         "computer-laptop"},
        {"SoC audio", sink("Speakers", "", "platform", false), true, "computer-laptop"},
        {"HDMI of the onboard graphics", sink("HDMI / DisplayPort", "", "pci", true), false,
         "audio-speakers"},
        {"USB interface", sink("Scarlett 2i2 USB", "", "usb", false), false, "audio-speakers"},
        {"USB headset", sink("USB Headset", "headset", "usb", false), false, "audio-headphones"},
        {"Bluetooth earbuds by name", sink("AirPods Pro", "", "bluetooth", false), false,
         "audio-headphones"},
        {"headphones by form factor", sink("WH-1000XM4", "headphone", "bluetooth", false), false,
         "audio-headphones"},
        {"external speaker form factor", sink("Speaker", "speaker", "usb", false), false,
         "audio-speakers"},
    };
    for (const Case &c : cases) {
        const bool builtIn = IslandAudioOutputService::isBuiltIn(c.sink);
        EXPECT_EQ(builtIn, c.builtIn) << c.name;
        // The device is built from the service's own verdict, so the icon check rests on the
        // built-in check.
        const AudioOutputDevice device{1, c.sink.description, builtIn, c.sink.formFactor};
        EXPECT_EQ(device.iconName(), c.symbol) << c.name;
    }
}

TEST(IslandAudioOutputService, ListsSinksOnlyAndSwitchesByTheLastRefreshedName)
{
    test::FakeAudioBackend audio;
    IslandAudioOutputService service(audio);
    ASSERT_EQ(service.devices().size(), 2); // the mic and the monitor source are not listed
    EXPECT_EQ(service.devices()[0].name, QStringLiteral("Built-in Audio"));
    // 10 is the sink whose name matches the backend's default sink name, "speakers".
    EXPECT_EQ(service.defaultDeviceID(), 10u);

    QSignalSpy defaults(&service, &IslandAudioOutputService::defaultDeviceIDChanged);
    // Switching writes the chosen sink's name to the backend and emits one change.
    service.setDefaultOutput(11);
    EXPECT_EQ(audio.m_model.defaultSinkName, QStringLiteral("usb"));
    EXPECT_EQ(service.defaultDeviceID(), 11u);
    EXPECT_EQ(defaults.count(), 1);
    service.setDefaultOutput(42); // unknown id: silently nothing
    EXPECT_EQ(service.defaultDeviceID(), 11u);

    // A default name that matches no listed sink leaves no default id after refresh.
    audio.m_model.defaultSinkName = QStringLiteral("gone");
    service.refresh();
    EXPECT_FALSE(service.defaultDeviceID());
    // A disconnected server with no sinks is expected to give an empty device list.
    audio.m_model.connected = false;
    audio.m_model.sinks.clear();
    service.refresh();
    EXPECT_TRUE(service.devices().isEmpty());
}
