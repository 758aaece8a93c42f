#include "platform/linux/appearance/DesktopColorSchemeWatcher.h"

#include "core/base/NorvLogger.h"
#include "platform/linux/common/PortalSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QThreadPool>

namespace norv {

namespace {

const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
/** kdeglobals is a few kilobytes; anything far larger is not it. */
constexpr qint64 kKdeGlobalsLimit = 1024 * 1024;

} // namespace

DesktopColorSchemeWatcher::DesktopColorSchemeWatcher(QDBusConnection bus, QString kdeGlobalsPath,
                                                     QObject *parent)
    : ColorSchemeSource(parent)
    , m_bus(std::move(bus))
    , m_kdeGlobalsPath(std::move(kdeGlobalsPath))
{
    if (m_bus.isConnected()) {
        portalSettings::follow(m_bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)),
                               NorvLogCategory::app);
        read(kAppearanceNamespace, kColorSchemeKey);
        read(kGnomeNamespace, kColorSchemeKey);
    }
    if (!m_kdeGlobalsPath.isEmpty()) {
        watchKdeGlobals();
        readKdeGlobals();
    }
}

std::optional<bool> DesktopColorSchemeWatcher::kdeGlobalsDark(const QByteArray &contents)
{
    QByteArray group;
    std::optional<bool> byName;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (group == "Colors:Window" && key == "BackgroundNormal") {
            const QList<QByteArray> parts = value.split(',');
            if (parts.size() < 3)
                continue;
            int rgb[3] = {};
            bool ok = true;
            for (int i = 0; i < 3 && ok; ++i) {
                rgb[i] = parts[i].trimmed().toInt(&ok);
                ok = ok && rgb[i] >= 0 && rgb[i] <= 255;
            }
            if (ok)
                return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2] < 128;
        } else if (group == "General" && key == "ColorScheme" && !value.isEmpty()) {
            byName = value.toLower().contains("dark");
        }
    }
    return byName;
}

DesktopColorScheme DesktopColorSchemeWatcher::combine(std::optional<uint> appearance,
                                                      std::optional<QString> gnomeColorScheme,
                                                      std::optional<bool> kdeDark)
{
    if (appearance == 1u)
        return DesktopColorScheme::dark;
    if (appearance == 2u)
        return DesktopColorScheme::light;
    if (gnomeColorScheme == QStringLiteral("prefer-dark"))
        return DesktopColorScheme::dark;
    if (gnomeColorScheme == QStringLiteral("prefer-light"))
        return DesktopColorScheme::light;
    if (kdeDark)
        return *kdeDark ? DesktopColorScheme::dark : DesktopColorScheme::light;
    return DesktopColorScheme::noPreference;
}

void DesktopColorSchemeWatcher::read(const QString &settingNamespace, const QString &key)
{
    portalSettings::read(m_bus, this, settingNamespace, key, NorvLogCategory::app,
                         [this, settingNamespace, key](const QVariant &value) {
                             apply(settingNamespace, key, value);
                         });
}

void DesktopColorSchemeWatcher::onSettingChanged(const QString &settingNamespace,
                                                 const QString &key, const QDBusVariant &value)
{
    apply(settingNamespace, key, value.variant());
}

void DesktopColorSchemeWatcher::apply(const QString &settingNamespace, const QString &key,
                                      const QVariant &raw)
{
    if (key != kColorSchemeKey)
        return;
    const QVariant value = portalSettings::unwrap(raw);
    if (settingNamespace == kAppearanceNamespace) {
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        if (ok && scheme <= 2)
            m_appearance = scheme;
        else
            m_appearance.reset();
    } else if (settingNamespace == kGnomeNamespace) {
        if (value.metaType() == QMetaType::fromType<QString>())
            m_gnome = value.toString().left(64);
        else
            m_gnome.reset();
    } else {
        return;
    }
    update();
}

void DesktopColorSchemeWatcher::watchKdeGlobals()
{
    m_fileWatch = new QFileSystemWatcher(this);
    // KDE replaces the file by renaming a new one over it, which ends a watch on the file: the
    // folder's watch sees the rename, and the file is watched again each time it is read.
    // A folder that does not exist yet is simply not watched.
    m_fileWatch->addPath(QFileInfo(m_kdeGlobalsPath).absolutePath());
    connect(m_fileWatch, &QFileSystemWatcher::fileChanged, this, [this] { readKdeGlobals(); });
    connect(m_fileWatch, &QFileSystemWatcher::directoryChanged, this, [this] { readKdeGlobals(); });
}

void DesktopColorSchemeWatcher::readKdeGlobals()
{
    const quint64 generation = ++m_kdeReadGeneration;
    QPointer<DesktopColorSchemeWatcher> self(this);
    const QString path = m_kdeGlobalsPath;
    QThreadPool::globalInstance()->start([self, path, generation] {
        std::optional<bool> dark;
        QFile file(path);
        const bool exists = file.open(QIODevice::ReadOnly);
        if (exists)
            dark = kdeGlobalsDark(file.read(kKdeGlobalsLimit));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, dark, exists, generation] {
                // Only the newest read counts; an older one may finish after it.
                if (!self || generation != self->m_kdeReadGeneration)
                    return;
                if (exists && self->m_fileWatch &&
                    !self->m_fileWatch->files().contains(self->m_kdeGlobalsPath))
                    self->m_fileWatch->addPath(self->m_kdeGlobalsPath);
                self->m_kdeDark = dark;
                self->update();
            },
            Qt::QueuedConnection);
    });
}

void DesktopColorSchemeWatcher::update()
{
    const DesktopColorScheme value = combine(m_appearance, m_gnome, m_kdeDark);
    if (value == m_value)
        return;
    m_value = value;
    emit colorSchemeChanged();
}

} // namespace norv
