/*
 * Looks up translated texts and fills printf-style placeholders. tr() settles on a locale, either
 * the one given or that of the default language, and then tries that language's table, the desktop
 * language's table, English and finally the key itself. format() walks the pattern one character
 * at a time. It hands each '%' to parseConversion(), takes the arguments strictly in order, and
 * pads each converted value with applyWidth().
 */
#include "core/common/L10n.h"

#include "core/common/StringTables.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/SettingsEnums.h"

namespace norv {

namespace {

const QString kEnglish = QStringLiteral("en");
const QString kRussian = QStringLiteral("ru");

bool hasLanguage(const QLocale &locale)
{
    // C and AnyLanguage count as having no language, so languageCode() answers "ru" for them and
    // systemLanguage() skips such entries.
    return locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage;
}

/** One printf-style conversion, as far as format() understands it. */
struct Conversion
{
    qsizetype length = 0; // characters of the pattern it spans, '%' included
    bool leftAlign = false;
    bool zeroPad = false;
    int width = 0;
    int precision = -1;
    QChar kind; // '@', 's', 'd', 'u' or 'f'; null when not understood
};

// Reads flags, width digits, an optional '.' precision, length modifiers and then the kind
// character, starting at the '%' at `start`; for example "%-5.2f" gives leftAlign, width 5,
// precision 2, kind 'f' and length 6.
Conversion parseConversion(const QString &pattern, qsizetype start)
{
    Conversion conversion;
    qsizetype i = start + 1;
    auto at = [&](qsizetype index) { return index < pattern.size() ? pattern.at(index) : QChar(); };

    // '+', ' ' and '#' are consumed so the width parses correctly, but they change nothing in the
    // output.
    for (; at(i) == u'-' || at(i) == u'+' || at(i) == u' ' || at(i) == u'#' || at(i) == u'0'; ++i) {
        conversion.leftAlign |= at(i) == u'-';
        conversion.zeroPad |= at(i) == u'0';
    }
    for (; at(i).isDigit(); ++i)
        conversion.width = conversion.width * 10 + at(i).digitValue();
    if (at(i) == u'.') {
        // A bare "%.f" gives precision 0, not the default of 6.
        conversion.precision = 0;
        for (++i; at(i).isDigit(); ++i)
            conversion.precision = conversion.precision * 10 + at(i).digitValue();
    }
    // Modifiers such as "ll" in "%lld" are skipped; every whole number is converted as 64-bit
    // anyway.
    while (at(i) == u'h' || at(i) == u'l' || at(i) == u'q' || at(i) == u'z' || at(i) == u'j' ||
           at(i) == u't')
        ++i;

    const QChar c = at(i);
    if (c == u'@' || c == u's')
        conversion.kind = c;
    else if (c == u'd' || c == u'i')
        conversion.kind = u'd';
    else if (c == u'u')
        conversion.kind = u'u';
    else if (c == u'f' || c == u'F')
        conversion.kind = u'f';
    // An unknown kind character stays inside the span, so "%k" spans 2 characters and format()
    // copies it unchanged; at the pattern's end the span stops there instead.
    conversion.length = (c.isNull() ? i : i + 1) - start;
    return conversion;
}

QString applyWidth(QString text, const Conversion &conversion)
{
    if (text.size() >= conversion.width)
        return text;
    const qsizetype padding = conversion.width - text.size();
    if (conversion.leftAlign)
        return text + QString(padding, u' ');
    const bool numeric =
        conversion.kind == u'd' || conversion.kind == u'u' || conversion.kind == u'f';
    if (conversion.zeroPad && numeric) {
        // Zeros go after a leading minus: "-5" under "%04d" has padding 2 inserted at index 1,
        // giving "-005".
        const qsizetype signLength = text.startsWith(u'-') ? 1 : 0;
        return text.insert(signLength, QString(padding, u'0'));
    }
    // The '0' flag on a text conversion (%@, %s) pads with spaces.
    return QString(padding, u' ') + text;
}

} // namespace

QString L10n::tr(const QString &key, const std::optional<QLocale> &locale)
{
    // Without a locale: the language a new configuration starts with.
    const QLocale chosen = locale ? *locale : norv::locale(AppConfiguration::defaultLanguage);
    const StringTables &tables = StringTables::builtIn();
    // The desktop's languages do not change while the session runs.
    static const QString desktopLanguage = systemLanguage(tables);
    return tr(key, chosen, tables, desktopLanguage);
}

QString L10n::tr(const QString &key, const QLocale &locale, const StringTables &tables,
                 const QString &systemLanguage)
{
    const QString language = languageCode(locale);
    // Only this first step rejects an empty text; the two fallbacks accept one.
    if (const std::optional<QString> text = tables.text(language, key);
        text && !text->isEmpty() && *text != key)
        return *text;
    // The desktop-chosen table answers even with an empty text, as long as it knows the key.
    if (const std::optional<QString> text = tables.text(systemLanguage, key); text && *text != key)
        return *text;
    // For English, step 1 already tried this table (and rejected an empty text), so it is not
    // asked again.
    if (language != kEnglish) {
        if (const std::optional<QString> text = tables.text(kEnglish, key); text && *text != key)
            return *text;
    }
    return key;
}

QString L10n::languageCode(const QLocale &locale)
{
    return hasLanguage(locale) ? QLocale::languageToCode(locale.language()) : kRussian;
}

QString L10n::systemLanguage(const StringTables &tables, const QStringList &uiLanguages)
{
    for (const QString &name : uiLanguages) {
        const QLocale candidate(name);
        if (!hasLanguage(candidate))
            continue;
        // Regional variants reduce to their language: "de-AT" yields "de".
        const QString code = QLocale::languageToCode(candidate.language());
        if (tables.hasLanguage(code))
            return code;
    }
    return kEnglish;
}

QString L10n::systemLanguage(const StringTables &tables)
{
    return systemLanguage(tables, QLocale::system().uiLanguages());
}

QString L10n::format(const QString &pattern, const QVariantList &arguments, const QLocale &locale)
{
    QLocale numbers = locale;
    // Without group separators, 1234.5 under "%.2f" becomes "1234.50"; %d and %u go through
    // QString::number and never group.
    numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);

    QString result;
    result.reserve(pattern.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.at(i) != u'%') {
            result.append(pattern.at(i++));
            continue;
        }
        // "%%" writes one '%' and consumes no argument.
        if (i + 1 < pattern.size() && pattern.at(i + 1) == u'%') {
            result.append(u'%');
            i += 2;
            continue;
        }
        const Conversion conversion = parseConversion(pattern, i);
        // An unknown conversion leaves `next` unchanged, so later placeholders still get the
        // following argument; once arguments run out, every remaining placeholder stays literal.
        if (conversion.kind.isNull() || next >= arguments.size()) {
            result.append(pattern.mid(i, conversion.length));
            i += conversion.length;
            continue;
        }
        const QVariant &argument = arguments.at(next++);
        QString text;
        if (conversion.kind == u'd')
            text = QString::number(argument.toLongLong());
        else if (conversion.kind == u'u')
            text = QString::number(argument.toULongLong());
        else if (conversion.kind == u'f')
            text = numbers.toString(argument.toDouble(), 'f',
                                    conversion.precision < 0 ? 6 : conversion.precision);
        else
            text = argument.toString();
        result.append(applyWidth(std::move(text), conversion));
        i += conversion.length;
    }
    return result;
}

} // namespace norv
