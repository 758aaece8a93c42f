/*
 * Reads CPU temperature and fan values from hwmon and thermal-zone files below a root directory,
 * and writes fan targets or duties while keeping the original mode so it can be written back. The
 * constructor scans the tree once, recording fans and a ranked list of temperature inputs; later
 * calls only touch the files found then. Writes go through takeAndWrite, which stores the mode
 * file's original value as JSON in PreferencesStore and hands it to FanGuard; restoreLocked writes
 * it back, checks it by reading, and drops the record. Most public methods take m_mutex, and the
 * private helpers run with it held.
 */
#include "platform/linux/monitor/HwmonSensors.h"

#include "core/base/NorvLogger.h"
#include "core/settings/PreferencesStore.h"
#include "platform/linux/monitor/FanGuard.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 256 bytes are read, and surrounding whitespace such as the trailing newline is
    // dropped.
    return QString::fromUtf8(file.read(256)).trimmed();
}

std::optional<qint64> readNumber(const QString &path)
{
    bool ok = false;
    const qint64 value = readText(path).toLongLong(&ok);
    // Missing, empty or non-numeric text gives nullopt rather than 0.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

/** Writable means: the attribute grants write permission and the caller may write it. */
bool isWritable(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st
    {};
    // stat follows links, and anything but a regular file is refused.
    if (::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Both checks are needed: for root, access reports write permission even on a file whose mode
    // grants no write bit.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(local.constData(), W_OK) == 0;
}

bool writeText(const QString &path, const QString &value)
{
    if (!isWritable(path))
        return false;
    // The value and a newline go out in one write; a short write counts as failure.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (fd < 0)
        return false;
    const QByteArray text = value.toUtf8() + '\n';
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    // The result needs both a full write and a successful close.
    return ::close(fd) == 0 && ok;
}

QStringList sortedEntries(const QString &dir, const QString &pattern)
{
    QStringList names = QDir(dir).entryList({pattern}, QDir::Dirs | QDir::Files | QDir::System |
                                                           QDir::NoDotAndDotDot);
    QCollator collator;
    collator.setNumericMode(true);
    // Numeric collation puts hwmon2 before hwmon10, so fan indices follow the kernel's numbers
    // rather than plain string order.
    std::sort(names.begin(), names.end(), collator);
    return names;
}

} // namespace

HwmonSensors::HwmonSensors(const QString &root, PreferencesStore &store, FanGuard *guard)
    : m_root(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
    , m_store(store)
    , m_guard(guard)
{
    const QString hwmonDir = m_root + QStringLiteral("sys/class/hwmon/");
    struct Candidate
    {
        int rank;
        QString input;
    };
    QList<Candidate> candidates;
    static const QStringList appleKeys{QStringLiteral("TC0P"), QStringLiteral("TC0D"),
                                       QStringLiteral("TC0E"), QStringLiteral("TC0F"),
                                       QStringLiteral("TCPU"), QStringLiteral("Tp0P")};
    for (const QString &entry : sortedEntries(hwmonDir, QStringLiteral("hwmon*"))) {
        const QString dir = hwmonDir + entry + QLatin1Char('/');
        const QString chip = readText(dir + QStringLiteral("name"));
        for (const QString &fan : sortedEntries(dir, QStringLiteral("fan*_input"))) {
            // Example: for fan12_input the underscore is at 5, so mid(3, 2) gives "12" and n is
            // 12.
            m_fans.append({dir, chip, fan.mid(3, fan.indexOf(QLatin1Char('_')) - 3).toInt()});
        }
        for (const QString &temp : sortedEntries(dir, QStringLiteral("temp*_input"))) {
            // Any temperature input, ranked or not, marks the tree as available.
            m_available = true;
            const QString input = dir + temp;
            // Example: temp3_input takes its label from temp3_label.
            const QString label = readText(dir + temp.left(temp.indexOf(QLatin1Char('_'))) +
                                           QStringLiteral("_label"));
            // Lower rank wins: applesmc labels get 0 to 5 by list position, then coretemp 10,
            // k10temp 11, zenpower 12, cpu_thermal 13, thermal zones 20 and 21; inputs left at -1
            // are never read.
            int rank = -1;
            if (chip == QLatin1String("applesmc") && appleKeys.contains(label))
                rank = int(appleKeys.indexOf(label));
            else if (chip == QLatin1String("coretemp") && label == QLatin1String("Package id 0"))
                rank = 10;
            else if ((chip == QLatin1String("k10temp") || chip == QLatin1String("zenpower")) &&
                     (label == QLatin1String("Tctl") || label == QLatin1String("Tdie")))
                rank = chip == QLatin1String("k10temp") ? 11 : 12;
            else if (chip == QLatin1String("cpu_thermal"))
                rank = 13;
            if (rank >= 0)
                candidates.append({rank, input});
        }
        if (!m_fans.isEmpty())
            m_available = true;
    }
    const QString thermalDir = m_root + QStringLiteral("sys/class/thermal/");
    for (const QString &zone : sortedEntries(thermalDir, QStringLiteral("thermal_zone*"))) {
        const QString type = readText(thermalDir + zone + QStringLiteral("/type"));
        const int rank = type == QLatin1String("x86_pkg_temp") ? 20
                         : type == QLatin1String("acpitz")     ? 21
                                                               : -1;
        if (rank >= 0) {
            candidates.append({rank, thermalDir + zone + QStringLiteral("/temp")});
            m_available = true;
        }
    }
    // stable_sort keeps the scan order among inputs of equal rank, such as two cpu_thermal
    // sensors.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.rank < b.rank; });
    for (const Candidate &c : candidates)
        m_temperatureInputs.append(c.input);
}

QString HwmonSensors::savedModeKey(int index)
{
    return QStringLiteral("fan.savedMode.%1").arg(index);
}

QString HwmonSensors::relative(const QString &path) const
{
    return path.startsWith(m_root) ? path.mid(m_root.size()) : path;
}

std::optional<double> HwmonSensors::cpuTemperatureCelsius()
{
    std::lock_guard lock(m_mutex);
    // Inputs are tried in rank order; a missing file or a reading outside 5 to 120 degrees
    // (exclusive) moves on to the next. Example: 45000 millidegrees gives 45.0.
    for (const QString &input : std::as_const(m_temperatureInputs)) {
        const auto milli = readNumber(input);
        if (!milli)
            continue;
        const double celsius = double(*milli) / 1000.0;
        if (celsius > 5.0 && celsius < 120.0)
            return celsius;
    }
    return std::nullopt;
}

int HwmonSensors::fanCount()
{
    return m_available ? int(m_fans.size()) : 0;
}

std::optional<int> HwmonSensors::readFanValue(int index, const char *suffix)
{
    // Runs with m_mutex held by the caller; readings outside 0 to 65535 count as unreadable.
    if (index < 0 || index >= m_fans.size())
        return std::nullopt;
    const Fan &fan = m_fans.at(index);
    const auto value =
        readNumber(fan.dir + QStringLiteral("fan%1_").arg(fan.n) + QLatin1String(suffix));
    if (!value || *value < 0 || *value > 65535)
        return std::nullopt;
    return int(*value);
}

std::optional<int> HwmonSensors::fanActualRPM(int index)
{
    std::lock_guard lock(m_mutex);
    return readFanValue(index, "input");
}

std::optional<int> HwmonSensors::fanTargetRPM(int index)
{
    std::lock_guard lock(m_mutex);
    // A fanN_target file wins; otherwise fanN_output is read.
    if (auto target = readFanValue(index, "target"))
        return target;
    return readFanValue(index, "output");
}

std::optional<int> HwmonSensors::fanMinimumRPM(int index)
{
    std::lock_guard lock(m_mutex);
    return readFanValue(index, "min");
}

std::optional<int> HwmonSensors::fanMaximumRPM(int index)
{
    std::lock_guard lock(m_mutex);
    return readFanValue(index, "max");
}

HardwareSensors::FanControls HwmonSensors::fanControls(int index)
{
    std::lock_guard lock(m_mutex);
    FanControls controls;
    if (!m_available || index < 0 || index >= m_fans.size())
        return controls;
    const Fan &fan = m_fans.at(index);
    const QString prefix = fan.dir + QStringLiteral("fan%1_").arg(fan.n);
    const QString pwm = fan.dir + QStringLiteral("pwm%1").arg(fan.n);
    // These mirror the write paths of setFanTargetRPM and setFanDuty, but only check that the
    // files exist, not that they may be written.
    controls.rpmTarget = (QFile::exists(prefix + QStringLiteral("manual")) &&
                          QFile::exists(prefix + QStringLiteral("output"))) ||
                         QFile::exists(prefix + QStringLiteral("target"));
    controls.duty = QFile::exists(pwm) && QFile::exists(pwm + QStringLiteral("_enable"));
    return controls;
}

std::optional<int> HwmonSensors::fanDuty(int index)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= m_fans.size())
        return std::nullopt;
    const Fan &fan = m_fans.at(index);
    const QString pwm = fan.dir + QStringLiteral("pwm%1").arg(fan.n);
    const auto value = readNumber(pwm);
    if (!value || *value < 0 || *value > fullDuty)
        return std::nullopt;
    // pwmN_enable 0 is "no speed control, full speed" whatever pwmN holds; only the generic
    // pwm-fan driver gives 0 another meaning (output off).
    if (fan.chip != QLatin1String("pwmfan") &&
        readNumber(pwm + QStringLiteral("_enable")) == std::optional<qint64>(0))
        return fullDuty;
    return int(*value);
}

bool HwmonSensors::setFanTargetRPM(int index, int rpm)
{
    std::lock_guard lock(m_mutex);
    // An rpm of 0 is refused so that this path never stops a fan.
    if (!m_available || index < 0 || index >= m_fans.size() || rpm <= 0 || rpm > 65535)
        return false;
    const Fan &fan = m_fans.at(index);
    const QString prefix = fan.dir + QStringLiteral("fan%1_").arg(fan.n);
    const QString pwmEnable = fan.dir + QStringLiteral("pwm%1_enable").arg(fan.n);
    const QString value = QString::number(rpm);
    // The manual/output pair is used whenever both files exist, even if a target file exists too.
    if (QFile::exists(prefix + QStringLiteral("manual")) &&
        QFile::exists(prefix + QStringLiteral("output"))) {
        return takeAndWrite(index, prefix + QStringLiteral("manual"), QStringLiteral("1"),
                            prefix + QStringLiteral("output"), value);
    }
    // With an empty manual value the pwm enable file is only saved, never written; without it
    // nothing is saved at all.
    if (QFile::exists(prefix + QStringLiteral("target"))) {
        // The chip holds the target itself; its mode is only saved so that it can be given back.
        return takeAndWrite(index, QFile::exists(pwmEnable) ? pwmEnable : QString(), QString(),
                            prefix + QStringLiteral("target"), value);
    }
    return false;
}

bool HwmonSensors::setFanDuty(int index, int duty)
{
    std::lock_guard lock(m_mutex);
    if (!m_available || index < 0 || index >= m_fans.size() || duty <= 0 || duty > fullDuty)
        return false;
    const Fan &fan = m_fans.at(index);
    const QString pwm = fan.dir + QStringLiteral("pwm%1").arg(fan.n);
    if (!QFile::exists(pwm) || !QFile::exists(pwm + QStringLiteral("_enable")))
        return false;
    // The mode is switched to 1 before the duty is written.
    return takeAndWrite(index, pwm + QStringLiteral("_enable"), QStringLiteral("1"), pwm,
                        QString::number(duty));
}

bool HwmonSensors::takeAndWrite(int index, const QString &modeFile, const QString &manualValue,
                                const QString &speedFile, const QString &value)
{
    // Nothing is saved or written unless every file involved may be written.
    if (!isWritable(speedFile) || (!manualValue.isEmpty() && !isWritable(modeFile)))
        return false;

    const Fan &fan = m_fans.at(index);
    // Only the first write saves; later writes find the key and keep that first original, so it is
    // never overwritten with the manual value.
    if (!modeFile.isEmpty() && !m_store.contains(savedModeKey(index))) {
        const QString original = readText(modeFile);
        // An unreadable mode file stops everything before any write.
        if (original.isEmpty())
            return false;
        const QJsonObject saved{{QStringLiteral("chip"), fan.chip},
                                {QStringLiteral("path"), relative(modeFile)},
                                {QStringLiteral("value"), original}};
        // The path is stored relative to m_root so that restoreLocked rebuilds it under the same
        // root.
        if (!m_store.setData(savedModeKey(index),
                             QJsonDocument(saved).toJson(QJsonDocument::Compact)))
            return false;
        // The guard is given the absolute path, the same one restoreLocked later releases.
        if (m_guard)
            m_guard->track(modeFile, original);
    }
    if (!manualValue.isEmpty()) {
        // The read-back catches a chip that takes the write but keeps its old mode; on failure the
        // saved mode is written back at once.
        if (!writeText(modeFile, manualValue) || readText(modeFile) != manualValue) {
            qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                      "The fan chip did not accept manual mode on %s", qPrintable(modeFile));
            restoreLocked(index);
            return false;
        }
    }
    // A failed speed write leaves the record in place, so the mode can still be restored later.
    return writeText(speedFile, value);
}

bool HwmonSensors::restoreLocked(int index)
{
    const auto data = m_store.dataValue(savedModeKey(index));
    // No record means nothing was taken, which counts as success.
    if (!data)
        return true;
    const QJsonObject saved = QJsonDocument::fromJson(*data).object();
    const QString path = m_root + saved.value(QStringLiteral("path")).toString();
    const QString value = saved.value(QStringLiteral("value")).toString();
    const QString chip = saved.value(QStringLiteral("chip")).toString();
    // Example: for <root>sys/class/hwmon/hwmon3/pwm1_enable the directory is
    // <root>sys/class/hwmon/hwmon3/, whose name file must still read the saved chip.
    const QString dir = path.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/');
    if (value.isEmpty() || readText(dir + QStringLiteral("name")) != chip) {
        // hwmon numbering can change between boots; a mode saved for another chip is not ours.
        qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                  "Saved fan mode for %s no longer matches the hardware; dropped",
                  qPrintable(path));
        m_store.remove(savedModeKey(index));
        return false;
    }
    const bool written = writeText(path, value);
    const QString now = readText(path);
    // The record stays when the write or its read-back fails, so a later restore can try again.
    if (!written || now != value) {
        qCWarning(NorvLogger::log(NorvLogCategory::monitor),
                  "Giving fan control back failed on %s: wrote %s, reads %s", qPrintable(path),
                  qPrintable(value), qPrintable(now));
        return false;
    }
    m_store.remove(savedModeKey(index));
    // The guard forgets the path only after the value reads back, and it exits when nothing else
    // is tracked.
    if (m_guard)
        m_guard->release(path);
    return true;
}

bool HwmonSensors::restoreAutomaticControl(int index)
{
    std::lock_guard lock(m_mutex);
    return restoreLocked(index);
}

bool HwmonSensors::restoreAutomaticControl()
{
    std::lock_guard lock(m_mutex);
    // Every saved record is tried, even for indices beyond the fans found now; one failure does
    // not stop the rest.
    bool ok = true;
    const auto all = m_store.allValues();
    const QString prefix = QStringLiteral("fan.savedMode.");
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        bool isIndex = false;
        // Keys whose suffix is not a number are skipped.
        const int index = it.key().mid(prefix.size()).toInt(&isIndex);
        if (isIndex)
            ok = restoreLocked(index) && ok;
    }
    return ok;
}

} // namespace norv
