/*
 * Derives the machine summary from raw system facts. Each field is taken from an ordered list of
 * candidates, trimmed first, with "Linux" as the last fallback. Whitespace-only values count as
 * missing.
 */
#include "core/common/MachineSummary.h"

#include <QSysInfo>

#include <initializer_list>

namespace norv {

namespace {

// Returns the trimmed value rather than the original, so the result never carries the file's
// surrounding whitespace.
QString firstNonEmpty(std::initializer_list<QString> candidates)
{
    for (const QString &candidate : candidates) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

QString capitalizedFirst(QString text)
{
    // Only the first character is raised: "jammy jellyfish" becomes "Jammy jellyfish".
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

/** The text inside the last pair of parentheses of VERSION, for example "12 (bookworm)". */
QString parenthesizedPart(const QString &version)
{
    const qsizetype close = version.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return {};
    // The search runs backward from the closing parenthesis, so "22.04.4 LTS (Jammy Jellyfish)"
    // gives "Jammy Jellyfish".
    const qsizetype open = version.lastIndexOf(QLatin1Char('('), close);
    if (open < 0)
        return {};
    return version.mid(open + 1, close - open - 1).trimmed();
}

QString marketingName(const MachineFacts &facts)
{
    QString codename = parenthesizedPart(facts.osVersion);
    // Fedora puts its edition there ("39 (Workstation Edition)"), which is not a code name.
    if (!codename.isEmpty() &&
        codename.compare(facts.osVariant.trimmed(), Qt::CaseInsensitive) == 0)
        codename.clear();
    // A VERSION without parentheses, or one whose parentheses hold only the variant, falls back to
    // VERSION_CODENAME, for example "bookworm" becoming "Bookworm".
    if (codename.isEmpty())
        codename = facts.osCodename.trimmed();
    if (!codename.isEmpty())
        return capitalizedFirst(codename);
    const QString pretty = facts.osPrettyName.trimmed();
    return pretty.isEmpty() ? MachineSummary::fallbackName() : pretty;
}

QString versionText(const MachineFacts &facts)
{
    // os-release(5): a missing NAME defaults to "Linux".
    QString name = facts.osName.trimmed();
    if (name.isEmpty())
        name = MachineSummary::fallbackName();
    const QString versionId = facts.osVersionId.trimmed();
    // NAME "Debian GNU/Linux" with VERSION_ID "12" gives "Debian GNU/Linux 12"; without VERSION_ID
    // the name stands alone.
    return versionId.isEmpty() ? name : name + QLatin1Char(' ') + versionId;
}

} // namespace

QString MachineSummary::modelIdentifier(const MachineFacts &facts)
{
    const QString identifier = firstNonEmpty({facts.dmiProductName, facts.deviceTreeModel});
    return identifier.isEmpty() ? fallbackName() : identifier;
}

QString MachineSummary::buildArchitecture()
{
#if defined(Q_PROCESSOR_X86_64)
    // The two named architectures get fixed labels; any other build reports Qt's compile-time
    // architecture name.
    return QStringLiteral("x86_64");
#elif defined(Q_PROCESSOR_ARM_64)
    return QStringLiteral("ARM64 (aarch64)");
#else
    return QSysInfo::buildCpuArchitecture();
#endif
}

MachineSummary MachineSummary::from(const MachineFacts &facts)
{
    MachineSummary summary;
    const QString prettyHostName = facts.prettyHostName.trimmed();
    summary.hostName = prettyHostName.isEmpty() ? fallbackName() : prettyHostName;
    // deviceName can still end up empty when both host names are blank, unlike hostName.
    summary.deviceName = prettyHostName.isEmpty() ? facts.kernelHostName.trimmed() : prettyHostName;
    summary.osVersionString = versionText(facts);
    summary.osMarketingName = marketingName(facts);

    const QString identifier = modelIdentifier(facts);
    // ARM kernels have no "model name"; the board's device-tree model names the machine best,
    // then the SoC ("Hardware") and the core type ("Processor").
    summary.chipName = firstNonEmpty(
        {facts.cpuModelName, facts.deviceTreeModel, facts.cpuHardware, facts.cpuProcessor});
    // The identifier is never empty (it falls back to "Linux"), so chipName always gets a value.
    if (summary.chipName.isEmpty())
        summary.chipName = identifier;
    summary.modelName = identifier;
    summary.physicalMemoryBytes = facts.memTotalBytes;
    summary.architecture = buildArchitecture();
    return summary;
}

} // namespace norv
