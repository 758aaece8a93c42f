/*
 * Tests MachineSummary::from, which turns raw MachineFacts into display fields. The facts are OS
 * release fields, CPU names, firmware and device-tree model strings, memory size and host names.
 * One test checks a complete fact set. The table test edits a fresh copy of that set for each row
 * and reads a single output through a pointer to member, so each row pins one step of one fallback
 * chain. Blank or whitespace-only facts count as missing. For the host name, the OS strings, the
 * chip and the model, the last resort is "Linux".
 */
#include "core/common/MachineSummary.h"

#include <gtest/gtest.h>

#include <functional>

using namespace norv;

namespace {

// A complete fact set that every fallback row starts from. 16 GiB is 17179869184 bytes.
MachineFacts ubuntuLaptop()
{
    MachineFacts facts;
    facts.osName = QStringLiteral("Ubuntu");
    facts.osVersion = QStringLiteral("22.04.4 LTS (Jammy Jellyfish)");
    facts.osVersionId = QStringLiteral("22.04");
    facts.osCodename = QStringLiteral("jammy");
    facts.osPrettyName = QStringLiteral("Ubuntu 22.04.4 LTS");
    facts.cpuModelName = QStringLiteral("11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz");
    facts.dmiProductName = QStringLiteral("XPS 13 9310");
    facts.memTotalBytes = 16ull * 1024 * 1024 * 1024;
    facts.prettyHostName = QStringLiteral("Anna's XPS");
    facts.kernelHostName = QStringLiteral("anna-xps");
    return facts;
}

} // namespace

TEST(MachineSummary, DescribesATypicalLaptop)
{
    // Both host name and device name come from the pretty host name when it is present.
    const MachineSummary summary = MachineSummary::from(ubuntuLaptop());
    EXPECT_EQ(summary.hostName, QStringLiteral("Anna's XPS"));
    EXPECT_EQ(summary.deviceName, QStringLiteral("Anna's XPS"));
    // The version string joins osName and osVersionId with a space, not the full osVersion. The
    // marketing name is the parenthesised part of osVersion.
    EXPECT_EQ(summary.osVersionString, QStringLiteral("Ubuntu 22.04"));
    EXPECT_EQ(summary.osMarketingName, QStringLiteral("Jammy Jellyfish"));
    EXPECT_EQ(summary.chipName, QStringLiteral("11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz"));
    EXPECT_EQ(summary.modelName, QStringLiteral("XPS 13 9310"));
    EXPECT_EQ(summary.physicalMemoryBytes, 17179869184u);
    // 17179869184 / 1024^3 = 16.0, so the GB figure uses binary units; dividing by 10^9 would give
    // about 17.18.
    EXPECT_DOUBLE_EQ(summary.physicalMemoryGB(), 16.0);
    // The architecture is not taken from the facts. It always equals buildArchitecture().
    EXPECT_EQ(summary.architecture, MachineSummary::buildArchitecture());
}

TEST(MachineSummary, FallsBackFieldByField)
{
    // field points at one QString member of MachineSummary, so a single loop can check a different
    // output for each row.
    struct Case
    {
        const char *what;
        std::function<void(MachineFacts &)> change;
        QString MachineSummary::*field;
        QString expected;
    };
    // The two host-name rows differ: a blank pretty name makes hostName "Linux" even though a
    // kernel name is present, but a cleared pretty name makes deviceName fall back to the kernel
    // host name.
    const Case cases[] = {
        {"blank pretty host name: the fallback text",
         [](MachineFacts &f) { f.prettyHostName = QStringLiteral(" \n"); },
         &MachineSummary::hostName, QStringLiteral("Linux")},
        {"no pretty host name: device name is the kernel's",
         [](MachineFacts &f) { f.prettyHostName.clear(); }, &MachineSummary::deviceName,
         QStringLiteral("anna-xps")},
        {"no VERSION_ID: the name alone", [](MachineFacts &f) { f.osVersionId.clear(); },
         &MachineSummary::osVersionString, QStringLiteral("Ubuntu")},
        {"no os-release at all: Linux", [](MachineFacts &f) { f = {}; },
         &MachineSummary::osVersionString, QStringLiteral("Linux")},
        {"lower-case code name in parentheses is capitalized",
         [](MachineFacts &f) { f.osVersion = QStringLiteral("12 (bookworm)"); },
         &MachineSummary::osMarketingName, QStringLiteral("Bookworm")},
        {"no parentheses: VERSION_CODENAME capitalized",
         [](MachineFacts &f) { f.osVersion = QStringLiteral("22.04.4 LTS"); },
         &MachineSummary::osMarketingName, QStringLiteral("Jammy")},
        {"Fedora's edition in parentheses is not a code name",
         [](MachineFacts &f) {
             // The parenthesised text equals osVariant, which is how it is told apart from a code
             // name. With the code name also cleared, the pretty name is used.
             f.osVersion = QStringLiteral("39 (Workstation Edition)");
             f.osVariant = QStringLiteral("Workstation Edition");
             f.osCodename.clear();
             f.osPrettyName = QStringLiteral("Fedora Linux 39 (Workstation Edition)");
         },
         &MachineSummary::osMarketingName, QStringLiteral("Fedora Linux 39 (Workstation Edition)")},
        {"rolling release without code name: PRETTY_NAME",
         [](MachineFacts &f) {
             // With no version and no code name, only the pretty name is left for the marketing
             // name.
             f.osVersion.clear();
             f.osCodename.clear();
             f.osPrettyName = QStringLiteral("Arch Linux");
         },
         &MachineSummary::osMarketingName, QStringLiteral("Arch Linux")},
        {"nothing at all: Linux", [](MachineFacts &f) { f = {}; }, &MachineSummary::osMarketingName,
         QStringLiteral("Linux")},
        {"a brand string with trailing newline and spaces is trimmed",
         [](MachineFacts &f) {
             f.cpuModelName = QStringLiteral("AMD Ryzen 7 4800H with Radeon Graphics   \n");
         },
         &MachineSummary::chipName, QStringLiteral("AMD Ryzen 7 4800H with Radeon Graphics")},
        {"ARM board: device-tree model before the SoC",
         [](MachineFacts &f) {
             // With no CPU model name and no DMI name, the device-tree model is taken before
             // cpuHardware.
             f.cpuModelName.clear();
             f.dmiProductName.clear();
             f.deviceTreeModel = QStringLiteral("Raspberry Pi 4 Model B Rev 1.1");
             f.cpuHardware = QStringLiteral("BCM2835");
         },
         &MachineSummary::chipName, QStringLiteral("Raspberry Pi 4 Model B Rev 1.1")},
        {"ARM without device tree: the SoC",
         [](MachineFacts &f) {
             // cpuHardware is taken before both cpuProcessor and the DMI product name, which is
             // still set from the base facts.
             f.cpuModelName.clear();
             f.cpuHardware = QStringLiteral("Qualcomm Technologies, Inc SDM845");
             f.cpuProcessor = QStringLiteral("AArch64 Processor rev 13 (aarch64)");
         },
         &MachineSummary::chipName, QStringLiteral("Qualcomm Technologies, Inc SDM845")},
        {"older ARM kernel: the Processor line",
         [](MachineFacts &f) {
             // With only the Processor line left, it is used ahead of the DMI product name that is
             // still present.
             f.cpuModelName.clear();
             f.cpuProcessor = QStringLiteral("ARMv7 Processor rev 4 (v7l)");
         },
         &MachineSummary::chipName, QStringLiteral("ARMv7 Processor rev 4 (v7l)")},
        {"no CPU name: the model identifier",
         [](MachineFacts &f) { f.cpuModelName = QStringLiteral("   "); }, &MachineSummary::chipName,
         QStringLiteral("XPS 13 9310")},
        {"no CPU name and no identifier: Linux", [](MachineFacts &f) { f = {}; },
         &MachineSummary::chipName, QStringLiteral("Linux")},
        {"the identifier is shown as the firmware reports it",
         [](MachineFacts &f) { f.dmiProductName = QStringLiteral("Mac14,2"); },
         &MachineSummary::modelName, QStringLiteral("Mac14,2")},
        {"DMI product name wins over the device tree",
         [](MachineFacts &f) { f.deviceTreeModel = QStringLiteral("Some Board"); },
         &MachineSummary::modelName, QStringLiteral("XPS 13 9310")},
        {"blank DMI product name: the device-tree model",
         [](MachineFacts &f) {
             // A whitespace-only DMI name counts as missing, so the device-tree model is used.
             f.dmiProductName = QStringLiteral(" \n");
             f.deviceTreeModel = QStringLiteral("Apple MacBook Air (13-inch, M2, 2022)");
         },
         &MachineSummary::modelName, QStringLiteral("Apple MacBook Air (13-inch, M2, 2022)")},
        {"no identifier at all: Linux", [](MachineFacts &f) { f.dmiProductName.clear(); },
         &MachineSummary::modelName, QStringLiteral("Linux")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per row keeps one row's change from leaking into the next, and SCOPED_TRACE
        // labels any failure with the row's text.
        MachineFacts facts = ubuntuLaptop();
        c.change(facts);
        EXPECT_EQ(MachineSummary::from(facts).*c.field, c.expected);
    }
}
