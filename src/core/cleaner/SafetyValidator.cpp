#include "core/cleaner/SafetyValidator.h"

#include "core/cleaner/CleanerLocations.h"

#include <QDir>
#include <QFile>
#include <QVarLengthArray>

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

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
    // The same tables as UTF-8 bytes, for the per-file checks on names.
    std::vector<std::string> componentBytes;
    std::unordered_set<std::string_view> componentByteSet;
    std::vector<std::string> markerBytes;      // browser profile and data markers, ASCII
    std::vector<std::string> lowerSuffixBytes; // ASCII, lower case
    qsizetype longestMarker = 1;
};

SafetyValidator::SafetyValidator(const QStringList &userDirComponents)
{
    auto tables = std::make_shared<Tables>();
    tables->components = fixedComponents();
    for (const QString &relative : userDirComponents) {
        const QString clean = QDir::cleanPath(relative);
        if (clean.isEmpty() || clean == QLatin1String(".") ||
            clean.startsWith(QLatin1String("..")) || clean.startsWith(QLatin1Char('/')) ||
            tables->components.contains(clean))
            continue;
        tables->components.append(clean);
    }
    // The views point into `components`, which is never changed after this point.
    for (const QString &component : std::as_const(tables->components)) {
        tables->componentSet.insert(view(component));
        tables->longestRun = std::max(tables->longestRun, component.count(QLatin1Char('/')) + 1);
    }
    tables->componentBytes.reserve(size_t(tables->components.size()));
    for (const QString &component : std::as_const(tables->components))
        tables->componentBytes.push_back(component.toStdString());
    for (const std::string &component : tables->componentBytes)
        tables->componentByteSet.insert(component);
    for (const QString &marker : browserProfileMarkers() + browserDataMarkers()) {
        tables->markerBytes.push_back(marker.toStdString());
        tables->longestMarker = std::max(tables->longestMarker, marker.size());
    }
    for (const QString &suffix : forbiddenSuffixes())
        tables->lowerSuffixBytes.push_back(suffix.toLower().toStdString());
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
        QStringLiteral("Google/Chrome"), QStringLiteral("Firefox"),
        QStringLiteral("BraveSoftware"), QStringLiteral("Microsoft Edge"),
        QStringLiteral("Opera"),         QStringLiteral("google-chrome"),
        QStringLiteral("chromium"),      QStringLiteral("mozilla"),
        QStringLiteral("firefox"),       QStringLiteral("vivaldi"),
        QStringLiteral("opera"),         QStringLiteral("microsoft-edge")};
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
    if (hasProtectedRun(direct))
        return {false, reasonProtectedLocation()};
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
        if (direct == root || (direct.startsWith(root) && direct.size() > root.size() &&
                               direct[root.size()] == QLatin1Char('/')))
            return {true, reasonAllowed()};
    }
    return {false, reasonOutsideAllowlist()};
}

bool SafetyValidator::hasProtectedRun(QStringView text) const
{
    // Rule 2: "/c/" anywhere or "/c" at the end is a run of whole components equal to c.
    QVarLengthArray<qsizetype, 32> starts; // start index of each component, after its slash
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('/'))
            starts.append(i + 1);
    }
    const qsizetype count = starts.size();
    for (qsizetype first = 0; first < count; ++first) {
        for (qsizetype run = 1; run <= m_tables->longestRun && first + run <= count; ++run) {
            const qsizetype end = first + run < count ? starts[first + run] - 1 : text.size();
            if (end <= starts[first])
                continue;
            if (m_tables->componentSet.count(view(text.mid(starts[first], end - starts[first]))))
                return true;
        }
    }
    return false;
}

SafetyValidator::FolderVerdict SafetyValidator::judgeFolder(const QString &folder,
                                                            const QStringList &roots) const
{
    FolderVerdict verdict;
    verdict.folder = folder;
    verdict.roots = roots;
    // Rule 6 for a file F = folder + "/" + name: F lies below a root R exactly when the folder
    // is R or lies below it ("/" as a folder has no such R: "//x" is never a path). A root below
    // the folder could only equal F itself: such folders take the full rules per file.
    const bool isRoot = folder == QLatin1String("/");
    const QString prefix = isRoot ? folder : folder + QLatin1Char('/');
    bool within = false;
    for (const QString &root : roots) {
        if (!isRoot && (folder == root || (folder.startsWith(root) && folder.size() > root.size() &&
                                           folder[root.size()] == QLatin1Char('/'))))
            within = true;
        if (root.size() > prefix.size() && root.startsWith(prefix))
            verdict.needsFullRules = true;
    }
    // Rules 2, 3 and 5 within the folder's own path refuse every file below it.
    bool matched = hasProtectedRun(folder);
    for (const QString &marker : browserProfileMarkers() + browserDataMarkers())
        matched = matched || folder.contains(marker);
    verdict.refusesAll = matched || (!within && !verdict.needsFullRules);
    if (matched)
        verdict.needsFullRules = false;

    // The tail: whole components from the end, at least the longest component run but one and
    // at least the longest marker but one in length, so a match that reaches into a name is
    // always inside tail + "/" + name.
    const QByteArray bytes = isRoot ? QByteArray() : folder.toUtf8();
    qsizetype slash = bytes.size(); // the slash before the tail (a virtual one at the end)
    qsizetype components = 0;
    while (slash > 0 && (components < m_tables->longestRun - 1 ||
                         bytes.size() - (slash + 1) < m_tables->longestMarker - 1)) {
        slash = std::max<qsizetype>(bytes.lastIndexOf('/', slash - 1), 0);
        ++components;
    }
    verdict.tail = bytes.mid(slash + 1);
    return verdict;
}

bool SafetyValidator::allowsFile(const FolderVerdict &folder, QByteArrayView name) const
{
    if (folder.refusesAll)
        return false;
    bool ascii = true;
    for (char c : name)
        ascii = ascii && uchar(c) < 0x80;
    if (!ascii || folder.needsFullRules) {
        // Case folding of non-ASCII letters ("K", the Kelvin sign, folds to "k") and the
        // decoding of the name are left to the full rules.
        const QString path =
            (folder.folder == QLatin1String("/") ? folder.folder
                                                 : folder.folder + QLatin1Char('/')) +
            QFile::decodeName(name.toByteArray());
        return judgeResolvedPath(path, folder.roots).allowed;
    }

    QVarLengthArray<char, 512> buffer;
    if (!folder.tail.isEmpty()) {
        buffer.append(folder.tail.constData(), folder.tail.size());
        buffer.append('/');
    }
    buffer.append(name.data(), name.size());
    const std::string_view text(buffer.constData(), size_t(buffer.size()));

    // Rule 2: runs of whole components that end with the name.
    size_t runStart = text.size() - size_t(name.size());
    for (qsizetype run = 1; run <= m_tables->longestRun; ++run) {
        if (m_tables->componentByteSet.count(text.substr(runStart)))
            return false;
        if (runStart == 0)
            break;
        const size_t slash = text.rfind('/', runStart - 2);
        runStart = slash == std::string_view::npos ? 0 : slash + 1;
    }
    // Rules 3 and 5: markers reaching into the name.
    for (const std::string &marker : m_tables->markerBytes) {
        if (text.find(marker) != std::string_view::npos)
            return false;
    }
    // Rule 4: the suffix lies within the name, as no suffix holds a slash.
    for (const std::string &suffix : m_tables->lowerSuffixBytes) {
        if (size_t(name.size()) < suffix.size())
            continue;
        const char *end = name.data() + name.size() - suffix.size();
        bool same = true;
        for (size_t i = 0; i < suffix.size() && same; ++i) {
            char c = end[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            same = c == suffix[i];
        }
        if (same)
            return false;
    }
    return true;
}

} // namespace norv
