#include "platform/linux/common/LinuxMachineFacts.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <optional>

#include <sys/utsname.h>

namespace norv {

namespace {

/** The whole file, or none when it cannot be opened. procfs files report size 0: read to EOF. */
std::optional<QByteArray> tryReadFile(const QString &root, const QString &relativePath)
{
    QFile file(QDir(root).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QByteArray readFile(const QString &root, const QString &relativePath)
{
    return tryReadFile(root, relativePath).value_or(QByteArray());
}

QString firstLine(const QByteArray &content)
{
    const qsizetype end = content.indexOf('\n');
    return QString::fromUtf8(end < 0 ? content : content.left(end)).trimmed();
}

/** Device-tree strings end in NUL. */
QString deviceTreeString(const QByteArray &content)
{
    const qsizetype end = content.indexOf('\0');
    return QString::fromUtf8(end < 0 ? content : content.left(end)).trimmed();
}

/** One value of an environment-style file, without its quotes and escapes. */
QString unquote(QByteArrayView raw)
{
    raw = raw.trimmed();
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
        return QString::fromUtf8(raw.sliced(1, raw.size() - 2));
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.sliced(1, raw.size() - 2);
        QByteArray value;
        value.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // Inside double quotes only these are escaped, as in the shell.
            if (raw[i] == '\\' && i + 1 < raw.size() &&
                QByteArrayView("$\"\\`").contains(raw[i + 1]))
                ++i;
            value.append(raw[i]);
        }
        return QString::fromUtf8(value);
    }
    QByteArray value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        value.append(raw[i]);
    }
    return QString::fromUtf8(value);
}

/** The lines of a text file, without their newlines. */
QList<QByteArrayView> lines(const QByteArray &content)
{
    QList<QByteArrayView> result;
    const QByteArrayView view(content);
    qsizetype start = 0;
    while (start < view.size()) {
        qsizetype end = view.indexOf('\n', start);
        if (end < 0)
            end = view.size();
        result.append(view.sliced(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace

QHash<QString, QString> LinuxMachineFacts::parseEnvironmentFile(const QByteArray &content)
{
    QHash<QString, QString> values;
    for (const QByteArrayView line : lines(content)) {
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.front() == '#')
            continue;
        const qsizetype equals = trimmed.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArrayView key = trimmed.first(equals).trimmed();
        values.insert(QString::fromUtf8(key), unquote(trimmed.sliced(equals + 1)));
    }
    return values;
}

QHash<QString, QString> LinuxMachineFacts::parseCpuInfo(const QByteArray &content)
{
    QHash<QString, QString> values;
    for (const QByteArrayView line : lines(content)) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QString key = QString::fromUtf8(line.first(colon).trimmed());
        if (key.isEmpty())
            continue;
        // Later processors repeat the first one's keys, so the first value wins. ARM kernels put
        // the board's lines ("Hardware", "Revision", "Model") in a block after the processors.
        if (!values.contains(key))
            values.insert(key, QString::fromUtf8(line.sliced(colon + 1).trimmed()));
    }
    return values;
}

quint64 LinuxMachineFacts::parseMemTotalBytes(const QByteArray &content)
{
    for (const QByteArrayView line : lines(content)) {
        if (!line.startsWith("MemTotal:"))
            continue;
        QByteArrayView rest = line.sliced(qsizetype(sizeof("MemTotal:") - 1)).trimmed();
        quint64 multiplier = 1;
        if (rest.endsWith("kB")) {
            multiplier = 1024;
            rest = rest.chopped(2).trimmed();
        }
        bool ok = false;
        const quint64 value = rest.toULongLong(&ok);
        return ok ? value * multiplier : 0;
    }
    return 0;
}

LinuxMachineFacts::KernelIdentity LinuxMachineFacts::unameIdentity()
{
    struct utsname names
    {};
    if (::uname(&names) != 0)
        return {};
    return {QString::fromUtf8(names.nodename), QString::fromUtf8(names.release)};
}

MachineFacts LinuxMachineFacts::read(const QString &root, const KernelIdentity &kernel)
{
    MachineFacts facts;

    // os-release(5): use /etc/os-release whenever it exists, /usr/lib/os-release only otherwise.
    auto osRelease = tryReadFile(root, QStringLiteral("etc/os-release"));
    if (!osRelease)
        osRelease = tryReadFile(root, QStringLiteral("usr/lib/os-release"));
    const auto os = parseEnvironmentFile(osRelease.value_or(QByteArray()));
    facts.osName = os.value(QStringLiteral("NAME"));
    facts.osVersion = os.value(QStringLiteral("VERSION"));
    facts.osVersionId = os.value(QStringLiteral("VERSION_ID"));
    facts.osCodename = os.value(QStringLiteral("VERSION_CODENAME"));
    facts.osVariant = os.value(QStringLiteral("VARIANT"));
    facts.osPrettyName = os.value(QStringLiteral("PRETTY_NAME"));

    facts.kernelRelease = kernel.release;
    facts.kernelHostName = kernel.hostName;

    const auto cpu = parseCpuInfo(readFile(root, QStringLiteral("proc/cpuinfo")));
    facts.cpuModelName = cpu.value(QStringLiteral("model name"));
    facts.cpuHardware = cpu.value(QStringLiteral("Hardware"));
    facts.cpuProcessor = cpu.value(QStringLiteral("Processor"));

    facts.dmiProductName =
        firstLine(readFile(root, QStringLiteral("sys/class/dmi/id/product_name")));

    // /proc/device-tree links to the firmware's tree in sysfs; either may be missing in a chroot.
    facts.deviceTreeModel =
        deviceTreeString(readFile(root, QStringLiteral("proc/device-tree/model")));
    if (facts.deviceTreeModel.isEmpty())
        facts.deviceTreeModel =
            deviceTreeString(readFile(root, QStringLiteral("sys/firmware/devicetree/base/model")));

    facts.memTotalBytes = parseMemTotalBytes(readFile(root, QStringLiteral("proc/meminfo")));

    facts.prettyHostName = parseEnvironmentFile(readFile(root, QStringLiteral("etc/machine-info")))
                               .value(QStringLiteral("PRETTY_HOSTNAME"));
    return facts;
}

MachineSummary LinuxMachineFacts::currentSummary()
{
    return MachineSummary::from(read());
}

} // namespace norv
