/*
 * Works out the top safe-area inset of a screen from a debug override, the screen's geometry and a
 * few procfs and sysfs files under a configurable root. topSafeAreaInset() tries the override
 * first. Failing that, it needs a built-in screen, then a positive panelInset(), then
 * machineShowsNotch(), so the files are read only for screens that pass the cheaper checks.
 */
#include "platform/linux/island/LinuxNotchDetector.h"

#include "core/base/NorvLogger.h"

#include <QFile>

#include <cmath>

namespace norv {

namespace {

constexpr int kMinimumNotchPixels = 32;

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 4096 bytes are read; a missing or unreadable file gives empty data, which fails
    // every check that uses it.
    return file.read(4096);
}

} // namespace

LinuxNotchDetector::LinuxNotchDetector(QString rootDir, std::optional<QString> override)
    : m_rootDir(std::move(rootDir))
{
    if (override) {
        m_override = parseOverride(*override);
        if (!m_override) {
            qCWarning(NorvLogger::log(NorvLogCategory::island),
                      "NORV_ISLAND_NOTCH=%s is not a number of points >= 0; ignored",
                      qUtf8Printable(*override));
        }
    }
}

std::optional<QString> LinuxNotchDetector::environmentOverride()
{
    if (!qEnvironmentVariableIsSet("NORV_ISLAND_NOTCH"))
        return std::nullopt;
    return qEnvironmentVariable("NORV_ISLAND_NOTCH");
}

std::optional<double> LinuxNotchDetector::parseOverride(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Non-numbers, infinities, NaN and negatives are refused; "0" is accepted and means no notch.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

bool LinuxNotchDetector::machineShowsNotch() const
{
    // The device-tree model is a NUL-terminated string.
    QByteArray model = readSmallFile(m_rootDir + QStringLiteral("/proc/device-tree/model"));
    const qsizetype nul = model.indexOf('\0');
    if (nul >= 0)
        model.truncate(nul);
    if (!model.trimmed().startsWith("Apple MacBook"))
        return false;
    for (const char *module : {"appledrm", "apple_dcp"}) {
        const QString path =
            m_rootDir +
            QStringLiteral("/sys/module/%1/parameters/show_notch").arg(QLatin1String(module));
        // Either module is enough; anything but exactly "Y" after trimming counts as hidden.
        if (readSmallFile(path).trimmed() == "Y")
            return true;
    }
    return false;
}

double LinuxNotchDetector::panelInset(const ScreenDescription &screen)
{
    // A zero or negative ratio is treated as 1.
    const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    const qint64 width = std::llround(screen.geometry.width() * ratio);
    const qint64 height = std::llround(screen.geometry.height() * ratio);
    // Integer arithmetic: 16 × excess ≥ 16 × 32 keeps the threshold exact.
    const qint64 excessTimes16 = height * 16 - width * 10;
    // Example: 1280×832 points at ratio 2 is 2560×1664 pixels, so 1664×16 − 2560×10 = 1024, an
    // excess of 64 pixels, which makes an inset of 32 points. A 2560×1600 panel gives 0.
    if (width <= 0 || excessTimes16 < kMinimumNotchPixels * 16)
        return 0;
    return excessTimes16 / 16.0 / ratio;
}

double LinuxNotchDetector::topSafeAreaInset(const ScreenDescription &screen) const
{
    // The override holds for every screen, external ones included, and skips the file reads.
    if (m_override)
        return *m_override;
    if (!screen.builtIn)
        return 0;
    const double inset = panelInset(screen);
    if (inset <= 0 || !machineShowsNotch())
        return 0;
    return inset;
}

} // namespace norv
