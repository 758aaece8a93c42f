#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace norv {

class StringTables;

/**
 * Turns a text key ("nav.systemMonitor") into the text of a language. The language is the
 * application's `language` setting, not the desktop's; the desktop's languages only matter as a
 * fallback for keys that the chosen language lacks.
 *
 * Texts with arguments carry printf-style placeholders: %@ (text), %d (whole number),
 * %.Nf (decimal number), %% (a percent sign); format() fills them in.
 */
class L10n
{
public:
    /**
     * The text for `key` in the language of `locale`, or in the language a new configuration
     * starts with when no locale is given. Any thread. Never fails: a key known nowhere comes
     * back as itself.
     */
    static QString tr(const QString &key, const std::optional<QLocale> &locale = std::nullopt);

    /**
     * The lookup itself, over given tables and a given desktop language:
     * 1. the locale's language table, when its text is neither empty nor the key;
     * 2. else the table of `systemLanguage`, when the key is in it (an empty text is returned);
     * 3. else, for a language other than English, the English table, when the key is in it;
     * 4. else the key.
     * A text equal to its own key counts as missing at every step.
     */
    static QString tr(const QString &key, const QLocale &locale, const StringTables &tables,
                      const QString &systemLanguage);

    /** The locale's language code ("ru" for ru_RU); "ru" for a locale without a language (C). */
    static QString languageCode(const QLocale &locale);

    /**
     * The desktop-chosen localization: the first of `uiLanguages` (most preferred first, as
     * QLocale::uiLanguages gives them) whose language has a table, else English.
     */
    static QString systemLanguage(const StringTables &tables, const QStringList &uiLanguages);
    /** The same for the user's languages as the desktop reports them (QLocale::system()). */
    static QString systemLanguage(const StringTables &tables);

    /**
     * Fills the placeholders of `pattern` in order with `arguments`: %@ and %s take text, %d, %i,
     * %ld, %lld and %u a whole number, %f and %.Nf a decimal number written with the decimal
     * separator of `locale`; %% is a percent sign. A placeholder without a matching argument,
     * or one this function does not know, is left as written.
     */
    static QString format(const QString &pattern, const QVariantList &arguments,
                          const QLocale &locale = QLocale::c());
};

} // namespace norv
