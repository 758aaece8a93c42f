#include "core/cleaner/SafetyValidator.h"

#include "core/cleaner/CleanerLocations.h"

#include <QDir>
#include <QFile>
#include <QVarLengthArray>

#include <string_view>
#include <sys/stat.h>
#include <unordered_set>

namespace norv {

namespace {

const QStringList &fixedComponents()
{
    static const QStringList components{
        // Personal data folders of a Mac home, matched anywhere in a path.
        QStringLiteral("Documents"), QStringLiteral("Desktop"), QStringLiteral("Downloads"),
        QStringLiteral("Pictures"), QStringLiteral("Movies"), QStringLiteral("Music"),
        QStringLiteral("Library/Messages"), QStringLiteral("Library/Mail"),
        QStringLiteral("Library/Photos"), QStringLiteral("Library/Safari"),
        QStringLiteral("Library/Application Support"), QStringLiteral("Library/Containers"),
        QStringLiteral("Library/Group Containers"), QStringLiteral("Library/Keychains"),
        QStringLiteral("Library/Autosave Information"), QStringLiteral("Library/Accounts"),
        QStringLiteral("Library/IdentityServices"), QStringLiteral("Library/HomeKit"),
        QStringLiteral("Library/CloudStorage"), QStringLiteral("Library/Mobile Documents"),
        QStringLiteral("Library/Calendars"), QStringLiteral("Library/AddressBook"),
        QStringLiteral("Library/Biome"), QStringLiteral("Library/StatusKit"),
        // A Linux home's personal folders, secrets, mail and browser homes, settings and Trash.
        QStringLiteral("Videos"), QStringLiteral("Templates"), QStringLiteral("Public"),
        QStringLiteral(".ssh"), QStringLiteral(".gnupg"), QStringLiteral(".password-store"),
        QStringLiteral(".local/share/keyrings"), QStringLiteral(".mozilla"),
        QStringLiteral(".thunderbird"), QStringLiteral(".config"),
        QStringLiteral(".local/share/Trash")};
    return components;
}

std::u16string_view view(QStringView text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())};
}

} // namespace

struct SafetyValidator::Tables
{
    QStringList components;
    std::unordered_set<std::u16string_view> componentSet;
    qsizetype longestRun = 1;
};

SafetyValidator::SafetyValidator(const QStringList &userDirComponents)
{
    auto tables = std::make_shared<Tables>();
    tables->components = fixedComponents();
    for (const QString &relative : userDirComponents) {
        const QString clean = QDir::cleanPath(relative);
        if (clean.isEmpty() || clean == QLatin1String(".") || clean.startsWith(QLatin1String(".."))
            || clean.startsWith(QLatin1Char('/')) || tables->components.contains(clean))
            continue;
        tables->components.append(clean);
    }
    // The views point into `components`, which is never changed after this point.
    for (const QString &component : std::as_const(tables->components)) {
        tables->componentSet.insert(view(component));
        tables->longestRun = std::max(tables->longestRun, component.count(QLatin1Char('/')) + 1);
    }
    m_tables = std::move(tables);
}

SafetyValidator::~SafetyValidator() = default;
SafetyValidator::SafetyValidator(const SafetyValidator &) = default;
SafetyValidator &SafetyValidator::operator=(const SafetyValidator &) = default;

QStringList SafetyValidator::forbiddenPathComponents() const
{
    return m_tables->components;
}

QStringList SafetyValidator::forbiddenSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral(".photoslibrary"), QStringLiteral(".dmg"),    QStringLiteral(".backup"),
        QStringLiteral(".keychain-db"),   QStringLiteral(".sqlite"), QStringLiteral(".db"),
        QStringLiteral(".sqlite3"),       QStringLiteral(".kdbx"),   QStringLiteral(".gpg"),
        QStringLiteral(".kwl"),           QStringLiteral(".pem"),    QStringLiteral(".key")};
    return suffixes;
}

QStringList SafetyValidator::browserProfileMarkers()
{
    static const QStringList markers{
        QStringLiteral("Google/Chrome"),  QStringLiteral("Firefox"),
        QStringLiteral("BraveSoftware"),  QStringLiteral("Microsoft Edge"),
        QStringLiteral("Opera"),          QStringLiteral("google-chrome"),
        QStringLiteral("chromium"),       QStringLiteral("mozilla"),
        QStringLiteral("firefox"),        QStringLiteral("vivaldi"),
        QStringLiteral("opera"),          QStringLiteral("microsoft-edge")};
    return markers;
}

QStringList SafetyValidator::browserDataMarkers()
{
    static const QStringList markers{QStringLiteral("Cookies"), QStringLiteral("Login Data"),
                                     QStringLiteral("Bookmarks"), QStringLiteral("logins.json")};
    return markers;
}

QString SafetyValidator::standardized(const QString &path)
{
    return QDir::cleanPath(path);
}

SafetyValidator::Verdict SafetyValidator::isDeletionCandidateSafe(const QString &path,
                                                                  const QStringList &roots,
                                                                  ResolutionCache *cache) const
{
    const QString direct = standardized(path);
    QString resolved;
    const qsizetype slash = direct.lastIndexOf(QLatin1Char('/'));
    // The cache only serves paths that were already in standard form: a raw ".." must be
    // resolved by the kernel's rules, which a cached parent cannot reproduce.
    if (cache != nullptr && slash > 0 && direct == path) {
        const QString parent = direct.left(slash);
        if (cache->directParent != parent) {
            cache->directParent = parent;
            cache->resolvedParent = CleanerLocations::realPath(parent);
        }
        struct stat status;
        const QByteArray native = QFile::encodeName(direct);
        if (::lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode))
            resolved = CleanerLocations::realPath(direct);
        else
            resolved = cache->resolvedParent + direct.mid(slash);
    } else {
        resolved = CleanerLocations::realPath(path);
    }
    if (resolved != direct)
        return {false, reasonSymlink()};
    return judgeResolvedPath(direct, roots);
}

SafetyValidator::Verdict SafetyValidator::judgeResolvedPath(const QString &direct,
                                                            const QStringList &roots) const
{
    // Rule 2: "/c/" anywhere or "/c" at the end is a run of whole components equal to c.
    const QStringView text(direct);
    QVarLengthArray<qsizetype, 32> starts; // start index of each component, after its slash
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('/'))
            starts.append(i + 1);
    }
    const qsizetype count = starts.size();
    for (qsizetype first = 0; first < count; ++first) {
        for (qsizetype run = 1; run <= m_tables->longestRun && first + run <= count; ++run) {
            const qsizetype end =
                first + run < count ? starts[first + run] - 1 : text.size();
            if (end <= starts[first])
                continue;
            if (m_tables->componentSet.count(view(text.mid(starts[first], end - starts[first]))))
                return {false, reasonProtectedLocation()};
        }
    }
    for (const QString &marker : browserProfileMarkers()) {
        if (direct.contains(marker))
            return {false, reasonBrowserProfile()};
    }
    for (const QString &suffix : forbiddenSuffixes()) {
        if (direct.endsWith(suffix, Qt::CaseInsensitive))
            return {false, reasonProtectedType()};
    }
    for (const QString &marker : browserDataMarkers()) {
        if (direct.contains(marker))
            return {false, reasonBrowserData()};
    }
    for (const QString &root : roots) {
        if (direct == root
            || (direct.startsWith(root) && direct.size() > root.size() && direct[root.size()] == QLatin1Char('/')))
            return {true, reasonAllowed()};
    }
    return {false, reasonOutsideAllowlist()};
}

} // namespace norv
