/*
 * Turns cleaner figures and disk text into screen text for a given locale: sizes, grouped numbers,
 * plural-aware counted phrases, file ages, failure reasons, names and home-relative paths. Counted
 * phrases pick a plural suffix with pluralForm, look up the key through L10n and fill its pattern
 * with the grouped count followed by any extra arguments; files and age are built on counted.
 * failureReason maps the engine's own English reasons and strerror texts to string keys and passes
 * anything else through bounded.
 */
#include "ui/cleaner/CleanerText.h"

#include "core/base/ByteCountFormat.h"
#include "core/base/ExternalText.h"
#include "core/common/L10n.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>

namespace norv::CleanerText {

namespace {

// Longer names are cut: a row shows one line, and the tool tip the whole path.
constexpr qsizetype kMaxNameChars = 512;

QString tr(const char *key, const QLocale &locale)
{
    return L10n::tr(QString::fromLatin1(key), locale);
}

// Russian uses the sign-free count: 1, 21 and 101 give "one"; 11 gives "many"; 2, 22 and 34 give
// "few"; 12 to 14 give "many". Other languages give "one" for exactly 1 only, so 0 and -1 get
// "many".
const char *pluralForm(qint64 count, const QLocale &locale)
{
    if (locale.language() == QLocale::Russian) {
        const qint64 n = count < 0 ? -count : count;
        const qint64 lastTwo = n % 100;
        const qint64 last = n % 10;
        if (last == 1 && lastTwo != 11)
            return "one";
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            return "few";
        return "many";
    }
    return count == 1 ? "one" : "many";
}

} // namespace

QString bytes(qint64 bytes, const QLocale &locale)
{
    return ByteCountFormat::string(bytes, locale);
}

QString number(qint64 value, const QLocale &locale)
{
    return locale.toString(value);
}

QString counted(const QString &keyBase, qint64 count, const QLocale &locale,
                const QVariantList &more)
{
    // The key is the base plus the form, for example "cleaner.count.files." with 22 in Russian
    // becomes "cleaner.count.files.few".
    const QString pattern = L10n::tr(keyBase + QLatin1String(pluralForm(count, locale)), locale);
    // The grouped count always fills the first argument; `more` fills the ones after it.
    return L10n::format(pattern, QVariantList{number(count, locale)} + more, locale);
}

QString files(qint64 count, const QLocale &locale)
{
    return counted(QStringLiteral("cleaner.count.files."), count, locale);
}

QString age(qint64 modifiedSeconds, const QDateTime &now, const QLocale &locale)
{
    // A modification time later than `now` gives a negative span, which falls under the first case
    // and reads as "just now".
    const qint64 seconds = now.toSecsSinceEpoch() - modifiedSeconds;
    constexpr qint64 hour = 3600;
    constexpr qint64 day = 24 * hour;
    if (seconds < hour)
        return tr("cleaner.age.now", locale);
    if (seconds < day)
        return counted(QStringLiteral("cleaner.age.hours."), seconds / hour, locale);
    if (seconds < 60 * day)
        return counted(QStringLiteral("cleaner.age.days."), seconds / day, locale);
    if (seconds < 365 * day)
        return counted(QStringLiteral("cleaner.age.months."), seconds / (30 * day), locale);
    return counted(QStringLiteral("cleaner.age.years."), seconds / (365 * day), locale);
}

QString failureReason(const QString &reason, const QLocale &locale)
{
    // The engine words its own reasons in English and system errors as strerror() does; both
    // are matched here so the Russian screen shows no English words.
    // not shown: matched, not displayed.
    static const std::array<std::pair<const char *, const char *>, 3> ownReasons{{
        {"no longer safe to delete", "cleaner.failure.unsafe"},
        {"in use by a running program", "cleaner.failure.inUse"},
        {"changed since the scan", "cleaner.failure.changed"},
    }};
    for (const auto &[text, key] : ownReasons) {
        if (reason == QLatin1String(text))
            return tr(key, locale);
    }
    static const std::array<std::pair<int, const char *>, 6> systemErrors{{
        {EACCES, "cleaner.failure.denied"},
        {EPERM, "cleaner.failure.denied"},
        {EROFS, "cleaner.failure.readOnly"},
        {EBUSY, "cleaner.failure.busy"},
        {EIO, "cleaner.failure.io"},
        {ENOTEMPTY, "cleaner.failure.changed"},
    }};
    for (const auto &[error, key] : systemErrors) {
        // Each code's text comes from strerror in this process and must match exactly; EACCES and
        // EPERM share one key.
        if (reason == QString::fromLocal8Bit(std::strerror(error)))
            return tr(key, locale);
    }
    // Reasons matched by neither table are shown as given, cut to 200 characters.
    return ExternalText::bounded(reason, 200);
}

QString displayName(QByteArrayView name)
{
    // The name is bounded first; then tab, carriage return and line feed become spaces so a row
    // stays one line.
    QString text = ExternalText::bounded(QFile::decodeName(name.toByteArray()), kMaxNameChars);
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\t' || c == u'\r')
            c = u' ';
    }
    return text;
}

QString withTilde(const QString &path, const QString &home)
{
    // An empty home, or home "/", leaves every path unchanged.
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The separator check keeps a sibling from being shortened: with home "/home/u", "/home/u/tmp"
    // becomes "~/tmp" but "/home/u2" stays as it is.
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

} // namespace norv::CleanerText
