/*
 * Tests LinuxMachineFacts, which reads machine facts from a folder standing in for the root file
 * system, and MachineSummary::from, which turns those facts into display strings. Captured trees
 * in the test data cover several kinds of machine. Temporary roots cover the choice between
 * os-release files and the empty case. The environment-file and meminfo parsers are tested on
 * their own, and a last test reads the live system.
 */
#include "platform/linux/common/LinuxMachineFacts.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace norv;

namespace {

QString machine(const char *name)
{
    // Resolves a captured tree's name to its folder in the test data.
    return test::dataDir() + QStringLiteral("/common/machines/") + QString::fromLatin1(name);
}

MachineSummary summaryOf(const char *name, const QString &kernelHostName = QStringLiteral("host"))
{
    // The kernel identity is passed in rather than read from uname, so results do not depend on
    // the machine running the test; the host name defaults to "host".
    return MachineSummary::from(
        LinuxMachineFacts::read(machine(name), {kernelHostName, QStringLiteral("6.1.0-18-amd64")}));
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Parent folders are created first; the QFile closes when it leaves scope, so the content is
    // on disk before any read.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

struct MachineCase
{
    const char *tree;
    const char *kernelHostName;
    // The whole summary is held, but the loop below never compares its architecture field.
    MachineSummary expected;
};

TEST(LinuxMachineFacts, SummarisesCapturedMachines)
{
    // The architecture comes from the build, so every expected summary carries the same value.
    const QString arch = MachineSummary::buildArchitecture();
    const MachineCase cases[] = {
        // This build machine: a Debian 12 VM without DMI or device tree.
        {"debian12-vm",
         "vm",
         {QStringLiteral("Linux"), QStringLiteral("vm"), QStringLiteral("Debian GNU/Linux 12"),
          QStringLiteral("Bookworm"), QStringLiteral("AMD EPYC"), QStringLiteral("Linux"),
          24683572ull * 1024, arch}},
        {"ubuntu2204-xps13",
         "anna-xps",
         {QStringLiteral("Anna's XPS 13"), QStringLiteral("Anna's XPS 13"),
          QStringLiteral("Ubuntu 22.04"), QStringLiteral("Jammy Jellyfish"),
          QStringLiteral("11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz"),
          QStringLiteral("XPS 13 9310"), 16088476ull * 1024, arch}},
        // 64-bit ARM kernel: no "model name"; the board comes from the device tree.
        {"raspberrypi4",
         "raspberrypi",
         {QStringLiteral("Linux"), QStringLiteral("raspberrypi"),
          QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("Bookworm"),
          QStringLiteral("Raspberry Pi 4 Model B Rev 1.4"),
          QStringLiteral("Raspberry Pi 4 Model B Rev 1.4"), 3880180ull * 1024, arch}},
        // Apple silicon: no DMI, device tree only under sysfs; Fedora's edition is no code name.
        {"asahi-macbookair-m2",
         "fedora",
         {QStringLiteral("Linux"), QStringLiteral("fedora"),
          QStringLiteral("Fedora Linux Asahi Remix 40"),
          QStringLiteral("Fedora Linux Asahi Remix 40 (KDE Plasma)"),
          QStringLiteral("Apple MacBook Air (13-inch, M2, 2022)"),
          QStringLiteral("Apple MacBook Air (13-inch, M2, 2022)"), 15958624ull * 1024, arch}},
        // Empty os-release and machine-info, blank DMI name, padded brand string, no meminfo.
        {"broken",
         "localhost",
         {QStringLiteral("Linux"), QStringLiteral("localhost"), QStringLiteral("Linux"),
          QStringLiteral("Linux"), QStringLiteral("AMD Ryzen 7 4800H with Radeon Graphics"),
          QStringLiteral("Linux"), 0, arch}},
    };
    // Fields are compared one at a time so a failure names the field that differs.
    for (const MachineCase &c : cases) {
        SCOPED_TRACE(c.tree);
        const MachineSummary summary = summaryOf(c.tree, QString::fromLatin1(c.kernelHostName));
        EXPECT_EQ(summary.hostName, c.expected.hostName);
        EXPECT_EQ(summary.deviceName, c.expected.deviceName);
        EXPECT_EQ(summary.osVersionString, c.expected.osVersionString);
        EXPECT_EQ(summary.osMarketingName, c.expected.osMarketingName);
        EXPECT_EQ(summary.chipName, c.expected.chipName);
        EXPECT_EQ(summary.modelName, c.expected.modelName);
        // The expected memory is meminfo's kB figure times 1024; the broken tree has no meminfo,
        // so it expects 0.
        EXPECT_EQ(summary.physicalMemoryBytes, c.expected.physicalMemoryBytes);
    }
}

TEST(LinuxMachineFacts, KeepsTheRawFactsOfAnArmBoard)
{
    const MachineFacts facts =
        LinuxMachineFacts::read(machine("raspberrypi4"), {QStringLiteral("raspberrypi"),
                                                          QStringLiteral("6.6.20+rpt-rpi-v8")});
    // This tree's cpuinfo has no model name line, so the field stays empty and the chip name above
    // comes from elsewhere.
    EXPECT_EQ(facts.cpuModelName, QString());
    // The SoC line sits after the processor blocks.
    EXPECT_EQ(facts.cpuHardware, QStringLiteral("BCM2835"));
    // The device-tree string loses its terminating NUL.
    EXPECT_EQ(facts.deviceTreeModel, QStringLiteral("Raspberry Pi 4 Model B Rev 1.4"));
    // The raw code name stays lowercase; the summary for this tree shows it as "Bookworm".
    EXPECT_EQ(facts.osCodename, QStringLiteral("bookworm"));
    EXPECT_EQ(facts.kernelRelease, QStringLiteral("6.6.20+rpt-rpi-v8"));
    EXPECT_EQ(facts.kernelHostName, QStringLiteral("raspberrypi"));
}

TEST(LinuxMachineFacts, UsesUsrLibOsReleaseOnlyWhenEtcHasNone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // At first only usr/lib/os-release exists, so its NAME is used.
    writeFile(root.filePath(QStringLiteral("usr/lib/os-release")),
              "NAME=\"Arch Linux\"\nPRETTY_NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n");
    MachineFacts facts = LinuxMachineFacts::read(root.path(), {});
    EXPECT_EQ(facts.osName, QStringLiteral("Arch Linux"));
    EXPECT_EQ(MachineSummary::from(facts).osMarketingName, QStringLiteral("Arch Linux"));

    // Once etc/os-release exists it wins outright, even though it carries only NAME.
    writeFile(root.filePath(QStringLiteral("etc/os-release")), "NAME=Gentoo\n");
    facts = LinuxMachineFacts::read(root.path(), {});
    EXPECT_EQ(facts.osName, QStringLiteral("Gentoo"));
}

TEST(LinuxMachineFacts, ReadsNothingFromAnEmptyRoot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // An empty root with an empty kernel identity gives default-constructed facts, so missing
    // files contribute nothing.
    EXPECT_EQ(LinuxMachineFacts::read(root.path(), {}), MachineFacts());
}

TEST(LinuxMachineFacts, ParsesShellQuotingOfEnvironmentFiles)
{
    // The input mixes a comment, three quoting styles, escapes, an empty value, padding, two
    // malformed lines and a repeated key.
    const auto values =
        LinuxMachineFacts::parseEnvironmentFile("# comment\n"
                                                "PLAIN=value\n"
                                                "DOUBLE=\"Fedora Linux 40 (KDE Plasma)\"\n"
                                                "SINGLE='it is $HOME'\n"
                                                "ESCAPED=\"say \\\"hi\\\" for \\$5 \\\\ ok\"\n"
                                                "EMPTY=\n"
                                                "  INDENTED = spaced  \n"
                                                "no equals sign\n"
                                                "=orphan\n"
                                                "PLAIN=later wins\n");
    // A repeated key keeps its last assignment.
    EXPECT_EQ(values.value(QStringLiteral("PLAIN")), QStringLiteral("later wins"));
    EXPECT_EQ(values.value(QStringLiteral("DOUBLE")),
              QStringLiteral("Fedora Linux 40 (KDE Plasma)"));
    // Single quotes keep $HOME literal.
    EXPECT_EQ(values.value(QStringLiteral("SINGLE")), QStringLiteral("it is $HOME"));
    // Inside double quotes a backslash escapes the quote, the dollar sign and itself.
    EXPECT_EQ(values.value(QStringLiteral("ESCAPED")), QStringLiteral("say \"hi\" for $5 \\ ok"));
    // An empty assignment is stored as a present key with an empty value, which contains() can
    // tell apart from a missing key.
    EXPECT_TRUE(values.contains(QStringLiteral("EMPTY")));
    EXPECT_EQ(values.value(QStringLiteral("EMPTY")), QString());
    // Blanks around both the key and the value are trimmed.
    EXPECT_EQ(values.value(QStringLiteral("INDENTED")), QStringLiteral("spaced"));
    // Six keys remain: PLAIN, DOUBLE, SINGLE, ESCAPED, EMPTY and INDENTED; the comment, the line
    // without '=' and the line with an empty key add none.
    EXPECT_EQ(values.size(), 6);
}

TEST(LinuxMachineFacts, MemTotalIsConvertedFromKibibytes)
{
    // 2048 kB × 1024 = 2097152 bytes; the MemFree line before it is skipped.
    EXPECT_EQ(LinuxMachineFacts::parseMemTotalBytes("MemFree: 1 kB\nMemTotal:    2048 kB\n"),
              2097152u);
    // A MemTotal label without a number, or no MemTotal line at all, gives 0.
    EXPECT_EQ(LinuxMachineFacts::parseMemTotalBytes("MemTotal:\n"), 0u);
    EXPECT_EQ(LinuxMachineFacts::parseMemTotalBytes("MemFree: 1 kB\n"), 0u);
}

TEST(LinuxMachineFacts, ReadsTheLiveSystem)
{
    // Against the live system only presence is checked, since the values differ from machine to
    // machine.
    const LinuxMachineFacts::KernelIdentity kernel = LinuxMachineFacts::unameIdentity();
    EXPECT_FALSE(kernel.release.isEmpty());
    const MachineSummary summary = LinuxMachineFacts::currentSummary();
    EXPECT_GT(summary.physicalMemoryBytes, 0u);
    EXPECT_FALSE(summary.osVersionString.isEmpty());
    EXPECT_FALSE(summary.chipName.isEmpty());
}
